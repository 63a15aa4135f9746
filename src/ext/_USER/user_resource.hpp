// The `user_resource` module of `_USER`: reading, setting, adding and paying the player's belongings
// (coins, gems, experience, items, knowledge cards, avatars, stages and collection pieces), levels with
// their prizes and feature unlocks, and the collection series with the new-entry checks. Every change
// is made in memory only; the caller saves and uploads the record.
#pragma once

#include <functional>
#include <string>

namespace eng {
class Engine;
}

namespace morvane {

class User;

// `_UTIL:updateAllResourceInfo`, the refresh of the coin and gem displays, run after every coin and
// gem change. The module that provides `_UTIL` sets it; while none has, nothing is refreshed.
struct ResourceInfoRefresh {
  explicit ResourceInfoRefresh(eng::Engine&) {}
  std::function<void()> updateAllResourceInfo;
};
// The hook of the current engine.
ResourceInfoRefresh& resourceInfoRefresh();

// Adds the module's operations. Arguments are passed as the list of them (see argList); a
// specification is anything the resource parser reads (a text, an entry record, a list of entries or a
// price record {coin, gem}).
//   get (spec) or (type, code) -> the amount held, 0 for anything unknown
//   set, add (spec), (code, amount) or (type, code, amount) -> the result of the last entry: a coin or
//     gem total, whether experience gained a level, a row, or nothing
//   setSingle (entry, mode) -> as set or add for one entry; mode "add" adds, any other sets
//   paid (spec, withBrokenCheck) -> nothing, or with the check whether the payment left the player broken
//   checkResourceEnough (spec), (code, amount) or (type, code, amount) -> {isEnough, shortage, price}
//   checkBroken (spec) -> whether paying it left the player broken (and the broken statistics counted)
//   getRsInfo (spec) -> one display record {pic, name, desc, ...} per entry
//   getUserExpInfo (level) -> [experience for the next level, for this level, this level's span]
//   getLevelUpPrize (level, default the current one) -> {desc, gift} or nothing
//   getAllLevelUpPrize (level) -> the summed prizes of levels 1 to level as item entries, by item id
//   isFunctionNeedsUnlockAnimation (name), isFunctionUnlocked (name) -> true or false
//   getGemCoinExchangeRate () -> coins per gem
//   checkNew (entry), checkCollectionSeriesCompleted (entry) -> true or false; the series row or nothing
//   resetCompleteSeriesCount (), getCompleteSeriesCount () -> the bonus gems given since the last reset
// Specifications are checked whole before any entry applies: one that fails changes nothing.
void installUserResource(User& user);

}  // namespace morvane
