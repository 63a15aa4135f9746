// The real live lobby in a test runtime: what the room widgets of useRealRoom need, the waiting-room
// widgets, and "src.lobby" registered as the real scene over the stand-in. The scene notes the calls
// the tests read of the stand-in ("lobby" tap, leaveGame, setRule) in the same form, and
// standInLobby gives it. Call it after the stand-ins are registered.
#pragma once

#include <memory>

#include "lib/_DS.hpp"

namespace morvane::testing {

void useRealLobby(std::shared_ptr<DS> ds = nullptr);
// The same for the duel box: "src.box" the real scene, noted as "box" and given by standInBox.
void useRealBox(std::shared_ptr<DS> ds = nullptr);

}  // namespace morvane::testing
