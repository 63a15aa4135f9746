// The duel's room service: the room-service core with two seats, `pa` (the room's opener, host and
// player) and `pb`, no `host` key and no step of its own.
#pragma once

#include <memory>

#include "lib/_NET.hpp"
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

// The service's handler table, keeping the service alive while `_NET` holds it.
NetService ownedNetService(std::shared_ptr<match::RoomService> service);

// Makes "src.ext.pvf.service_pvf" (a handler table on the session's record) and
// "src.ext.pvf.match_pvf" (the matchmaking plug-in of the dialog) loadable (harmless again).
void registerPvfModules();

}  // namespace morvane::pvf
