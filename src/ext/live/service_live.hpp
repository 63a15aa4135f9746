// The live mode's room service: the room-service core with the live seats (`host`, who does not
// play, then `pa` and `pb`; everybody else is audience) and the live step "reveal".
#pragma once

#include <memory>

#include "src/ext/match/room_service.hpp"

namespace morvane::live {

class LiveService : public match::RoomService {
 public:
  explicit LiveService(match::ServiceHooks hooks);

 protected:
  // The host key vanishing in the lobby or the results frees the host seat; in any other state the
  // seat is kept and the step is evaluated (a host dropping out mid-match ends nothing by itself).
  void onHostVanished(bool& step) override;
  // The host's device checks each newly seated player of a friends-only room against its own
  // friend list and kicks a stranger: the joiner's own check runs only on the joiner's device.
  void onSeated(const std::string& key, const Json& entry) override;
  // "reveal" is queued with the local round, not the room's.
  bool onModeStep(const std::string& action, const Json& table) override;
};

std::shared_ptr<LiveService> makeLiveService(match::ServiceHooks hooks);

// The core's hooks bound to the session, the player record, the data sets and the configuration.
// Whether a code a peer sent names something of its kind: a music track of the manifest, a row of
// the "room", "stage" or "avatar" data set, or a well-formed question bank code.
bool knownRoomCode(const std::string& kind, const std::string& code);
match::ServiceHooks sessionServiceHooks();

}  // namespace morvane::live
