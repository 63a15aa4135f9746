// The duel's room service: the room-service core with two seats, `pa` (the room's opener, host and
// player) and `pb`, no `host` key and no step of its own.
#pragma once

#include <memory>

#include "src/ext/match/room_service.hpp"

namespace morvane::pvf {

class DuelService : public match::RoomService {
 public:
  explicit DuelService(match::ServiceHooks hooks);

 protected:
  // `pa`'s device checks a newly seated `pb` of a friends-only duel against its own friend list and
  // kicks a stranger.
  void onSeated(const std::string& key, const Json& entry) override;
  // Back in the room while waiting for the next round: the match scene asks for it again.
  void afterRecovery() override;
};

std::shared_ptr<DuelService> makeDuelService(match::ServiceHooks hooks);

}  // namespace morvane::pvf
