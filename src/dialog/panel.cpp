/*
 * Free functions that build the surfaces, labels, pictures and buttons of a dialog, merge option
 * records, and declare or play sounds. Both surfaces consume touch and tap events, so nothing
 * beneath them reacts, and the caller's callback hears taps alone. The backdrop, the band and the
 * text line come back without a parent, so the caller has to insert and place them. No state is
 * kept here, and both sound functions do nothing while the audio service is absent.
 */
#include "src/dialog/panel.hpp"

#include "src/dialog/dialogs.hpp"

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/audioEx.hpp"
#include "lib/display.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::dialog {

namespace {

bool swallow(eng::Event&) { return true; }

}  // namespace

std::shared_ptr<eng::Rect> backdrop(std::function<void()> onTap) {
  // The 4 extra units reach 2 past each edge when the rectangle is centred, so no strip of the
  // screen shows at the border.
  auto bg = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, eng::device().actualContentHeight() + 4);
  bg->setId("bg");
  // The fill is opaque; the dimming comes from the alpha that a caller sets on the whole object
  // and animates.
  bg->setFillColor({0, 0, 0, 1});
  bg->addListener("touch", swallow);
  bg->addListener("tap", [onTap = std::move(onTap)](eng::Event&) {
    if (onTap) onTap();
    return true;
  });
  return bg;
}

std::shared_ptr<eng::Rect> band(double height, const std::string& bg, const std::string& dir,
                                std::function<void()> onTap) {
  auto r = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, height);
  r->setId("panel");
  fillGradient(*r, bg, dir);
  r->addListener("touch", swallow);
  r->addListener("tap", [onTap = std::move(onTap)](eng::Event&) {
    if (onTap) onTap();
    return true;
  });
  return r;
}

std::shared_ptr<eng::Text> line(const std::string& text, double size, eng::Color color) {
  return LABEL({.text = text, .fontSize = size, .color = ColorValue{color.r, color.g, color.b, color.a},
                .set = {.parent = nullptr}});
}

std::shared_ptr<eng::DisplayObject> picture(const std::string& texture, double w, double h) {
  eng::DisplayPtr img = IMG(ImgOptions{.image = {.path = texture}, .set = {.width = w, .height = h}});
  if (img) return img;
  // A picture that cannot be read still takes its place.
  auto placeholder = std::make_shared<eng::Image>(texture, eng::io::root(eng::io::Dir::Resources), eng::Size{w, h});
  placeholder->setSize(w, h);
  return placeholder;
}

std::shared_ptr<eng::Group> button(const std::string& id, const std::string& text, std::function<void()> onTap) {
  return ROUND_BUTTON({.onRelease = [onTap = std::move(onTap)](eng::TouchEvent&) {
                         if (onTap) onTap();
                       },
                       .width = 90,
                       .height = 30,
                       .text = text,
                       .fontSize = 15.0,
                       .bg = ColorValue{1, 1, 1, 0.2},
                       .set = {.id = id}});
}

void fitWidth(eng::DisplayObject& object, double maxWidth) {
  const double w = object.width();
  if (w > maxWidth && w > 0) object.setScale(maxWidth / w, maxWidth / w);
}

void playSound(const std::string& name) {
  if (!globals().peek("_AUDIO")) return;
  AUDIO().play("sound", name);
}

// Merges objects key by key at any depth and replaces everything else whole: {a: {x: 1, y: 2}, b:
// [1, 2]} with {a: {y: 5}, b: [3]} over it gives {a: {x: 1, y: 5}, b: [3]}. A given null also
// replaces the default.
Json mergeOptions(Json defaults, const Json& given) {
  if (!given.is_object()) return defaults;
  for (auto it = given.begin(); it != given.end(); ++it) {
    // A key the defaults lack is created here as null, so it takes the given value as it is.
    Json& slot = defaults[it.key()];
    if (slot.is_object() && it->is_object()) slot = mergeOptions(slot, *it);
    else slot = *it;
  }
  return defaults;
}

void declareSound(const std::string& name) {
  if (AudioService* audio = findAUDIO()) audio->setPath("sound", name, "audio/" + name + ".mp3");
}

bool backKey(bool isBackExit, const std::function<void()>& press) {
  if (isBackExit) {
    eng::engine().requestExit();
    return true;
  }
  if (press) press();
  return true;
}

}  // namespace morvane::dialog
