// "dialog.buyBooster": the pop-up that sells a pack of three of one booster for gems, opened by the
// boss dialog for a booster the player holds none of. Option `booster` ("ans", "score" or "time");
// the pop-up derives the item code "booster_" + booster and its gem price, and reports on its way
// out to "dialog.showBoss" (`updateBooster`) which booster it was and whether it was bought during
// this showing. Too few gems open the store's gem tab over it; `update` refreshes its wallet.
#pragma once

#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

ScenePtr makeBuyBooster();

}  // namespace morvane::dialog
