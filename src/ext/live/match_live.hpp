// The live mode's matchmaking (mixed into the matchmaking dialog for a live match record): the room
// modes' matchmaking with a room of up to 50 users, the owner claiming `host`, then `pa` or `pb`,
// everybody else watching, and the lobby as the waiting room.
#pragma once

#include "src/ext/match/matchmaking.hpp"

namespace morvane::live {

using MatchLiveHooks = match::MatchmakingHooks;

// The strategy on a dialog: hooks `onMatchOpening`, `onMatchCancel`, `onMatchError`, `onResume` and
// the handler `exec_match`. `hooks.engine` of the service hooks seats the table's people.
void installMatchLive(match::MatchDialogScreen& dialog, MatchLiveHooks hooks, match::ServiceHooks record);

MatchLiveHooks sessionMatchHooks();

using match::validSocialId;

}  // namespace morvane::live
