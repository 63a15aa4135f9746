// "ui.iapList": the store's product list. Three tabs ("coin", "gem", "chest"), each a column of
// product cards built from the catalogue's own card and picture descriptions, with one promotional
// pack at the head chosen from the purchase history and, on the chest tab, the local weekday and
// hour. A tap on a card buys its product through `_IAP`; one purchase at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/_TAB.hpp"
#include "src/ui/economyArt.hpp"

namespace morvane {

struct IapListBox {
  double tabY = -150, y = 20, height = 270, width = 280, margin = 5;
};

struct IapListOptions {
  ScenePtr scene = nullptr;  // the scene that holds the list
  IapListBox box = {};
};

// The promotional pack put at the head of `tab`, by the two purchase counters and the local time;
// nothing when none.
std::optional<std::string> promotionalPack(const std::string& tab, double iapPackMix, double iap889,
                                           const eng::TimeFields& local);

// The product ids of the tab as the list draws them: the pack first, then the tab's list, without
// the ids the catalogue does not hold.
std::vector<std::string> tabProductIds(const Json& catalogue, const std::string& tab, const eng::TimeFields& local);

// Builds the product's description `part` ("ui" or "icon") into the group; a description the kit
// cannot build is left out with a debug line.
void buildDescription(eng::Group& into, const Json& product, const char* part);

// True while a purchase started by a store screen is under way.
bool storePurchaseBusy();
// Starts `buy` of `_IAP` for `id` in a task, unless one is under way (false then); `onSuccess`
// runs once the thank-you dialog begins to close.
bool startStorePurchase(const std::string& id, std::function<void()> onSuccess);

class IapList : public eng::Group, public HasFinalize {
 public:
  // The list with its box, tab bar and scroll view (no cards until a tab is set).
  static std::shared_ptr<IapList> make(IapListOptions options);

  void setTabValue(const std::string& value, bool animate = false, bool quick = false);
  void update(bool animate = false, bool quick = false);
  void showAnimation(double time = 300);

  const std::string& tabValue() const { return tabValue_; }
  // The cards drawn, in order.
  std::vector<std::shared_ptr<eng::Group>> cards() const;
  std::shared_ptr<ScrollView> view() const { return view_; }
  std::shared_ptr<Tab> tab() const { return tab_; }
  void finalize() override { pins_.release(); }

 private:
  explicit IapList(IapListOptions options);
  void build();
  void touchEnd(const eng::DisplayPtr& card);
  IapListOptions opt_;
  std::string tabValue_ = "coin";
  std::shared_ptr<Tab> tab_;
  std::shared_ptr<ScrollView> view_;
  economy::TexturePins pins_;  // the cards' pictures stay decoded between redraws
};

// A store screen that holds a list (so a purchase made elsewhere can redraw it).
struct HasIapList {
  virtual ~HasIapList() = default;
  virtual IapList* iapList() = 0;
};

// Makes "src.ui.iapList" loadable by `_UI` (typed options: IapListOptions) and "src.ui.iapPrice".
void registerIapListModule();

}  // namespace morvane
