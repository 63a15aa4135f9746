/*
 * Registers the widgets of the online rooms and the profile by calling each one's own registration
 * function in turn.
 */
#include "src/ui/roomWidgets.hpp"

#include "src/ui/card.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/roundPicture.hpp"

namespace morvane {

void registerRoomWidgets() {
  registerPrizeModule();
  registerGearModule();
  registerRoundPictureModule();
  registerHexagonModule();
  registerCardModule();
}

}  // namespace morvane
