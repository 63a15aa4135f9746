/*
 * Builds, fades in and fades out a full-screen splash, one scene hook for each stage. `prepare`
 * stores the options in the scene and makes the children that `enter` and `leave` then animate, so
 * it has to run first. The fades only start when asked for; the hooks themselves wait out the same
 * time before they return.
 */
#include "src/dialog/unlock.hpp"

#include "lib/_R.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kSpotLightRate = 30;

void fadeTo(Scene& s, const eng::DisplayPtr& o, double alpha, double ms) {
  if (o) s.transition(o, TransitionParams{.alpha = alpha, .time = ms, .easing = eng::easing::outQuad});
}

// Old children are removed first, so a second entry starts from an empty scene. Options of another
// type, or none, make the pointer cast give null, and the defaults apply.
void prepare(UnlockSplash& s, const SceneParams& p) {
  loadUiKit();
  removeAllChildren(&s);
  s.title = nullptr;
  if (const auto* given = std::any_cast<UnlockOptions>(&p.options)) s.options = *given;
  else s.options = UnlockOptions{};
  const UnlockOptions& o = s.options;
  // Held weakly: the scene owns the backdrop and the backdrop its tap handler, so a strong
  // reference would keep all three alive.
  std::weak_ptr<Scene> weak = s.self();
  s.bg = backdrop([weak] {
    auto live = std::static_pointer_cast<UnlockSplash>(weak.lock());
    if (!live || live->lifecycle != SceneDef::shown) return;
    if (live->options.onRelease) live->options.onRelease(*live);
    else live->hide();
  });
  s.bg->setHitTestable(true);
  s.insert(s.bg);
  s.spotLight = makeSpotLight("dialog.unlock.spotLight", s, 0);
  s.imglight = IMG(ImgOptions{.image = {.path = "img/particle/snow.png"},
                              .set = {.scale = 0.5, .blendMode = "add", .id = "imglight", .parent = &s}});
  // `ytitle` and `alphaSpotLight` take effect only with a title; without one the spotlight stays
  // at y 0 with the opacity it was made with.
  if (o.title) {
    auto title = GLOW_LABEL({.text = _(*o.title),
                             .fontSize = o.fontSize ? *o.fontSize : getFontSize() + 30,
                             .glowColor = o.colorTitle,
                             .set = {.y = o.ytitle, .alpha = 0, .id = "title", .parent = &s}});
    s.title = title;
    s.spotLight->setY(o.ytitle);
    if (s.imglight) s.imglight->setY(o.ytitle);
    s.spotLight->setAlpha(o.alphaSpotLight);
  }
  // Runs before the two alphas below are zeroed, so an opacity the callback gives to `bg` or
  // `imglight` is lost. Content it adds is not faded in by `enter`.
  if (o.beforeEnter) o.beforeEnter(s);
  s.bg->setAlpha(0);
  if (s.imglight) s.imglight->setAlpha(0);
  s.spotLight->start();
}

void enter(UnlockSplash& s) {
  const UnlockOptions& o = s.options;
  fadeTo(s, s.bg, o.alphaBg, o.fadeInTime);
  fadeTo(s, s.imglight, 0.2, o.fadeInTime);
  fadeTo(s, s.title, 1, o.fadeInTime);
  if (o.sound) playSound(*o.sound);
  WAIT(o.fadeInTime);
}

void leave(UnlockSplash& s) {
  const double ms = s.options.fadeOutTime;
  // Fades the scene itself, so content added by the caller goes with it.
  s.transition(s.self(), TransitionParams{.alpha = 0, .time = ms});
  WAIT(ms);
}

}  // namespace

// Does nothing when `_R` is not set up, the particle is already cached, or the manifest does not
// list it.
void prepareParticle(const std::string& name) {
  if (!globals().peek("_R")) return;
  ResourceCache& r = R();
  if (r.particle.count(name)) return;
  const Json& manifest = resourceManifest();
  if (manifest.contains("particle") && manifest["particle"].contains(name))
    r.preloadParticle(name, manifest["particle"][name]);
}

// The emitter is created stopped; `prepare` starts it last, after the caller's callback could
// still adjust it.
std::shared_ptr<EmitterWidget> makeSpotLight(const std::string& emitterName, eng::Group& parent, double y) {
  prepareParticle("spot_light");
  return EMITTER(EmitterOptions{.name = emitterName,
                                .particle = {{"name", "spot_light"}, {"rate", kSpotLightRate}},
                                .autoStart = false,
                                .set = {.y = y, .id = "spotLight", .parent = &parent}});
}

void registerUnlockDialog() {
  registerSceneModule("src.dialog.unlock", [] {
    auto scene = storyboard().newScene<UnlockSplash>();
    scene->isAutoRemove = true;
    scene->on("beforeEnter", [](Scene& me, const SceneParams& p) { prepare(static_cast<UnlockSplash&>(me), p); });
    scene->on("onEnter", [](Scene& me) { enter(static_cast<UnlockSplash&>(me)); });
    scene->on("onExit", [](Scene& me) { leave(static_cast<UnlockSplash&>(me)); });
    return scene;
  });
}

}  // namespace morvane::dialog
