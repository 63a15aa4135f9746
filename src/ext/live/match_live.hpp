// The live mode's matchmaking (mixed into the matchmaking dialog for a live match record): turns an
// invite code into a room, joins or creates it, claims `host`, `pa` or `pb` with a property lock or
// makes the user audience, copies the room's rule (guests) or writes the opening state (host), and
// goes to the lobby.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/httpEx.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/room_service.hpp"

namespace morvane::live {

// What the matchmaking uses of the session, the player record and the settings; the defaults
// (sessionMatchHooks) bind them to `_SESSION`, `_USER`, `_LIVE_CONFIG` and `_FRIENDLIST`.
struct MatchLiveHooks {
  std::function<HttpEvent(const Json& fields)> setInvite;
  std::function<HttpEvent(const std::string& iid)> getInvite;
  std::function<HttpEvent()> getQuizsetList;
  std::function<bool(const std::string& iid)> isBanned;  // `banInviteList`
  std::function<Json()> userSeat;                        // {uid, fbid, name (nick else name), avatar code}
  std::function<std::optional<Json>()> friendList;       // the cached list only
  std::function<std::pair<int, int>()> liveConfig;       // the host's saved rounds and seconds
  // The live service in `_NET`; absent: the one the dialog installed (match::installedService).
  std::function<std::shared_ptr<match::RoomService>()> service;
  std::function<void(const std::string& scene)> gotoScene;
};

// The strategy on a dialog: hooks `onMatchOpening`, `onMatchCancel`, `onMatchError`, `onResume` and
// the handler `exec_match`. `hooks.engine` of the service hooks seats the table's people.
void installMatchLive(match::MatchDialogScreen& dialog, MatchLiveHooks hooks, match::ServiceHooks record);

MatchLiveHooks sessionMatchHooks();

// A social-network id that counts: not none, 0, "" or "0".
bool validSocialId(const Json& id);

}  // namespace morvane::live
