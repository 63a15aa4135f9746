/*
 * Registers the match screen's side widgets through one call to each widget's own function, the
 * fever border and the rune token included, so a caller needs to know just this one entry point.
 */
#include "src/ui/room/sides.hpp"

#include "src/ui/room/combo_live.hpp"
#include "src/ui/room/combo_pve.hpp"
#include "src/ui/room/fever.hpp"
#include "src/ui/room/rune.hpp"
#include "src/ui/room/picture.hpp"
#include "src/ui/room/scoreBar.hpp"
#include "src/ui/room/speedLine.hpp"
#include "src/ui/room/userWrong.hpp"

namespace morvane {

void registerRoomSideModules() {
  registerRoomPortraitModule();
  registerScoreGaugeModule();
  registerStreakBannerLiveModule();
  registerStreakBannerPveModule();
  registerSpeedLinesModule();
  registerWrongFlashModule();
  registerFeverBorderModule();
  registerRuneModule();
}

}  // namespace morvane
