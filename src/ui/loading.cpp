/*
 * Builds a gear with a message line and animates them with tweens plus one repeating timer. The
 * constructor makes both parts, hides them through `init` and ties the spinner to its scene, so
 * that `beforeEnter` can hide them again. `show` starts the loop and `hide` ends it through
 * `cleanup`. The loop's handle doubles as the flag for "turning", so it has to be null whenever no
 * loop runs.
 */
#include "src/ui/loading.hpp"

#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.loading";
constexpr const char* kGear = "img/icon/gear.png";

}  // namespace

ScenePtr owningScene(eng::Group* parent) {
  Storyboard* board = findStoryboard();
  if (!board) return nullptr;
  // The walk begins at `parent` itself, so a scene passed in is its own answer; a null parent goes
  // straight to the fallbacks.
  for (eng::DisplayObject* p = parent; p; p = p->parent())
    if (auto* scene = dynamic_cast<Scene*>(p)) return scene->self();
  if (ScenePtr caller = board->getCallerScene()) return caller;
  return board->activeScene;
}

void Spinner::cleanup() {
  for (eng::TweenHandle* t : {&handleMsg, &handleGear, &handleRotation}) {
    transition::cancel(*t);
    *t = nullptr;
  }
  timer::cancel(handleLoading);
  // Nulling matters as much as cancelling: `show` returns early while this handle is set, so a
  // stale one would keep the gear from starting again.
  handleLoading = nullptr;
}

void Spinner::init() {
  msg->setAlpha(0);
  gear->setAlpha(0);
}

void Spinner::show(const std::optional<std::string>& message) {
  if (message) {
    msg->setText(*message);
    transition::cancel(handleMsg);
    handleMsg = transition::play(msg, TransitionParams{.alpha = 1, .time = kPopMs, .easing = eng::easing::outQuad});
  }
  // This test stands below the message block so that a second call can still change the text
  // without starting a second loop.
  if (handleLoading) return;
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  handleLoading = timer::loop(kTurnMs, [weak](const eng::TimerEvent&) {
    auto self = std::static_pointer_cast<Spinner>(weak.lock());
    if (!self || self->isRemoved()) return;
    // Each turn runs to an absolute 360, so the gear has to go back to 0 first; left at 360 it
    // would have no way to go.
    self->gear->setRotation(0);
    transition::cancel(self->handleRotation);
    self->handleRotation = transition::play(self->gear, TransitionParams{.rotation = 360, .time = kTurnMs});
  });
  gear->setScale(0.1, 0.1);
  transition::cancel(handleGear);
  handleGear = transition::play(
      gear, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = kPopMs, .easing = eng::easing::outQuad});
}

void Spinner::hide(const std::optional<std::string>& message) {
  // Comes first so that a pop-in still running does not compete with the fades started below.
  cleanup();
  if (message) {
    msg->setText(*message);
    handleMsg = transition::play(msg, TransitionParams{.alpha = 1, .time = kPopMs, .easing = eng::easing::inQuad});
  } else {
    handleMsg = transition::play(msg, TransitionParams{.alpha = 0, .time = kPopMs, .easing = eng::easing::inQuad});
  }
  handleGear = transition::play(gear, TransitionParams{.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = kPopMs});
}

void Spinner::onFinalize() {
  if (Storyboard* board = findStoryboard()) board->removeAutoTrigger(this);
  cleanup();
}

void registerLoadingModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      auto spinner = std::make_shared<Spinner>();
      spinner->gear = IMG(ImgOptions{.image = {.texture = ImgTexture(kGear)},
                                     .set = {.width = 24, .height = 24, .id = "gear", .parent = spinner.get()}});
      if (!spinner->gear) {  // no art: an empty stand-in keeps the widget whole
        spinner->gear = std::make_shared<eng::Group>();
        spinner->gear->setId("gear");
        spinner->insert(spinner->gear);
      }
      const Json size = o.contains("fontSize") ? o["fontSize"] : Json(getFontSize() - 2);
      ColorValue color = o.contains("color") ? ColorValue(o["color"]) : ColorValue{0.8, 0.8, 0.8};
      const std::string text = o.contains("msg") && o["msg"].is_string() ? o["msg"].get<std::string>() : "載入中";
      spinner->msg = LABEL({.text = _(text),
                            .fontSize = size,
                            .color = color,
                            .set = {.y = -29, .id = "msg", .parent = spinner.get()}});
      spinner->init();
      // The spinner is not yet in its parent here, so the scene is looked up from the parent.
      if (ScenePtr scene = owningScene(record.parent ? record.parent : defaultParent()))
        scene->board().registerAutoTrigger({"beforeEnter"}, spinner, scene);
      return spinner;
    }));
  });
}

}  // namespace morvane
