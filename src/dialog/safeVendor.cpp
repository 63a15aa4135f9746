// "dialog.safeVendor": the strongbox grid in a panel over whatever screen is open, with "關閉" under
// it and the wallet at the top of the screen (a tap opens the store pop-up), so that a player short
// of coins can take them out of the strongboxes. The close button, the backdrop and the back key
// close it; before it goes the player record is saved and the item bag beneath, when open, redrawn.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/safes.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/safeList.hpp"

namespace morvane::dialog {

namespace {

constexpr double kGridHeight = 250, kGridInset = 40, kGridMargin = 5, kGridY = 10;

class SafeVendorScene : public Scene, public HasUpdateSafeInfo, public HasResourceUpdate {
 public:
  using Scene::Scene;
  void updateSafeInfo() override {
    if (grid) grid->updateSafeInfo();
  }
  void update() override {
    if (auto* w = dynamic_cast<HasResourceUpdate*>(wallet.get())) w->update();
  }
  Popup popup;
  std::shared_ptr<SafeGrid> grid;
  eng::DisplayPtr wallet;
  bool closing = false;
};

void close(Scene& base) {
  auto& s = static_cast<SafeVendorScene&>(base);
  if (s.closing) return;
  s.closing = true;
  playSound("click_2");
  s.hide();
}

}  // namespace

ScenePtr makeSafeVendor() {
  auto scene = storyboard().newScene<SafeVendorScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");
  {
    SafeVendorScene& s = *scene;
    s.popup = buildPopup(s, whileShown(s, close));
    const double plateH = kGridHeight + SafeGrid::kHeaderHeight + 80;
    auto plate = popupPlate(s.popup, W() - kGridInset + 16, plateH, "blue_4");
    plate->setY(kGridY + 6);
    SafeGridOptions o{.scene = s.self(),
                      .box = {.y = kGridY, .height = kGridHeight, .width = W() - kGridInset, .margin = kGridMargin}};
    s.grid = std::dynamic_pointer_cast<SafeGrid>(UI({.options = {{"path", "ui.safeList"}}, .typed = o, .parent = s.popup.panel.get()}));
    auto btn = button("btnClose", _("關閉"), whileShown(s, close));
    btn->setY(kGridY + kGridHeight / 2 + 26);
    s.popup.panel->insert(btn);
    s.wallet = UI({.options = {{"path", "ui.smallGemCoin"}, {"id", "smallGemCoin"}, {"y", TOP(20, "safe")}}, .parent = &s});
  }

  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<SafeVendorScene&>(base);
    s.grid->updateSafeInfo();
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<SafeVendorScene&>(base);
    if (s.wallet) {
      s.wallet->setAlpha(0);
      s.transition(s.wallet, {.alpha = 1, .time = 300});
    }
    enterPopup(s, s.popup, 0.7);
    WAIT(200);
    s.grid->showBounceAnimation();
    WAIT(300);
  });

  scene->on("beforeExit", [](Scene& s) {
    USER().save();
    refreshItemBag(s.board());
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<SafeVendorScene&>(base);
    if (s.wallet) s.transition(s.wallet, {.alpha = 0, .time = 300});
    exitPopup(s, s.popup, 500);
  });

  scene->on("onAndroidBack", [](Scene& s) {
    whileShown(s, close)();
    return true;
  });
  return scene;
}

void registerSafeDialogs() {
  registerSafeListModules();
  registerSceneModule("src.dialog.safeList", [] { return makeSafeList(); });
  registerSceneModule("src.dialog.safeVendor", [] { return makeSafeVendor(); });
  registerSceneModule("src.dialog.safe", [] { return makeSafe(); });
}

}  // namespace morvane::dialog
