// The two small offers of the boss challenge screen, built alike: "dialog.recommandBooster" (after
// three losses in a row to one boss: use a held booster or buy three for gems) and
// "dialog.useTicket" (coins short of the fee: enter with a held ticket or buy one for gems, then the
// match starts). Both show the compact coin and gem counter and send the player to the gem shop when
// gems are short. The booster purchase "dialog.buyBooster" (src/dialog/buyBooster) is the same pop-up
// selling a pack of three for gems.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/data/item.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/smallGemCoin.hpp"

namespace morvane::dialog {

class BoosterOffer : public Scene, public HasResourceUpdate {
 public:
  using Scene::Scene;
  bool isTicket = false;
  bool isPurchase = false;      // "dialog.buyBooster"
  std::string booster = "ans";  // the suggestion's booster
  std::string code;             // the item offered
  double price = 0;             // its gem price
  double amount = 1;            // units bought for the price
  bool isEnough = false;        // one or more held
  bool isBought = false;        // bought (or, for the suggestion, chosen) during this showing

  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<SmallGemCoin> smallGemCoin;
  std::shared_ptr<eng::Group> dialog;
  eng::DisplayPtr title, desc, imgClose, picture;
  std::shared_ptr<RoundButton> btnYes;

  void update() override;
  void onYes();
  // A close without Yes, with its sound.
  void close(const std::string& sound);

  void prepare(const SceneParams& params);
  void enter();
  void exit();

 private:
  // Gems short: the gem shop, and the dialog stays. True when it was short.
  bool sendToShopWhenShort();
  // Pays the price, adds the units, saves and uploads without waiting.
  void buy();
};

// One of the pop-ups: the suggestion, the ticket offer or the purchase.
ScenePtr makeBoosterOffer(bool ticket, bool purchase);
void registerBoosterOffers();

}  // namespace morvane::dialog
