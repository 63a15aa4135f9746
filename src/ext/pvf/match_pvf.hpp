// The duel's matchmaking (mixed into the matchmaking dialog for a duel's match record): the room
// modes' matchmaking with a two-user room, the owner claiming `pa` and hosting, anybody else `pb`
// when it is free or their own, and the box as the waiting room.
#pragma once

#include "src/ext/match/matchmaking.hpp"

namespace morvane::pvf {

// The strategy on a dialog: hooks `onMatchOpening`, `onMatchCancel`, `onMatchError`, `onResume` and
// the handler `exec_match`. `record.engine` seats the table's people.
void installMatchPvf(match::MatchDialogScreen& dialog, match::MatchmakingHooks hooks, match::ServiceHooks record);

}  // namespace morvane::pvf
