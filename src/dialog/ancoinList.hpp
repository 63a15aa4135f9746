// "dialog.ancoinList": the daily ancient-coin table. Up to seven collection pieces the player lacks,
// each for ancient coins, favouring the series the player has collected least. The table is kept
// enciphered in "ancoin.es", written only when it is drawn, and lives 12 hours from then. Whether a
// piece is owned is read from the player record at every opening and never stored. A saved table
// is checked whole when it is read; anything else counts as unreadable and a new table is drawn.
#pragma once

#include <optional>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {
class DS;
class User;
}  // namespace morvane

namespace morvane::dialog {

inline constexpr const char* kAncoinTableFile = "ancoin.es";
inline constexpr int kAncoinTableRows = 7;

struct AncoinOffer {
  int value = 0;        // the collection piece's row id
  double req = 0;       // the price in ancient coins
  bool isBought = false;  // the player owns the piece (set at opening)
};
using AncoinTable = std::vector<AncoinOffer>;

// The ids of the pieces the player owns.
std::vector<int> ownedPieces(const User& user);
// A new table by the bucket rule: each enabled series with missing pieces puts one of them, drawn
// uniformly, into bucket k + 1 (k the pieces owned, at most 4); three first offers from the lowest
// bucket at 5b + 2(rarity - 1), four further ones from a drawn bucket above the lowest (the only
// one when one is left) at 6b + 2(rarity - 1); sorted by price.
AncoinTable generateAncoinTable(DS& ds, const std::vector<int>& owned);
// The saved value as a table, or nothing: at most seven rows {value, req}, `value` a piece's row id,
// `req` whole 5-32, no two pieces of one series.
std::optional<AncoinTable> readAncoinTable(const Json& saved, DS& ds);
bool saveAncoinTable(const AncoinTable& table);
// The table to show: the saved one while fresh and valid, else a new one written at once; the
// owned pieces marked.
AncoinTable loadAncoinTable(User& user);

// Buying offer `index` (0-based) in one step: the check, the ancient coins and the piece in one
// change of the record, saved and uploaded.
struct AncoinPurchase {
  enum class Kind { unavailable, shortage, bought } kind = Kind::unavailable;
  Json price;  // {type "item", code "ancoin", amount}
};
AncoinPurchase buyAncoinOffer(User& user, AncoinTable& table, std::size_t index);

ScenePtr makeAncoinList();

}  // namespace morvane::dialog
