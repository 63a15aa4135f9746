// "dialog.loadAds" {ads, isBackExit}: a search for a video that turns into a failure notice after one
// second. No adapter opens it.
#include "engine/core/engine.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/ads/gift_layout.hpp"
#include "src/dialog/ads/scenes.hpp"
#include "src/dialog/panel.hpp"
#include "lib/display.hpp"

namespace morvane::dialog {

namespace {

// Ties the search together: `afterEnter` starts the load and the timer, then either `press`
// cancels the timer and hides the dialog, or the timer runs `fail`, which changes the same layout
// into the notice and leaves it up until a press.
struct SearchParts {
  GiftLayout layout;
  LoadAdsOptions opt;
  eng::TimerHandle timer;
};

// The ads object comes from the opener and may be null. Both endings clear its waiting flag, so it
// does not stay set after the search is over.
void stopWaiting(SearchParts& parts) {
  if (parts.opt.ads) parts.opt.ads->isWaitForShowing = false;
}

void press(Scene& scene, SearchParts& parts) {
  if (!takePress(scene, parts.layout)) return;
  stopWaiting(parts);
  // Without this, a press at 400 ms would let `fail` run 600 ms later on a dialog that is already
  // leaving.
  if (parts.timer) timer::cancel(parts.timer);
  scene.hide();
}

void fail(SearchParts& parts) {
  stopWaiting(parts);
  GiftLayout& l = parts.layout;
  fillGradient(*l.band, "red_1", "tb_lr");
  // The height and the parent are read while the old icon is still in the tree, because removing
  // it detaches it from its parent. `l.icon` must then point to the new picture, since the layout
  // is used again by the exit.
  const double y = l.icon->y();
  auto dizzy = picture("img/head/dizzy.png", 40, 40);
  dizzy->setId("icon");
  dizzy->setY(y);
  if (auto* parent = l.icon->parent()) parent->insert(dizzy);
  l.icon->removeSelf();
  l.icon = dizzy;
  if (auto t = std::dynamic_pointer_cast<eng::Text>(l.title)) t->setText(_("無法載入影片"));
  if (auto m = std::dynamic_pointer_cast<eng::Text>(l.msg)) m->setText(_("很抱歉，請稍後再試"));
  if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(l.btnYes)) b->setText(_("確認"));
  shakeObject(l.dialog, 10, 500);
}

}  // namespace

ScenePtr makeLoadAds() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<SearchParts>();
  // A raw pointer, because the scene owns the handler that captures it; a shared one would make
  // the scene keep itself alive.
  Scene* self = scene.get();

  scene->on("beforeEnter", [parts, self](Scene& s, const SceneParams& p) {
    // Options are reset on each entry. A boolean `isBackExit` in `data` is applied last and so
    // overrides the one in the typed options.
    parts->opt = {};
    if (const auto* o = std::any_cast<LoadAdsOptions>(&p.options)) parts->opt = *o;
    if (p.data.is_object() && p.data.contains("isBackExit") && p.data["isBackExit"].is_boolean())
      parts->opt.isBackExit = p.data["isBackExit"].get<bool>();
    parts->layout = buildGift(s, {.bandHeight = 200,
                                  .gradient = "skies",
                                  .icon = "img/head/smile.png",
                                  .title = _("搜尋影片中"),
                                  .msg = _("請稍候，不會花太多時間"),
                                  .textYes = _("取消"),
                                  .onYes = [w = std::weak_ptr(parts), self] {
      if (auto live = w.lock()) press(*self, *live);
    }});
  });
  scene->on("onEnter", [parts](Scene& s) { enterGift(s, parts->layout, 0.7); });
  scene->on("afterEnter", [parts](Scene&) {
    if (parts->opt.ads) parts->opt.ads->load();
    // The notice comes after one second whatever the load is doing, as its outcome is not read
    // here. The timer holds the parts weakly and does nothing once they are gone.
    parts->timer = timer::delay(1000, [w = std::weak_ptr(parts)](const eng::TimerEvent&) {
      if (auto live = w.lock()) fail(*live);
    });
  });
  scene->on("onExit", [parts](Scene& s) { exitGift(s, parts->layout); });
  // The lambda captures locals by reference, so it is valid just for the length of the backKey
  // call and must not be stored.
  scene->on("onAndroidBack", [parts](Scene& s) { return backKey(parts->opt.isBackExit, [&] { press(s, *parts); }); });
  return scene;
}

}  // namespace morvane::dialog
