// "dialog.gemList": the daily gem exchange table. Up to five offers bought with gems: 500 coins for
// one gem, always, and up to four priced items the player has owned, each once until the table is
// renewed. The table is kept enciphered in "gem.es" and lives 12 hours from the file's last write;
// buying an item rewrites it. A saved table is checked whole when it is read: anything that is not
// a table this game could have written counts as unreadable and a new table is drawn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {
class DS;
class User;
}  // namespace morvane

namespace morvane::dialog {

inline constexpr const char* kGemTableFile = "gem.es";
inline constexpr int kGemTableRows = 5;

// One row of the table; an empty row has no type.
struct GemOffer {
  std::string type;  // "coin", "item", or "" for an empty row
  std::string code;
  double gem = 0;     // the price in gems
  double amount = 0;  // coins (the coin offer) or units of the item
  bool isBought = false;

  bool isEmpty() const { return type.empty(); }
  Json toJson() const;  // {} for an empty row
};
using GemTable = std::vector<GemOffer>;

// The coin offer every table starts with.
GemOffer coinOffer();
// The item offers the player could be given: owned rows with a price, not deprecated, no booster.
std::vector<GemOffer> gemCandidates(const User& user);
// A new table: the coin offer and up to four distinct candidates drawn uniformly, sorted by price,
// padded with empty rows to five.
GemTable generateGemTable(const User& user);
// The saved value as a table, or nothing when it is not one: exactly five rows, each empty, the
// coin offer {gem 1, amount whole 1-500} or an item offer of a candidate row of the item table
// (gem whole 1-1000, amount whole 1-100).
std::optional<GemTable> readGemTable(const Json& saved, DS& ds);
bool saveGemTable(const GemTable& table);
// The table to show: the saved one while it is fresh and valid, else a new one, written at once.
GemTable loadGemTable(User& user);

// Buying item offer `index` (0-based) in one step: the check, the payment, the grant, the sold-out
// mark written to "gem.es", the record saved and uploaded.
struct GemPurchase {
  enum class Kind { unavailable, shortage, bought } kind = Kind::unavailable;
  Json shortage;  // checkResourceEnough's answer when short
};
GemPurchase buyGemOffer(User& user, GemTable& table, std::size_t index);

ScenePtr makeGemList();

}  // namespace morvane::dialog
