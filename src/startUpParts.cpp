/*
 * Builds the small pieces the first scenes share and wraps the storyboard's jumps and dialogs for
 * them. The display helpers create an object under the given scene and hand it back for further
 * adjustment. The dialog helpers turn a callback-driven overlay into a blocking call inside a
 * task; elsewhere they return at once. The rest convert between JSON and typed records or fill in
 * match options.
 */
#include "src/startUpParts.hpp"

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane {

eng::DisplayPtr addLogo(Scene& scene, double scale, double below) {
  return IMG(ImgOptions{.image = {.path = _("language/zh_tw/logo.png")},
                        .set = {.anchor = eng::Point{0.5, 0}, .y = TOP(below, "safe"), .scale = scale, .id = "logo",
                                .parent = &scene}});
}

eng::DisplayPtr addStartLogo(Scene& scene) {
  return IS_WIDE_SCREEN() ? addLogo(scene, 0.4, 55) : addLogo(scene, 0.5, 70);
}

eng::DisplayPtr addVersionLabel(Scene& scene) {
  return LABEL({.text = APP().version,
                .fontSize = 10.0,
                .color = "#ffffff",
                .set = {.y = TOP(15, "safe"), .id = "version", .parent = &scene}});
}

std::shared_ptr<Spinner> addSpinner(Scene& scene, double y) {
  auto made = UI({.options = {{"path", "src.ui.loading"}, {"id", "loading"}, {"y", y}}, .parent = &scene});
  // Another type, or nothing at all, casts to null and throws, so callers need no null check.
  auto spinner = std::dynamic_pointer_cast<Spinner>(made);
  if (!spinner) throw ProgrammingError(scene.id(), "the module made no spinner");
  return spinner;
}

void hideStatusBarNow() {
  if (auto bar = findStatusBar()) bar->hide(true);
}

void askExitGame() {
  storyboard().showOverlay("dialog.confirm",
                           {.options = dialog::ConfirmOptions{.title = _("離開遊戲?"),
                                                              .desc = _("請記得回來蒐集金幣"),
                                                              .onYes = [](Scene&) { eng::engine().requestExit(); },
                                                              .isAutoCancel = true}});
}

bool gotoBuiltScene(const std::string& name, GotoOptions options, SceneParams params) {
  Storyboard& board = storyboard();
  const auto ids = board.getSceneId(name);
  // The name must resolve to an id and its path must have a module before the jump is tried;
  // otherwise the current scene stays.
  if (!ids || !hasModule(ids->path)) {
    printText("[storyboard] the scene \"" + name + "\" is not built yet, so the game stops here");
    return false;
  }
  board.gotoScene(name, std::move(options), std::move(params));
  return true;
}

void showAlertAndWait(dialog::AlertOptions options) {
  ScenePtr alert = storyboard().showOverlay("dialog.alert", {.options = std::move(options)});
  if (alert && inTask()) alert->wait(SceneDef::hidden);
}

bool askAndWait(const std::string& sceneName, dialog::ConfirmOptions options, const std::string& yesSound,
                const std::string& noSound) {
  // Shared, because outside a task this function returns while the dialog is still open, and the
  // yes handler must not write to a dead local.
  auto yes = std::make_shared<bool>(false);
  // Replaces any handler the caller put in options. The answer is stored before hide(), since
  // hiding ends the wait below. Closing the dialog in another way leaves it false.
  options.onYes = [yes, yesSound](Scene& dialog) {
    *yes = true;
    dialog::playSound(yesSound);
    dialog.hide();
  };
  options.onNo = [noSound](Scene& dialog) {
    dialog::playSound(noSound);
    dialog.hide();
  };
  ScenePtr confirm = storyboard().showOverlay(sceneName, {.options = std::move(options)});
  if (confirm && inTask()) confirm->wait(SceneDef::hidden);
  return *yes;
}

dialog::IconOption iconOf(const Json& icon) {
  dialog::IconOption o;
  if (!icon.is_object()) return o;
  if (const auto t = icon.find("texture"); t != icon.end() && t->is_string()) o.texture = t->get<std::string>();
  // A list counts by its first entry, so [64, 48] gives wh 64, just as a plain 64 does. An empty
  // list or a non-number keeps the default.
  if (const auto w = icon.find("wh"); w != icon.end()) {
    if (w->is_number()) o.wh = w->get<double>();
    if (w->is_array() && !w->empty() && (*w)[0].is_number()) o.wh = (*w)[0].get<double>();
  }
  return o;
}

GameOptions tutorialMatch() {
  GameOptions o;
  o.mode = "pve";
  o.isTutor = true;
  return o;
}

Json failureRecord(const ResultRecord& r, Json extra) {
  Json j = {{"isError", r.isError},  {"isFailed", r.isFailed},     {"error", r.error},
            {"errorTitle", r.errorTitle}, {"errorMsg", r.errorMsg}};
  // Fields in extra win: {"error": "E1"} replaces r.error. A null or a list is ignored.
  if (extra.is_object()) j.update(extra);
  return j;
}

}  // namespace morvane
