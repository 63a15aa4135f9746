// What the live and duel screens show the same way: a round's display around its clock, and the
// game start taken on the results or the waiting room.
#pragma once

#include <optional>
#include <vector>

#include "lib/base.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane::match {

// The order of a question's options: its `seq` (four codes from 1) when it has one.
std::optional<std::vector<int>> optionOrder(const Json& question);

// Inside a task: portraits and buttons reset, the options shuffled then placed by `seq`, the clock
// reset to `seconds`, the round banner (it holds), the question, 1500 ms of reading, the buttons.
void presentRound(RoomScreen& room, const Json& question, int seconds);

// Inside a task, after the clock: the tick past the last, the buttons locked, 100 ms, both rings
// and thinking marks stopped, the speed lines hidden.
void closeClock(RoomScreen& room, GameRecord& game);

// The game start's changes to the record: no bet, the room prize reserved for the match and the
// pledge settled into it; and the chat, bullet-comment, confirmation and alert dialogs closed.
void takeGameStart(GameRecord& game);

}  // namespace morvane::match
