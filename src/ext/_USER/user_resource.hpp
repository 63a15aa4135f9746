// The `user_resource` module of `_USER`: reading, setting, adding and paying the player's belongings
// (coins, gems, experience, items, knowledge cards, avatars, stages and collection pieces), levels with
// their prizes and feature unlocks, and the collection series with the new-entry checks. Every change
// is made in memory only; the caller saves and uploads the record.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {
class Engine;
}

namespace morvane {

class User;
struct GameRecord;

// The match record `_GAME`, or null while the session has made none.
GameRecord* currentGame();

// `_UTIL:updateAllResourceInfo`, the refresh of the coin and gem displays, run after every coin and
// gem change. Loading `_UTIL` (loadUtil, src/ext/_UTIL) sets it; before that nothing is refreshed.
struct ResourceInfoRefresh {
  explicit ResourceInfoRefresh(eng::Engine&) {}
  std::function<void()> updateAllResourceInfo;
};
// The hook of the current engine.
ResourceInfoRefresh& resourceInfoRefresh();

// Adds the module's operations. Arguments are passed as the list of them (see argList); `rs` is
// anything the resource parser reads (a text, an entry record, a list of entries or a
// price record {coin, gem}).
//   get (rs) or (type, code) -> the amount held, 0 for anything unknown
//   set, add (rs), (code, amount) or (type, code, amount) -> the result of the last entry: a coin or
//     gem total, whether experience gained a level, a row, or nothing
//   setSingle (entry, mode) -> as set or add for one entry; mode "add" adds, any other sets
//   paid (rs, withBrokenCheck) -> nothing, or with the check whether the payment left the player broken
//   checkResourceEnough (rs), (code, amount) or (type, code, amount) -> {isEnough, shortage, price}
//   checkBroken (rs) -> whether paying it left the player broken (and the broken statistics counted)
//   getRsInfo (rs) -> one display record {pic, name, desc, ...} per entry
//   getUserExpInfo (level) -> [experience for the next level, for this level, this level's span]
//   getLevelUpPrize (level, default the current one) -> {desc, gift} or nothing
//   getAllLevelUpPrize (level) -> the summed prizes of levels 1 to level as item entries, by item id
//   isFunctionNeedsUnlockAnimation (name), isFunctionUnlocked (name) -> true or false
//   getGemCoinExchangeRate () -> coins per gem
//   checkNew (entry), checkCollectionSeriesCompleted (entry) -> true or false; the series row or nothing
//   resetCompleteSeriesCount (), getCompleteSeriesCount () -> the bonus gems given since the last reset
//   useBuffCoin, useBuffExp, useBuffDrop, useBuffScore (value) -> the value with the buff in force
//     applied, using up one match of it (stage matches only)
//   getCoinPlusByCombo (combo) -> the coin multiplier of a streak of correct answers
//   getOnlinePrizeInfo (prize) -> the display record of a room prize "<uid>:<chest entry>" with `uid`, or
//     nothing (a room prize is one chest)
//   removeOnlinePrize (prize) -> nothing; takes the player's own prize into escrow and remembers it
//   returnsOnlinePrize (which: "mortgage" or "reserved") -> whether the prize this device took into
//     escrow was given back (each pledge once)
//   forgetOnlinePrize () -> nothing; the pledge was spent (a match with a winner)
//   getDeposit () -> the coins in the player's safes once the safe was introduced
// Resources are checked whole before any entry applies: a request that fails changes nothing.
void installUserResource(User& user);

}  // namespace morvane
