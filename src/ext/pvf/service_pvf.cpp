/*
 * Fits the shared room service to the duel: fixed mode settings, a check on whoever takes the
 * second seat and a repeated request after recovery.
 */
#include "src/ext/pvf/service_pvf.hpp"

#include "lib/_CMD.hpp"
#include "src/ext/match/matchmaking.hpp"

namespace morvane::pvf {

DuelService::DuelService(match::ServiceHooks hooks)
    : RoomService(match::ModeConfig{.mode = "pvf", .hostSeat = "pa", .hostKey = false}, std::move(hooks)) {}

void DuelService::onSeated(const std::string& key, const Json& entry) {
  if (key == "pb") match::kickStranger(game(), entry, ownUid(), hooks());
}

void DuelService::afterRecovery() {
  // The command names no round, so the match scene falls back to the last one it finished.
  if (game().state == "wait_next_round") queue(Json{{"action", "send_next_round"}});
}

std::shared_ptr<DuelService> makeDuelService(match::ServiceHooks hooks) {
  return std::make_shared<DuelService>(std::move(hooks));
}

}  // namespace morvane::pvf
