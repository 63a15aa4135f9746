// The duel's plug-ins of the match screens: `src.ext.pvf.room_pvf` (rounds) and
// `src.ext.pvf.fin_pvf` (results and the rematch), and the duel's handlers of the waiting room `box`
// (its start, game start and prize changes), which share the results' preparation of a match.
#pragma once

#include <functional>

#include "src/ext/match/match_screens.hpp"

namespace morvane::pvf {

void installRoomPvf();
void installFinPvf();
// Makes both plug-ins loadable by their paths (harmless again).
void registerDuelScreenModules();

// The box's handlers for a duel: `exec_prep` (host only: the theme's room look and music, the rule
// published with `room`, the wait `_APP.expire.WaitGameStart`), `exec_game_start` (once),
// `exec_prize_changed` (as the results', shown through the box's setPrize and barr) and
// `exec_user_exit_game` (a guest told that the duel is off whenever a seat empties, and leaving; the
// host's side is `hostExit`, by default a log line). The four dialogs close on the game start.
void installBoxPvf(match::WaitingRoomScreen& box, std::function<void(const Command&)> hostExit = {});

}  // namespace morvane::pvf
