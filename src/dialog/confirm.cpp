// "dialog.confirm" (and "dialog.confirm2"): the two-button question. The band of the alert with
// "取消" on the left and "確定" on the right. The right button calls `onYes` or closes, with no
// sound of its own; the left one calls `onNo`, or plays "click_2" and closes. A backdrop tap (unless
// `isAutoCancel` is off) and the back key press the left button.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kButtonGap = 60;

struct ConfirmState {
  BandParts parts;
  ConfirmOptions opt;
};

void pressYes(Scene& scene, ConfirmState& state) {
  if (scene.lifecycle != SceneDef::shown) return;
  if (state.opt.onYes) return state.opt.onYes(scene);
  scene.hide();
}

void pressNo(Scene& scene, ConfirmState& state) {
  if (scene.lifecycle != SceneDef::shown) return;
  if (state.opt.onNo) return state.opt.onNo(scene);
  playSound("click_2");
  scene.hide();
}

}  // namespace

ConfirmOptions mergeConfirmOptions(const SceneParams& params) {
  ConfirmOptions o = typedOptions<ConfirmOptions>(params);
  mergeMessageData(o, params.data);
  takeText(params.data, "btnTextNo", o.btnTextNo);
  return o;
}

const ConfirmOptions* confirmOptions(const Scene& dialog) {
  return std::any_cast<ConfirmOptions>(&dialog.opt.options);
}

ScenePtr makeConfirm() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto state = std::make_shared<ConfirmState>();
  declareSound("click_2");

  scene->on("beforeEnter", [state](Scene& s, const SceneParams& p) {
    state->opt = mergeConfirmOptions(p);
    s.opt.options = state->opt;
    s.opt.data = messageData(state->opt);
    s.opt.data["btnTextNo"] = state->opt.btnTextNo;
    const ConfirmOptions& o = state->opt;
    // The controls hold the dialog and its state weakly: the state holds the controls.
    std::weak_ptr<Scene> weak = s.self();
    std::weak_ptr<ConfirmState> held = state;
    const auto yes = [weak, held] {
      auto live = weak.lock();
      auto st = held.lock();
      if (live && st) pressYes(*live, *st);
    };
    const auto no = [weak, held] {
      auto live = weak.lock();
      auto st = held.lock();
      if (live && st) pressNo(*live, *st);
    };
    BandLook look = messageLook(o);
    look.backdropFrom = 0;  // the confirmation's backdrop starts clear, its band at 20 %
    look.bandFrom = 0.2;
    state->parts = buildBand(s, look, [no, autoCancel = o.isAutoCancel] {
      if (autoCancel) no();
    });
    state->parts.btnNo = bandButton(state->parts, "btnNo", _(o.btnTextNo), -kButtonGap, no);
    state->parts.btnYes = bandButton(state->parts, "btnYes", _(o.btnTextYes), kButtonGap, yes);
  });

  scene->on("onEnter", [state](Scene& s) { enterBand(s, state->parts, 0.7); });

  scene->on("onExit", [state](Scene& s) { exitBand(s, state->parts, state->opt.onComplete); });

  scene->on("onAndroidBack", [state](Scene& s) {
    pressNo(s, *state);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
