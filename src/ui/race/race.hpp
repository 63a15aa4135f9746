// The race screen's own widget modules: "src.ui.race.button", "src.ui.race.buttons",
// "src.ui.race.clock", "src.ui.race.labelQuestion" and "src.ui.race.labelRound".
#pragma once

namespace morvane {

void registerRaceModules();

}  // namespace morvane
