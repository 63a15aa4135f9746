#include "src/ext/pvf/service_pvf.hpp"

#include "lib/_CMD.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/live/service_live.hpp"
#include "src/ext/match/matchmaking.hpp"

namespace morvane::pvf {

DuelService::DuelService(match::ServiceHooks hooks)
    : RoomService(match::ModeConfig{.mode = "pvf", .hostSeat = "pa", .hostKey = false}, std::move(hooks)) {}

void DuelService::onSeated(const std::string& key, const Json& entry) {
  if (key == "pb") match::kickStranger(game(), entry, ownUid(), hooks());
}

void DuelService::afterRecovery() {
  if (game().state == "wait_next_round") queue(Json{{"action", "send_next_round"}});
}

std::shared_ptr<DuelService> makeDuelService(match::ServiceHooks hooks) {
  return std::make_shared<DuelService>(std::move(hooks));
}

NetService ownedNetService(std::shared_ptr<match::RoomService> service) {
  NetService table = service->netService();
  for (auto& [name, handler] : table.handlers)
    handler = [service, inner = handler](NetService& s, const Json& e) { inner(s, e); };
  return table;
}

void installMatchPvf();

void registerPvfModules() {
  registerModule("src.ext.pvf.service_pvf",
                 [] { return std::any(ownedNetService(makeDuelService(live::sessionServiceHooks()))); });
  installMatchPvf();
}

}  // namespace morvane::pvf
