// "dialog.safeList": the strongbox grid as a full-screen dialog: the chrome titled "保險箱" with the
// wallet (a tap opens the store pop-up), the grid under the title bar and the tab bar of the
// full-screen dialogs at the foot. The player record is saved when the tab bar switches away and
// before every exit; the main scene sleeps while it is shown.
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/safes.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/home.hpp"
#include "src/ui/dialogNavigator.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/safeList.hpp"

namespace morvane::dialog {

namespace {

constexpr double kBoxInset = 30, kBoxMargin = 5;

class SafeListScene : public Scene, public HasFullscreenDialog, public HasUpdateSafeInfo, public HasResourceUpdate {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override { return chrome.get(); }
  void updateSafeInfo() override {
    if (grid) grid->updateSafeInfo();
  }
  void update() override {
    if (chrome) chrome->update();
  }

  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> navigator;
  std::shared_ptr<SafeGrid> grid;
};

void build(SafeListScene& s) {
  s.chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = {{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", "保險箱"}, {"smallGemCoin", true}},
          .parent = &s}));
  s.navigator = std::dynamic_pointer_cast<eng::Group>(
      UI({.options = {{"path", "ui.dialogNavigator"}, {"value", "safeList"}, {"id", "dialogNavigator"}}, .parent = &s}));
  const double top = s.chrome->yTop + 24 + SafeGrid::kHeaderHeight;
  const double bottom = DialogNavigator::kY - DialogNavigator::kButtonsHeight / 2 - 6;
  SafeGridOptions o{.scene = s.self(),
                    .box = {.y = (top + bottom) / 2, .height = bottom - top, .width = W() - kBoxInset, .margin = kBoxMargin}};
  s.grid = std::dynamic_pointer_cast<SafeGrid>(UI({.options = {{"path", "ui.safeList"}}, .typed = o, .parent = &s}));
}

// The home layout's tiles go to sleep while the strongboxes cover the home screen.
void sleepHomeLayout(Scene& s) {
  auto home = std::dynamic_pointer_cast<HomeScene>(s.board().getScene("#main"));
  if (home && home->layout) home->layout->exec("onSleep", *home);
}

}  // namespace

ScenePtr makeSafeList() {
  auto scene = storyboard().newScene<SafeListScene>();
  scene->isAutoRemove = true;
  build(*scene);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<SafeListScene&>(base);
    const bool quick = p.data.is_object() && p.data.value("isQuickShow", false) == true;
    setQuickShow(s, quick);
    s.opt.data = Json{{"isQuickShow", quick}};
    s.grid->updateSafeInfo();
    if (!quick) {
      s.grid->setY(H());
      s.grid->setAlpha(0);
    }
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<SafeListScene&>(base);
    if (isQuickShow(s)) {
      WAIT(50);
    } else {
      s.transition(s.grid, {.y = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
      if (s.navigator) {
        s.navigator->setAlpha(0);
        s.transition(s.navigator, {.alpha = 1, .time = 300});
      }
      WAIT(300);
      sleepHomeLayout(s);
    }
    s.grid->showBounceAnimation();
    WAIT(300);
  });

  scene->on("afterEnter", [](Scene& s) { s.board().sleepScene("#main"); });
  scene->on("beforeQuickNavigate", [](Scene&) { USER().save(); });
  scene->on("beforeExit", [](Scene& s) {
    USER().save();
    s.board().wakeupScene("#main");
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<SafeListScene&>(base);
    s.transition(s.grid, {.y = H() / 2, .alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    if (s.navigator) s.transition(s.navigator, {.alpha = 0, .time = 300});
    WAIT(400);
  });
  return scene;
}

}  // namespace morvane::dialog
