/*
 * Sets up duel matchmaking by passing the shared installer a fixed mode together with the caller's
 * two sets of hooks, which are moved on.
 */
#include "src/ext/pvf/match_pvf.hpp"

#include "lib/_DEF.hpp"

namespace morvane::pvf {

void installMatchPvf(match::MatchDialogScreen& dialog, match::MatchmakingHooks hooks, match::ServiceHooks record) {
  // The host's "pa" and the single entry "pb" make up the 2 of `userLimit`; the box's exit handler
  // ignores other roles.
  match::installMatchmaking(dialog,
                            match::MatchmakingMode{.mode = Def::pvf,
                                                   .userLimit = 2,
                                                   .hostSeat = "pa",
                                                   .seats = {"pb"},
                                                   .noSeat = "已達玩家人數上限",
                                                   .joinErrorWaits = false,
                                                   .scene = "box",
                                                   .tag = "match_pvf"},
                            std::move(hooks), std::move(record));
}

}  // namespace morvane::pvf
