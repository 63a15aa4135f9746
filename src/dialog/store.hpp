// The store screens and the shortage dialog: "dialog.shop" (the full-screen store), "dialog.shopVendor"
// (the store pop-up), "dialog.sale" (one product on offer) and "dialog.resourceNotEnough" (what is
// missing for a price, and where to get it). Options come in `data`; "dialog.sale" also takes a
// typed SaleOptions record in `options` for its callback.
#pragma once

#include <functional>
#include <string>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

// Where the shortage dialog leads.
enum class ShortageRoute { none, gem, coin, safe };
inline const char* shortageRouteName(ShortageRoute r) {
  switch (r) {
    case ShortageRoute::gem: return "gem";
    case ShortageRoute::coin: return "coin";
    case ShortageRoute::safe: return "safe";
    default: return "none";
  }
}
// The title for a shortage list; `callerTitle` counts only for one missing resource of no named kind.
std::string shortageTitle(const Json& shortage, const std::string& callerTitle);
// The route: gem when gems are missing; else, for missing coins, the strongboxes when `deposit`
// covers them and the coin tab otherwise; else none.
ShortageRoute shortageRoute(const Json& shortage, double deposit);

// The typed options of "dialog.sale".
struct SaleOptions {
  std::function<void(Scene&)> onYes = {};  // given: "取消" calls it instead of closing
};

// A tab value the store knows ("coin", "gem", "chest"), else "coin".
std::string storeTab(const Json& data);

ScenePtr makeResourceNotEnough();
ScenePtr makeShop();
ScenePtr makeShopVendor();
ScenePtr makeSale();

// Registers the four scenes, the purchase dialogs and the money widgets.
void registerStoreDialogs();

}  // namespace morvane::dialog
