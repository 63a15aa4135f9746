// The `user_lottery` module of `_USER`: the loot draws.
#pragma once

namespace morvane {

class User;

// Adds the module's operations and loads the data set "loot". They return drop records (a copy of a
// draw-box entry with `rarity`, `type`, `code`, `amount`, `id` and `isNew`) and change only the
// record's rarity counters `lottery`; the callers add the drops. Rarity ranges are [low, high],
// default [1, 5], their ends held to 1..5.
//   getLottery (rs, range) -> the drops of a draw request: nothing (one draw), a resource
//     text (an item entry draws its `effect`), a record or a list of records {amount, code,
//     effect {amount, rarity}}; a record's `rarity` replaces the range. At most 100 draws per entry.
//   getSingleLottery (count, range, fragment) -> count drops, none whose code contains the fragment
//   getLotteryRarity (range) -> a rarity: never a 5 within seven draws after one, a sure 5 once 18
//     draws passed without one (when the range reaches 5)
//   drawtLotteryRarityBox (rarity, fragment) -> one entry of the rarity's box by a roll of 1 to 100,
//     or nothing
//   getLotteryCollection (entry), getLotterySkill (entry) -> the entry made a concrete piece or skill
void installUserLottery(User& user);

}  // namespace morvane
