// "dialog.shop": the store as a full-screen dialog: the chrome titled "商店" with the wallet (which
// here opens nothing), the product list below the title bar and the tab bar of the full-screen
// dialogs at the foot. The main scene sleeps while it is shown.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/store.hpp"
#include "src/ui/dialogNavigator.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/iapList.hpp"

namespace morvane::dialog {

namespace {

constexpr double kSideInset = 20, kSideMargin = 10, kNavigatorRoom = 50;

class ShopScene : public Scene, public HasFullscreenDialog, public HasIapList {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override { return chrome.get(); }
  IapList* iapList() override { return list.get(); }

  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> navigator;
  std::shared_ptr<IapList> list;
};

// The order of the three parts counts: the chrome comes first because its yTop places the tabs,
// and the navigator comes before the list because its visibility decides how far down the list may
// reach.
void build(ShopScene& s) {
  s.chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = {{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", "商店"}, {"smallGemCoin", true}, {"noShowShop", true}},
          .parent = &s}));
  s.navigator = std::dynamic_pointer_cast<eng::Group>(
      UI({.options = {{"path", "ui.dialogNavigator"}, {"value", "shop"}, {"id", "dialogNavigator"}}, .parent = &s}));
  const bool navigatorShown = s.navigator && s.navigator->isVisible();
  const double tabY = s.chrome->yTop + 34;
  const double top = tabY + 20;
  // A hidden or absent navigator gives its 50 units to the list. The box takes the middle and the
  // height, not the edges: a top of -180 and a bottom of 200 give y = 10 and height = 380.
  const double bottom = DialogNavigator::kY - DialogNavigator::kButtonsHeight / 2 - 6 + (navigatorShown ? 0 : kNavigatorRoom);
  IapListOptions o{.scene = s.self(),
                   .box = {.tabY = tabY, .y = (top + bottom) / 2, .height = bottom - top, .width = W() - kSideInset,
                           .margin = kSideMargin}};
  s.list = std::dynamic_pointer_cast<IapList>(UI({.options = {{"path", "ui.iapList"}, {"id", "iapList"}}, .typed = o, .parent = &s}));
}

}  // namespace

// Lets just three tab names through. A missing value, another type, an unknown name or data that
// is not an object gives "coin", so the handlers can pass their scene parameters unchecked.
std::string storeTab(const Json& data) {
  const Json v = data.is_object() ? data.value("tabValue", Json()) : Json();
  if (v == "coin" || v == "gem" || v == "chest") return v.get<std::string>();
  return "coin";
}

ScenePtr makeShop() {
  auto scene = storyboard().newScene<ShopScene>();
  scene->isAutoRemove = true;
  build(*scene);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ShopScene&>(base);
    const bool quick = p.data.is_object() && p.data.value("isQuickShow", false) == true;
    setQuickShow(s, quick);
    // The checked tab and flag replace the incoming data, so opt.data holds a usable tab name even
    // when the caller gave none.
    s.opt.data = Json{{"tabValue", storeTab(p.data)}, {"isQuickShow", quick}};
    s.list->setTabValue(storeTab(p.data), false, true);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ShopScene&>(base);
    if (!isQuickShow(s)) {
      // The list rises from one screen height below its place. Its own animation starts 200 ms
      // into this 300 ms slide, so the entry takes 500 ms, against 300 ms for a quick show.
      s.list->setY(H());
      s.transition(s.list, {.y = 0, .time = 300, .easing = eng::easing::outQuad});
      if (s.navigator) {
        s.navigator->setAlpha(0);
        s.transition(s.navigator, {.alpha = 1, .time = 300});
      }
      WAIT(200);
    }
    s.list->showAnimation(300);
    WAIT(300);
  });

  // The main scene goes to sleep after the entry is over and is woken before the exit slide
  // starts, so it is awake while the parts move.
  scene->on("afterEnter", [](Scene& s) { s.board().sleepScene("#main"); });
  scene->on("beforeExit", [](Scene& s) { s.board().wakeupScene("#main"); });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ShopScene&>(base);
    s.transition(s.list, {.y = H() / 2, .alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    if (s.navigator) s.transition(s.navigator, {.alpha = 0, .time = 300});
    WAIT(FullscreenDialog::kExitMs);
  });
  return scene;
}

}  // namespace morvane::dialog
