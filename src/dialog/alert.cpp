// "dialog.alert" (and "dialog.alert2"): the one-button notice. A band across the screen over a
// dark backdrop with a picture above it, a title, a message and the button "確認", which plays
// "click_2" and then calls `onYes` or closes. A backdrop tap presses the button unless
// `isAutoCancel` is off; the back key presses it too, or ends the app with `isBackExit`.
#include "engine/core/engine.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

struct AlertState {
  BandParts parts;
  AlertOptions opt;
};

void pressYes(Scene& scene, AlertState& state) {
  if (scene.lifecycle != SceneDef::shown) return;
  playSound("click_2");
  if (state.opt.onYes) return state.opt.onYes(scene);
  scene.hide();
}

}  // namespace

AlertOptions mergeAlertOptions(const SceneParams& params) {
  AlertOptions o = typedOptions<AlertOptions>(params);
  mergeMessageData(o, params.data);
  takeBool(params.data, "isBackExit", o.isBackExit);
  return o;
}

const AlertOptions* alertOptions(const Scene& dialog) { return std::any_cast<AlertOptions>(&dialog.opt.options); }

ScenePtr makeAlert() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto state = std::make_shared<AlertState>();
  // The sound of the button, loaded with the dialog.
  declareSound("click_2");

  scene->on("beforeEnter", [state](Scene& s, const SceneParams& p) {
    state->opt = mergeAlertOptions(p);
    s.opt.options = state->opt;
    s.opt.data = messageData(state->opt);
    s.opt.data["isBackExit"] = state->opt.isBackExit;
    const AlertOptions& o = state->opt;
    // The controls hold the dialog and its state weakly: the state holds the controls.
    std::weak_ptr<Scene> weak = s.self();
    std::weak_ptr<AlertState> held = state;
    const auto press = [weak, held] {
      auto live = weak.lock();
      auto st = held.lock();
      if (live && st) pressYes(*live, *st);
    };
    state->parts = buildBand(s, messageLook(o), [press, autoCancel = o.isAutoCancel] {
      if (autoCancel) press();
    });
    state->parts.btnYes = bandButton(state->parts, "btnYes", _(o.btnTextYes), 0, press);
  });

  scene->on("onEnter", [state](Scene& s) { enterBand(s, state->parts, 0.7); });

  scene->on("onExit", [state](Scene& s) { exitBand(s, state->parts, state->opt.onComplete); });

  scene->on("onAndroidBack", [state](Scene& s) {
    return backKey(state->opt.isBackExit, [&] { pressYes(s, *state); });
  });

  scene->on("onShowIgnored", [](Scene& s, const SceneParams& p) {
    ps("[" + s.id() + "] still showing, a second alert is dropped: " + logValue(mergeAlertOptions(p).title));
  });
  return scene;
}

}  // namespace morvane::dialog
