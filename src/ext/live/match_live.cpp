/*
 * Sets up live matchmaking purely as settings for the shared matchmaking code, which receives both
 * hook sets by move.
 */
#include "src/ext/live/match_live.hpp"

#include "lib/_DEF.hpp"

namespace morvane::live {

void installMatchLive(match::MatchDialogScreen& dialog, MatchLiveHooks hooks, match::ServiceHooks record) {
  // A full room of 50 has one host plus `pa` and `pb`, leaving 47 without a seat. Designated
  // initializers must keep the field order of MatchmakingMode.
  match::installMatchmaking(dialog,
                            match::MatchmakingMode{.mode = Def::live,
                                                   .userLimit = 50,
                                                   .hostSeat = "host",
                                                   .seats = {"pa", "pb"},
                                                   .noSeat = std::nullopt,
                                                   .joinErrorWaits = true,
                                                   .scene = "lobby",
                                                   .tag = "match_live"},
                            std::move(hooks), std::move(record));
}

MatchLiveHooks sessionMatchHooks() { return match::sessionMatchmakingHooks(); }

}  // namespace morvane::live
