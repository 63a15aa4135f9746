/*
 * Resolves each room service at the moment of the call: the port table's entry is used when
 * filled, else the loaded session, player or network object. Nothing is cached, so an entry
 * changed later counts from the next call.
 */
#include "src/dialog/room_ports.hpp"

#include "src/_SESSION.hpp"
#include "src/ext/match/matchmaking.hpp"

namespace morvane::dialog {

RoomDialogPorts& roomDialogPorts() { return eng::engine().service<RoomDialogPorts>(); }

SessionGame& roomEngine() {
  auto& p = roomDialogPorts();
  // A filled entry may still return null, which also falls back to the session's match.
  if (p.engine)
    if (SessionGame* e = p.engine()) return *e;
  return SESSION().match();
}

Json roomUser() {
  auto& p = roomDialogPorts();
  if (p.user) return p.user();
  return match::sessionMatchmakingHooks().userSeat();
}

void roomBarr(BarrOptions options) {
  auto& p = roomDialogPorts();
  if (p.barr) return p.barr(std::move(options));
  NET().barr(std::move(options));
}

HttpEvent roomGetInvite(const std::string& iid) {
  auto& p = roomDialogPorts();
  return p.getInvite ? p.getInvite(iid) : SESSION().getInvite(iid);
}

HttpEvent roomSetInvite(const Json& fields) {
  auto& p = roomDialogPorts();
  return p.setInvite ? p.setInvite(fields) : SESSION().setInvite(fields);
}

}  // namespace morvane::dialog
