// "dialog.collect": the reward popup. The band of the alert with the reward's picture on a soft
// glow and the button "領取", which plays the collect effect (a flash and a zoom of the picture, a
// rising "+number") and then calls `onYes` or closes. The backdrop and the back key do nothing.
//
// The collect sequence keeps the screen locked from the tap to its end. The lock is a guard held
// by the sequence: it is given back however the sequence ends, and when the popup is removed while
// the sequence runs (a soft restart removes every scene), so the app is never left locked.
#include "engine/display/group.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

const IconOption kCollectIcon{.texture = "img/icon/gem.png", .wh = 48};
constexpr double kGlowMargin = 60, kFlashSize = 400;

Json collectData(const CollectOptions& o) {
  return Json{{"title", o.title},         {"msg", o.msg},
              {"icon", iconJson(resolveIcon(o.icon, kCollectIcon), o.icon)},
              {"number", o.number},       {"showLight", o.showLight},
              {"soundOpen", o.soundOpen}, {"soundClose", o.soundClose},
              {"btnText", o.btnText},     {"bg", o.bg},
              {"bgDir", o.bgDir}};
}

struct CollectState {
  BandParts parts;
  CollectOptions opt;
  eng::DisplayPtr picture, flash;
  std::shared_ptr<ScreenLock> lock;  // held while the collect sequence runs
  TaskRef task;
};

bool alive(const std::weak_ptr<Scene>& weak) {
  auto s = weak.lock();
  return s && s->lifecycle < SceneDef::destroying;
}

// "+number" in the bitmap font, 50 above the picture on top of everything; it rises 50 more while
// fading to 30 % and is then removed.
void riseNumber(const CollectState& state) {
  // The overlay layer has the popup's origin; the label outlives the popup's quick exit.
  eng::Group* top = storyboard().getLayer("overlay");
  const eng::Point at{state.parts.dialog->x(), state.parts.dialog->y() + state.parts.iconY};
  auto label = BITMAP_LABEL(BitmapLabelOptions{.text = "+" + numberToText(state.opt.number),
                                               .font = "number",
                                               .fontSize = 30,
                                               .set = {.x = at.x, .y = at.y - 50, .parent = top}});
  label->setId("number");
  std::weak_ptr<eng::DisplayObject> weak = label;
  transition::play(label, TransitionParams{.y = at.y - 100, .alpha = 0.3, .time = 1500, .onComplete = [weak] {
                                             if (auto o = weak.lock()) o->removeSelf();
                                           }});
}

void collectSequence(const std::weak_ptr<Scene>& weak, const std::shared_ptr<CollectState>& state) {
  const CollectOptions& o = state->opt;
  bool paused = false;
  if (o.showLight) {
    playSound(o.soundClose);
    WAIT(100);
    if (!alive(weak)) return;
    ScenePtr s = weak.lock();
    state->flash->setVisible(true);
    state->flash->setAlpha(0.5);
    s->transition(state->flash, {.alpha = 0, .time = 500});
    state->picture->setScale(1.5, 1.5);
    s.reset();
    WAIT(100);
    if (!alive(weak)) return;
    paused = true;
  }
  if (ScenePtr s = weak.lock()) s->transition(state->picture, {.xScale = 1, .yScale = 1, .time = 500});
  if (o.number > 0) {
    riseNumber(*state);
    WAIT(200);
    if (!alive(weak)) return;
    paused = true;
  }
  if (paused) {
    WAIT(500);
    if (!alive(weak)) return;
  }
  ScenePtr s = weak.lock();
  ScenePtr beneath = s->getParentScene();  // before the close takes the popup off the stack
  if (o.onYes) o.onYes(*s);
  else s->hide();
  if (o.onComplete) o.onComplete(*s);
  else if (beneath) beneath->hideHighlight();
}

}  // namespace

CollectOptions mergeCollectOptions(const SceneParams& params) {
  CollectOptions o = typedOptions<CollectOptions>(params);
  const Json& d = params.data;
  takeText(d, "title", o.title);
  takeText(d, "msg", o.msg);
  if (d.is_object() && d.contains("icon")) mergeIcon(o.icon, d["icon"]);
  takeNumber(d, "number", o.number);
  takeBool(d, "showLight", o.showLight);
  takeText(d, "soundOpen", o.soundOpen);
  takeText(d, "soundClose", o.soundClose);
  takeText(d, "btnText", o.btnText);
  takeText(d, "bg", o.bg);
  takeText(d, "bgDir", o.bgDir);
  return o;
}

const CollectOptions* collectOptions(const Scene& dialog) {
  return std::any_cast<CollectOptions>(&dialog.opt.options);
}

ScenePtr makeCollect() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto state = std::make_shared<CollectState>();
  declareSound("collect");
  declareSound("gift");

  scene->on("beforeEnter", [state](Scene& s, const SceneParams& p) {
    state->opt = mergeCollectOptions(p);
    s.opt.options = state->opt;
    s.opt.data = collectData(state->opt);
    const CollectOptions& o = state->opt;
    const IconSpec icon = resolveIcon(o.icon, kCollectIcon);

    // The picture on its glow, 60 larger in each direction.
    auto reward = std::make_shared<eng::Group>();
    auto glow = picture("img/particle/snow.png", icon.wh + 2 * kGlowMargin, icon.wh + 2 * kGlowMargin);
    glow->setId("glow");
    glow->setBlendMode(eng::BlendMode::Add);
    glow->setAlpha(0.2);
    reward->insert(glow);
    state->picture = picture(icon.texture, icon.wh, icon.wh);
    state->picture->setId("picture");
    reward->insert(state->picture);

    state->parts = buildBand(s,
                             BandLook{.title = _(o.title),
                                      .msg = _(o.msg),
                                      .bg = o.bg,
                                      .bgDir = o.bgDir,
                                      .icon = reward,
                                      .iconHeight = icon.wh},
                             nullptr);
    state->flash = picture("img/ui/light/light_collect.png", kFlashSize, kFlashSize);
    state->flash->setId("flash");
    state->flash->setBlendMode(eng::BlendMode::Add);
    state->flash->setVisible(false);
    state->flash->setY(state->parts.iconY);
    state->parts.dialog->insert(state->flash);

    // The button holds the popup and its state weakly: the state holds the button.
    std::weak_ptr<Scene> weak = s.self();
    std::weak_ptr<CollectState> held = state;
    state->parts.btnYes = bandButton(state->parts, "btnYes", _(o.btnText), 0, [weak, held] {
      auto live = weak.lock();
      auto state = held.lock();
      if (!live || !state || live->lifecycle != SceneDef::shown || (state->lock && state->lock->held())) return;
      state->lock = std::make_shared<ScreenLock>(holdScreenLock());
      state->task = SYNC([weak, state, lock = state->lock] {
        collectSequence(weak, state);
        lock->release();
      }, "dialog.collect");
    });
  });

  scene->on("onEnter", [state](Scene& s) {
    playSound(state->opt.soundOpen);
    enterBand(s, state->parts, 0.6);
  });

  scene->on("onExit", [state](Scene& s) {
    s.transition(state->parts.dialog, {.y = -H() / 2 - kBandHeight, .alpha = 0, .time = 300});
    s.transition(state->parts.bg, {.alpha = 0, .time = 500});
    WAIT(500);
  });

  // Removed while collecting: the sequence stops and its lock is given back now.
  scene->on("onDestroy", [state](Scene&) {
    if (state->task) state->task->cancel = true;
    if (state->lock) state->lock->release();
  });

  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

}  // namespace morvane::dialog
