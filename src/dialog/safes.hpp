// The strongbox screens around the strongbox grid: "dialog.safeList" (full screen, with the tab
// bar of the full-screen dialogs), "dialog.safeVendor" (the grid in a panel over the current
// screen, with the wallet above it) and "dialog.safe" (the offer of the strongbox for sale: its
// `data` is {id}, its typed options a SafeOfferOptions with the grid that opened it).
#pragma once

#include <memory>
#include <optional>

#include "lib/storyboardEx.hpp"

namespace morvane {
class SafeGrid;
}

namespace morvane::dialog {

struct SafeOfferOptions {
  std::weak_ptr<SafeGrid> opener = {};  // receives addSafe after the purchase
};

// What a purchase of the strongbox `id` did, decided in one step when "購買" is pressed.
struct SafePurchase {
  enum class Kind { bought, shortage, notForSale } kind = Kind::notForSale;
  Json shortage = nullptr;      // the check's result, for a shortage
  std::optional<int> next = {};  // the strongbox put on sale
};
// Checks the price and, when it is covered, pays it, fills the strongbox and makes it `normal`,
// raises the coin bank's limit, tells the home screen's bank tile and puts the next strongbox on
// sale; then saves and starts the upload. Only a strongbox whose row is `sale` can be bought.
SafePurchase buySafe(int id);

ScenePtr makeSafeList();
ScenePtr makeSafeVendor();
ScenePtr makeSafe();

// Registers the three scenes and the grid's modules.
void registerSafeDialogs();

}  // namespace morvane::dialog
