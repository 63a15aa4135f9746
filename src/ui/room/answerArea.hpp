// The answer area of the match scene: "ui.room.button", "ui.room.buttons", "ui.room.clock",
// "ui.room.labelQuestion" and "ui.room.labelRound".
#pragma once

namespace morvane {

// Makes the five loadable by `_UI` (registering again is harmless).
void registerRoomAnswerModules();

}  // namespace morvane
