#include <array>

#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/_SLIDEVIEW.hpp"
#include "lib/ui_core.hpp"
#include "src/test/unittest/demoScenes.hpp"

namespace morvane::unittest {

namespace {

constexpr int kPages = 19;
constexpr std::array<int, kPages> kAvatars = {1, 2, 3, 4, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};
constexpr double kBackdropH = 350;

std::string avatarOf(int page) { return "img/avatar/new/" + std::to_string(kAvatars[page - 1]) + ".png"; }
std::string backdropOf(int page) {
  const int n = page % 3;
  return "img/stage/" + std::to_string(n == 0 ? 3 : n) + ".jpg";
}

class SlideDemo : public Scene {
 public:
  using Scene::Scene;
  std::array<std::shared_ptr<ImgHolder>, 3> backdrops;  // previous, current, next
  std::shared_ptr<SlideView> view;
  std::shared_ptr<Label> title;
  std::shared_ptr<RoundButton> prev, next;

  void showBackdrop(int slot, int page, double alpha) {
    auto& b = backdrops[slot];
    if (page >= 1 && page <= kPages) b->setImg({.path = backdropOf(page)}, {.w = W(), .h = kBackdropH});
    b->setAlpha(alpha);
  }

  void fade(const std::shared_ptr<RoundButton>& button, bool in) {
    transition(button, {.alpha = in ? 1.0 : 0.0, .time = 100});
  }

  void render(const SlideEvent& e) {
    if (!e.group) return;
    while (e.group->childCount() > 0) e.group->remove(1);
    if (e.idx < 1 || e.idx > kPages) return;
    IMG({.image = {.path = avatarOf(e.idx)}, .set = {.y = -60, .scale = 0.55, .parent = e.group.get()}});
  }

  // Cross-fades the backdrops while a page is dragged: x below 0 brings the next page in.
  void scroll(const SlideEvent& e) {
    const double w = W();
    if (e.x < 0 && e.idx < kPages) {
      backdrops[0]->setAlpha(0);
      backdrops[1]->setAlpha(1 + e.x / w);
      backdrops[2]->setAlpha(-e.x / w);
    } else if (e.x > 0 && e.idx > 1) {
      backdrops[2]->setAlpha(0);
      backdrops[0]->setAlpha(e.x / w);
      backdrops[1]->setAlpha(1 - e.x / w);
    }
  }

  void stop(const SlideEvent& e) {
    fade(prev, e.idx != 1);
    fade(next, e.idx != kPages);
    title->setText(std::to_string(e.idx));
    showBackdrop(1, e.idx, 1);
    showBackdrop(0, e.idx - 1, 0);
    showBackdrop(2, e.idx + 1, 0);
  }

  void build() {
    for (auto& b : backdrops)
      b = std::dynamic_pointer_cast<ImgHolder>(IMG({.dynamic = true, .set = {.parent = this}}));
    view = SLIDEVIEW({.height = 400, .background = ColorValue{0, 0, 0, 0}, .isScrollEventEnabled = true,
                      .set = {.id = "slideView", .parent = this}});
    view->onRender = [this](const SlideEvent& e) { render(e); };
    view->onScroll = [this](const SlideEvent& e) { scroll(e); };
    view->onSlideStop = [this](const SlideEvent& e) { stop(e); };
    title = LABEL({.text = "", .fontSize = 20.0, .color = "#ffffff", .set = {.y = -H() / 2 + 40, .id = "title", .parent = this}});
    const double y = H() / 2 - 40, x = W() / 2 - 50;
    prev = ROUND_BUTTON({.onRelease = [this](eng::TouchEvent&) { view->movePrev(); }, .width = 80, .height = 36,
                         .text = "prev", .set = {.x = -x, .y = y, .id = "btnPrev", .parent = this}});
    next = ROUND_BUTTON({.onRelease = [this](eng::TouchEvent&) { view->moveNext(); }, .width = 80, .height = 36,
                         .text = "next", .set = {.x = x, .y = y, .id = "btnNext", .parent = this}});
  }

  void enter() {
    prev->setAlpha(0);
    view->init(1);
    view->wakeup();
  }
};

}  // namespace

ScenePtr makeTestSlideViewScene() {
  auto scene = storyboard().newScene<SlideDemo>();
  scene->on("onCreate", [](Scene& s) { static_cast<SlideDemo&>(s).build(); });
  scene->on("beforeEnter", [](Scene& s) { static_cast<SlideDemo&>(s).enter(); });
  scene->on("afterExit", [](Scene& s) { static_cast<SlideDemo&>(s).view->sleep(); });
  return scene;
}

}  // namespace morvane::unittest
