/*
 * Builds and animates a horizontal band with a picture, title, message and buttons over a darkened
 * backdrop, and reads its settings from loose JSON. `buildBand` leaves the parts in their hidden
 * starting positions and returns them in a `BandParts`, which the caller passes on to
 * `bandButton`, `enterBand` and `exitBand` in that order. The two animation steps wait between
 * their transitions, so they have to run inside a task. The icon and `take` helpers lay JSON
 * values over defaults and leave a default standing when a value is missing or of the wrong type.
 */
#include "src/dialog/band_dialog.hpp"

#include "engine/display/text.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane::dialog {

namespace {

constexpr double kTitleY = -30, kMsgY = 2, kButtonY = 40;

}  // namespace

// Uses the shared `_UTIL` when it exists and a temporary `Util` otherwise. For a picture resting
// at -81 the target is -91, which the settling brings back to -81.
void bounceIcon(const eng::DisplayPtr& icon, double restY) {
  // bounceUp rises to its target and settles 10 below it.
  if (globals().peek("_UTIL")) return UTIL().bounceUp(icon, restY - 10);
  Util local;
  local.bounceUp(icon, restY - 10);
}

BandParts buildBand(Scene& scene, const BandLook& look, std::function<void()> onBackdrop) {
  const double screenW = W();
  BandParts parts;
  parts.bg = backdrop(std::move(onBackdrop));
  parts.bg->setAlpha(look.backdropFrom);
  // The backdrop goes in before the band, so the band and its buttons lie above it.
  scene.insert(parts.bg);

  auto dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  dialog->insert(band(kBandHeight, look.bg, look.bgDir));
  // The picture starts lowered onto the band, transparent, and bounces up to stand on it.
  parts.iconY = -kBandHeight / 2 - look.iconHeight / 2;
  if (look.icon) {
    look.icon->setId("icon");
    look.icon->setPosition(0, parts.iconY + 20);
    look.icon->setAlpha(0);
    dialog->insert(look.icon);
  }
  parts.icon = look.icon;

  parts.title = line(look.title, 18, {1, 1, 0.8, 1});
  parts.title->setId("title");
  parts.title->setY(kTitleY);
  fitWidth(*parts.title, screenW - 20);
  parts.title->setX(screenW);  // slides in from one screen width to the right
  dialog->insert(parts.title);

  parts.msg = line(look.msg, 14);
  parts.msg->setId("msg");
  parts.msg->setY(kMsgY);
  fitWidth(*parts.msg, screenW - 20);
  parts.msg->setAlpha(0);
  dialog->insert(parts.msg);

  // Below the bottom of the screen until the entry raises it.
  dialog->setPosition(0, H() / 2 + kBandHeight);
  dialog->setAlpha(look.bandFrom);
  scene.insert(dialog);
  parts.dialog = dialog;
  return parts;
}

std::shared_ptr<RoundButton> keptButton(eng::Group* parent, const std::string& id, const std::string& text, double x,
                                        double y, std::function<void()> onTap, ColorValue bg) {
  // The wrapper accepts an empty `onTap`, so a button without an action can still be pressed.
  // `isAutoCancel` false is what keeps the pressed look.
  return ROUND_BUTTON({.onRelease = [onTap = std::move(onTap)](eng::TouchEvent&) {
                         if (onTap) onTap();
                       },
                       .isAutoCancel = false,
                       .width = 90,
                       .height = 30,
                       .text = text,
                       .fontSize = 15.0,
                       .bg = std::move(bg),
                       .set = {.x = x, .y = y, .id = id, .parent = parent}});
}

std::shared_ptr<RoundButton> bandButton(BandParts& parts, const std::string& id, const std::string& text, double x,
                                        std::function<void()> onTap) {
  return keptButton(parts.dialog.get(), id, text, x, kButtonY, std::move(onTap));
}

// The title and message start 200 ms in, so they end at 500 ms together with the backdrop, just as
// this function returns.
void enterBand(Scene& scene, BandParts& parts, double backdropTo) {
  scene.transition(parts.bg, {.alpha = backdropTo, .time = 500});
  scene.transition(parts.dialog, {.y = -20, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
  WAIT(200);
  scene.transition(parts.title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
  scene.transition(parts.msg, {.alpha = 1, .time = 300});
  bounceIcon(parts.icon, parts.iconY);
  WAIT(300);
}

// The callback runs after 300 ms, when the band is gone but the backdrop is still fading; the last
// 200 ms let that fade finish.
void exitBand(Scene& scene, BandParts& parts, const DialogCallback& onComplete) {
  scene.transition(parts.dialog, {.y = -H() / 2 - kBandHeight, .alpha = 0.2, .time = 300});
  scene.transition(parts.bg, {.alpha = 0, .time = 500});
  WAIT(300);
  if (onComplete) onComplete(scene);
  else scene.board().hideTopSceneHighlight();
  WAIT(200);
}

// A given texture wins over a given path, and the fallback picture is used only if both are
// absent. The size is resolved on its own: a `wh` of 48 alone shows the default picture at 48.
IconSpec resolveIcon(const IconOption& given, const IconOption& fallback) {
  IconSpec spec;
  if (given.texture) spec.texture = *given.texture;
  else if (given.path) spec.texture = *given.path;
  else spec.texture = fallback.texture.value_or(fallback.path.value_or(""));
  spec.wh = given.wh.value_or(fallback.wh.value_or(32));
  return spec;
}

void mergeIcon(IconOption& icon, const Json& data) {
  if (data.is_string()) {
    // A plain text replaces the whole option, so an earlier size or path is dropped; an object
    // changes only the keys it holds.
    icon = IconOption{.texture = data.get<std::string>()};
    return;
  }
  if (!data.is_object()) return;
  if (data.contains("texture") && data["texture"].is_string()) icon.texture = data["texture"].get<std::string>();
  if (data.contains("path") && data["path"].is_string()) icon.path = data["path"].get<std::string>();
  if (data.contains("wh") && data["wh"].is_number()) icon.wh = data["wh"].get<double>();
}

Json iconJson(const IconSpec& icon, const IconOption& given) {
  // Follows the order of `resolveIcon`: the picture came from the path only if no texture was
  // given.
  if (!given.texture && given.path) return Json{{"path", icon.texture}, {"wh", icon.wh}};
  return Json{{"texture", icon.texture}, {"wh", icon.wh}};
}

// `into` keeps its value unless the key holds a string, so callers can fill in their defaults
// first.
void takeText(const Json& data, const char* key, std::string& into) {
  if (data.is_object() && data.contains(key) && data[key].is_string()) into = data[key].get<std::string>();
}

void takeText(const Json& data, const char* key, std::optional<std::string>& into) {
  if (data.is_object() && data.contains(key) && data[key].is_string()) into = data[key].get<std::string>();
}

void takeBool(const Json& data, const char* key, bool& into) {
  if (data.is_object() && data.contains(key) && data[key].is_boolean()) into = data[key].get<bool>();
}

void takeNumber(const Json& data, const char* key, double& into) {
  if (!data.is_object() || !data.contains(key)) return;
  // Takes whatever `toNumber` can read, where the other helpers test the JSON type itself.
  if (auto n = toNumber(data[key])) into = *n;
}

}  // namespace morvane::dialog
