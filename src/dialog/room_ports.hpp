// What the live-room dialogs (speak panel, live menu, room settings, join by code, invite form) use
// of the session, the player record and the room, reached through one table per engine. Each entry
// defaults to the loaded `_SESSION`, `_USER` and `_NET`; a client without them (a test cluster)
// fills the entries it needs.
#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "lib/_NET.hpp"
#include "lib/httpEx.hpp"

namespace morvane {
class SessionGame;
}

namespace morvane::dialog {

struct RoomDialogPorts {
  explicit RoomDialogPorts(eng::Engine&) {}
  // The match engine on the current record; default `_SESSION`'s.
  std::function<SessionGame*()> engine;
  // The user as a room seat: {uid, fbid, name (nick, else name), avatar code}; default `_USER`.
  std::function<Json()> user;
  // A bullet comment to the room; default `barr` of `_NET`.
  std::function<void(BarrOptions)> barr;
  std::function<HttpEvent(const std::string& iid)> getInvite;
  std::function<HttpEvent(const Json& fields)> setInvite;
};

RoomDialogPorts& roomDialogPorts();

// The entries with their defaults applied.
SessionGame& roomEngine();
Json roomUser();
void roomBarr(BarrOptions options);
HttpEvent roomGetInvite(const std::string& iid);
HttpEvent roomSetInvite(const Json& fields);

// The scene under the overlays (storyboard's "#main") takes the room rule when it can.
class RuleTarget {
 public:
  virtual ~RuleTarget() = default;
  // {old: {round, time, privacy}, new: {round, time, privacy}}
  virtual void setRule(const Json& change) = 0;
};

}  // namespace morvane::dialog
