/*
 * Passes five scene factories, uncalled, to the module registry under fixed names, so that
 * registering builds no dialog by itself.
 */
#include "src/dialog/room_dialogs.hpp"

#include "src/dialog/barr.hpp"

namespace morvane::dialog {

void registerRoomDialogs() {
  registerSceneModule("src.dialog.barr", makeBarr);
  registerSceneModule("src.dialog.liveMenu", makeLiveMenu);
  registerSceneModule("src.dialog.liveConfig", makeLiveConfig);
  registerSceneModule("src.dialog.joinRoom", makeJoinRoom);
  registerSceneModule("src.dialog.invite", makeInvite);
}

}  // namespace morvane::dialog
