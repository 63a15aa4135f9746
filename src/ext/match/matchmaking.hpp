// The matchmaking of the room modes (live and duel), mixed into the matchmaking dialog: turns an
// invite code into a joined room (creating it, and binding the code to it, when the code names
// none), checks the room can be entered, claims a seat with a property lock, seats the people
// already there, copies the room's rule (guests) or writes the opening state (the opener) and hands
// over to the mode's waiting room. A mode names what differs in MatchmakingMode.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/httpEx.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/room_service.hpp"

namespace morvane::match {

// What the matchmaking uses of the session, the player record and the settings; the defaults
// (sessionMatchmakingHooks) bind them to `_SESSION`, `_USER`, `_LIVE_CONFIG` and `_FRIENDLIST`.
struct MatchmakingHooks {
  std::function<HttpEvent(const Json& fields)> setInvite;
  std::function<HttpEvent(const std::string& iid)> getInvite;
  std::function<HttpEvent()> getQuizsetList;
  std::function<bool(const std::string& iid)> isBanned;  // `banInviteList`
  std::function<Json()> userSeat;                        // {uid, fbid, name (nick else name), avatar code}
  std::function<std::optional<Json>()> friendList;       // the cached list only
  std::function<std::pair<int, int>()> liveConfig;       // the opener's saved rounds and seconds
  // The mode's service in `_NET`; absent: the one the dialog installed (installedService).
  std::function<std::shared_ptr<RoomService>()> service;
  std::function<void(const std::string& scene)> gotoScene;
};

struct MatchmakingMode {
  int mode = 3;                             // the invite's mode number (`_DEF`)
  int userLimit = 50;                       // users of a new room
  std::string hostSeat = "host";            // the owner's seat; its holder is the host
  std::vector<std::string> seats{"pa", "pb"};  // then these, in order, when free or the user's own
  // The error of a user left without a seat; none: the user watches (audience).
  std::optional<std::string> noSeat{};
  bool joinErrorWaits = true;  // a failed join's message waits 800 ms as a failed creation's does
  std::string scene = "lobby";  // the waiting room
  std::string tag = "match_live";  // names its tasks
};

// The strategy on a dialog: hooks `onMatchOpening`, `onMatchCancel`, `onMatchError`, `onResume` and
// the handler `exec_match`. `record.engine` seats the table's people; `record.roomRow` and
// `record.stageRow` give the copied rule's rows.
void installMatchmaking(MatchDialogScreen& dialog, MatchmakingMode mode, MatchmakingHooks hooks, ServiceHooks record);

MatchmakingHooks sessionMatchmakingHooks();

// A social-network id that counts: not none, 0, "" or "0".
bool validSocialId(const Json& id);
// Whether a friend list holds an entry with that (valid) social-network id.
bool isFriend(const std::optional<Json>& list, const Json& fbid);
// The host's check of a newly seated player in a friends-only room: a player whose social id is
// not on the host's friend list is kicked. Runs only on the host's own device (the host having a
// valid social id); the joiner's own check runs on the joiner's device and a modified client skips it.
void kickStranger(const GameRecord& game, const Json& entry, const std::string& ownUid, const ServiceHooks& hooks);

}  // namespace morvane::match
