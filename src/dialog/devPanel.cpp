/*
 * Builds a dimming backdrop with a gradient card, fills the card with texts and buttons, and moves
 * both in and out with the scene's events. The panel from buildDevPanel has to be stored in
 * DevPanelScene::panel before the scene enters, because the handlers of installDevPanel read it
 * from there when they fire. Both motions wait inside the handler, so the caller's wait time, not
 * the length of the animations, decides when an entry or exit ends.
 */
#include "src/dialog/devPanel.hpp"

#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"

namespace morvane::dialog {

namespace {

constexpr double kDim = 0.7, kDimMs = 500, kCardMs = 300;

}  // namespace

DevPanel buildDevPanel(Scene& scene, double w, double h, const std::string& bg, const std::string& dir,
                       std::function<void(Scene&)> onBackdrop) {
  DevPanel p;
  p.width = w;
  p.height = h;
  p.bg = backdrop(whileShown(scene, std::move(onBackdrop)));
  p.bg->setId("bg");
  p.bg->setAlpha(0);
  scene.insert(p.bg);
  p.card = std::make_shared<eng::Group>();
  p.card->setId("dialog");
  p.plate = std::make_shared<eng::RoundedRect>(w, h, 8);
  p.plate->setId("plate");
  fillGradient(*p.plate, bg, dir);
  p.plate->setStroke({1, 1, 1, 0.5}, 1);
  // The card consumes touches and taps; otherwise a tap beside a button would reach the backdrop
  // behind it and run `onBackdrop`.
  p.plate->addListener("touch", [](eng::Event&) { return true; });
  p.plate->addListener("tap", [](eng::Event&) { return true; });
  p.card->insert(p.plate);
  p.card->setAlpha(0);
  p.card->setY(H());
  scene.insert(p.card);
  return p;
}

void enterDevPanel(Scene& scene, DevPanel& panel, double entryMs, double y) {
  // Set again on each entry, since an exit leaves the card above the screen at -H().
  panel.card->setY(H());
  panel.card->setAlpha(0);
  scene.transition(panel.bg, {.alpha = kDim, .time = kDimMs});
  scene.transition(panel.card, {.y = y, .alpha = 1, .time = kCardMs, .easing = eng::easing::outQuad});
  // With the default 300 ms the entry ends when the card has arrived, while the backdrop goes on
  // dimming for another 200 ms.
  WAIT(entryMs);
}

void exitDevPanel(Scene& scene, DevPanel& panel, double exitMs) {
  scene.transition(panel.card, {.y = -H(), .alpha = 0, .time = kCardMs, .easing = eng::easing::inQuad});
  scene.transition(panel.bg, {.alpha = 0, .time = kDimMs});
  // A wait under 500 ms ends the exit before the backdrop has fully cleared.
  WAIT(exitMs);
}

std::shared_ptr<eng::Text> devText(DevPanel& panel, const std::string& id, const std::string& text, double size,
                                   double x, double y, double width) {
  // Made without a parent, then anchored and placed, and only then put on the card.
  auto label = LABEL({.text = text, .width = width, .align = "left", .fontSize = size, .color = "#ffffff",
                      .set = {.parent = nullptr}});
  label->setId(id);
  label->setAnchor(0, 0);
  label->setPosition(x, y);
  panel.card->insert(label);
  return label;
}

std::shared_ptr<eng::Group> devButton(Scene& scene, DevPanel& panel, const std::string& id, const std::string& text,
                                      double x, double y, std::function<void(Scene&)> onTap, double width) {
  auto run = whileShown(scene, std::move(onTap));
  auto b = ROUND_BUTTON({.onRelease = [run](eng::TouchEvent&) { run(); },
                         .width = width,
                         .height = 26,
                         .text = text,
                         .fontSize = 12.0,
                         .bg = ColorValue{1, 1, 1, 0.2},
                         .set = {.id = id}});
  b->setPosition(x, y);
  panel.card->insert(b);
  return b;
}

// Values that are missing or not strings leave the given ones untouched; a null `bgDir` means the
// caller has no direction to replace.
void mergeLook(const Json& data, std::string& bg, std::string* bgDir) {
  if (!data.is_object()) return;
  if (const auto it = data.find("bg"); it != data.end() && it->is_string()) bg = it->get<std::string>();
  if (const auto it = data.find("bgDir"); bgDir && it != data.end() && it->is_string()) *bgDir = it->get<std::string>();
}

void installDevPanel(Scene& scene, DevPanelMotion motion, std::function<void(Scene&)> backPress) {
  // The cast is unchecked, so a plain Scene here would be undefined behaviour.
  scene.on("onEnter", [motion](Scene& base) {
    auto& s = static_cast<DevPanelScene&>(base);
    if (motion.onEntering) motion.onEntering(s);
    // Has to come before enterDevPanel, whose fade to 70 % starts from the opacity set here.
    if (motion.startDim) s.panel.bg->setAlpha(*motion.startDim);
    enterDevPanel(s, s.panel, motion.entryMs, motion.y);
    if (motion.onEntered) motion.onEntered(s);
  });
  scene.on("onExit", [exitMs = motion.exitMs](Scene& base) {
    auto& s = static_cast<DevPanelScene&>(base);
    exitDevPanel(s, s.panel, exitMs);
  });
  scene.on("onAndroidBack", [press = std::move(backPress)](Scene& s) {
    // During the entry and the exit the key is swallowed without running `press`.
    if (s.lifecycle == SceneDef::shown) press(s);
    return true;
  });
}

}  // namespace morvane::dialog
