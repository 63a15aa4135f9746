// "dialog.ads.fakeAds" {ads, onSkipped, onCompleted}: the simulator's stand-in for a video. A black
// layer over everything with the network's name and the two outcomes to choose from.
#include <any>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/ads/scenes.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/ads/_ADS.hpp"

namespace morvane::dialog {

namespace {

// The options are kept as a copy, so the outcome callbacks are still at hand when a button is
// pressed, long after `beforeEnter` has returned.
struct FakeParts {
  std::shared_ptr<eng::Group> layer;
  FakeAdsOptions opt;
  bool pressed = false;
};

// Both buttons end here. The first press in the shown state wins, so just one of the two outcomes
// is reported per showing.
void choose(Scene& scene, FakeParts& parts, bool completed) {
  if (parts.pressed || scene.lifecycle != storyboard().def.shown) return;
  parts.pressed = true;
  const std::function<void()> call = completed ? parts.opt.onCompleted : parts.opt.onSkipped;
  // The outcome is reported before the layer is told to hide. An empty callback is skipped and the
  // layer still closes.
  if (call) call();
  scene.hide();
}

}  // namespace

ScenePtr makeFakeAds() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<FakeParts>();
  Scene* self = scene.get();

  scene->on("beforeEnter", [parts, self](Scene& s, const SceneParams& p) {
    // The pointer form of `any_cast` gives null for options of another type instead of throwing;
    // `opt` then keeps its default value.
    if (const auto* o = std::any_cast<FakeAdsOptions>(&p.options)) parts->opt = *o;
    parts->pressed = false;
    parts->layer = std::make_shared<eng::Group>();
    parts->layer->setId("layer");
    parts->layer->insert(backdrop());
    const std::string name = parts->opt.ads ? parts->opt.ads->name : std::string();
    auto title = line(_("廣告播放中") + "\n\n" + name, 18);
    title->setId("title");
    title->setY(-40);
    parts->layer->insert(title);
    // The callbacks hold `parts` weakly because `parts` owns the layer and the layer owns the
    // buttons.
    auto no = button("btnNo", _("未看完"), [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) choose(*self, *live, false);
    });
    no->setPosition(-60, 60);
    auto yes = button("btnYes", _("全部看完"), [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) choose(*self, *live, true);
    });
    yes->setPosition(60, 60);
    parts->layer->insert(no);
    parts->layer->insert(yes);
    // Starts transparent, since `onEnter` fades the layer from here to 1.
    parts->layer->setAlpha(0);
    s.insert(parts->layer);
  });
  scene->on("onEnter", [parts](Scene& s) {
    s.transition(parts->layer, {.alpha = 1, .time = 300});
    // Matches the length of the fade, so the handler ends when the layer is fully visible.
    WAIT(300);
  });
  scene->on("onExit", [parts](Scene& s) {
    s.transition(parts->layer, {.alpha = 0, .time = 100});
    WAIT(100);
  });
  return scene;
}

}  // namespace morvane::dialog
