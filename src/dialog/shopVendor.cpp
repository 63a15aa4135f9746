// "dialog.shopVendor": the product list in a panel over whatever screen is open, with "關閉" under
// it. The close button, the backdrop and the back key close it; so does a purchase made in it. When
// the item bag is open beneath, it rebuilds its list and badges as this closes.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/store.hpp"
#include "src/ui/iapList.hpp"

namespace morvane::dialog {

namespace {

constexpr double kListHeight = 270, kListInset = 46, kListMargin = 5, kTabY = -160;

class VendorScene : public Scene, public HasIapList {
 public:
  using Scene::Scene;
  IapList* iapList() override { return list.get(); }
  Popup popup;
  std::shared_ptr<IapList> list;
  bool closing = false;
};

void close(Scene& base) {
  auto& s = static_cast<VendorScene&>(base);
  if (s.closing) return;
  s.closing = true;
  playSound("click_2");
  s.hide();
}

}  // namespace

ScenePtr makeShopVendor() {
  auto scene = storyboard().newScene<VendorScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");
  {
    VendorScene& s = *scene;
    s.popup = buildPopup(s, whileShown(s, close));
    popupPlate(s.popup, W() - kListInset + 16, kListHeight + 100, "blue_4");
    IapListOptions o{.scene = s.self(),
                     .box = {.tabY = kTabY, .y = kTabY + 20 + kListHeight / 2, .height = kListHeight, .width = W() - kListInset,
                             .margin = kListMargin}};
    s.list = std::dynamic_pointer_cast<IapList>(
        UI({.options = {{"path", "ui.iapList"}, {"id", "iapList"}}, .typed = o, .parent = s.popup.panel.get()}));
    auto btn = button("btnClose", _("關閉"), whileShown(s, close));
    btn->setY(o.box.y + kListHeight / 2 + 28);
    s.popup.panel->insert(btn);
  }

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<VendorScene&>(base);
    s.opt.data = Json{{"tabValue", storeTab(p.data)}};
    s.list->setTabValue(storeTab(p.data), false, true);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<VendorScene&>(base);
    enterPopup(s, s.popup, 0.7);
    WAIT(200);
    s.list->showAnimation(300);
    WAIT(300);
  });

  // What was bought shows in the item bag at once.
  scene->on("beforeExit", [](Scene& s) { refreshItemBag(s.board()); });

  scene->on("onExit", [](Scene& base) { exitPopup(base, static_cast<VendorScene&>(base).popup, 500); });

  scene->on("onAndroidBack", [](Scene& s) {
    whileShown(s, close)();
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
