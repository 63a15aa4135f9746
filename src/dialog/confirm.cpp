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

const IconOption kConfirmIcon{.texture = "img/head/smile.png", .wh = 32};
constexpr double kButtonGap = 60;

Json confirmData(const ConfirmOptions& o) {
  return Json{{"title", o.title},
              {"msg", o.msg ? Json(*o.msg) : Json(nullptr)},
              {"desc", o.desc},
              {"icon", iconJson(resolveIcon(o.icon, kConfirmIcon), o.icon)},
              {"btnTextYes", o.btnTextYes},
              {"btnTextNo", o.btnTextNo},
              {"isAutoCancel", o.isAutoCancel},
              {"bg", o.bg},
              {"bgDir", o.bgDir}};
}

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
  const Json& d = params.data;
  takeText(d, "title", o.title);
  takeText(d, "msg", o.msg);
  takeText(d, "desc", o.desc);
  if (d.is_object() && d.contains("icon")) mergeIcon(o.icon, d["icon"]);
  takeText(d, "btnTextYes", o.btnTextYes);
  takeText(d, "btnTextNo", o.btnTextNo);
  takeBool(d, "isAutoCancel", o.isAutoCancel);
  takeText(d, "bg", o.bg);
  takeText(d, "bgDir", o.bgDir);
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
    s.opt.data = confirmData(state->opt);
    const ConfirmOptions& o = state->opt;
    const IconSpec icon = resolveIcon(o.icon, kConfirmIcon);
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
    state->parts = buildBand(s,
                             BandLook{.title = _(o.title),
                                      .msg = _(o.msg ? *o.msg : o.desc),
                                      .bg = o.bg,
                                      .bgDir = o.bgDir,
                                      .icon = picture(icon.texture, icon.wh, icon.wh),
                                      .iconHeight = icon.wh,
                                      .backdropFrom = 0,
                                      .bandFrom = 0.2},
                             [no, autoCancel = o.isAutoCancel] {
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
