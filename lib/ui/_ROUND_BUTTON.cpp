/*
 * Builds a rounded text button and switches it between its released and pressed looks. The factory
 * fills absent options before makeButton, since building dereferences several of them unchecked. A
 * press hides the background and puts a cover in the child list, and a release takes the cover out
 * again. The base class and the default helpers also serve the glowing kind.
 */
#include "lib/ui/_ROUND_BUTTON.hpp"

#include <cmath>
#include <utility>

#include "lib/_R.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace round_button {

// False for null as well, so an absent icon can be passed straight in.
bool takesTint(const eng::DisplayPtr& object) { return object && !dynamic_cast<eng::Group*>(object.get()); }

void tint(const eng::DisplayPtr& object, const ColorValue& color) {
  if (takesTint(object) && color.present()) object->setFillColor(optionColor(color));
}

void fillDefault(ColorValue& field, ColorValue value) {
  if (!field.present()) field = std::move(value);
}
void fillDefault(Json& field, Json value) {
  if (field.is_null()) field = std::move(value);
}

// Has to run before build, which dereferences text, corner, textOffset, align and font without
// testing them.
void roundDefaults(ButtonOptions& o) {
  fillDefault(o.text, std::string());
  fillDefault(o.corner, 1.0);
  fillDefault(o.textOffset, eng::Point{0, 0});
  fillDefault(o.colorPress, ColorValue("#333"));
  fillDefault(o.align, std::string("center"));
  fillDefault(o.font, getFont());
  fillDefault(o.fontSize, Json(getFontSize("-1")));
}

}  // namespace round_button

namespace {

double sizeOf(const std::optional<double>& a, const std::optional<double>& b, const std::optional<double>& c,
              double fallback) {
  return a ? *a : b ? *b : c ? *c : fallback;
}

}  // namespace

using namespace round_button;

// ---------------------------------------------------------------- shared parts

void RoundButtonBase::buildBackground() {
  // wh fills in for whichever side has no value of its own: width 120 with wh 40 makes a 120 × 40
  // button.
  w_ = sizeOf(opt.width, opt.wh, opt.w, 100);
  h_ = sizeOf(opt.height, opt.wh, opt.h, 30);
  background = std::make_shared<eng::RoundedRect>(w_ - 2, h_ - 2, *opt.corner);
  background->setFillColor(optionColor(opt.bg));
  background->setStroke(optionColor(opt.colorBorder), 1);
  background->setHitTestable(true);  // pressable even where it is transparent
  insert(background);
}

void RoundButtonBase::setText(const std::string& text) { label->setText(text); }

std::shared_ptr<PressCover> RoundButtonBase::cover() const {
  // With no cover in place, position 2 holds another child or nothing, and the cast turns that
  // child into null.
  return std::dynamic_pointer_cast<PressCover>(child(2));
}

void RoundButtonBase::removeCover() {
  if (auto c = cover()) remove(c);
}

void RoundButtonBase::showCover(std::shared_ptr<PressCover> c) {
  // An earlier cover must go first: inserting a second would push it past position 2, where
  // cover() could no longer find it.
  removeCover();
  c->setBlendMode(eng::BlendMode::Add);
  c->setHitTestable(true);
  insert(2, c);
  background->setVisible(false);
}

// ---------------------------------------------------------------- _ROUND_BUTTON

void RoundButton::build() {
  buildBackground();
  label = std::make_shared<eng::Text>(eng::TextStyle{.text = *opt.text,
                                                     .font = *opt.font,
                                                     .size = getFontSize(opt.fontSize),
                                                     .wrapWidth = w_ - 8,
                                                     .align = textAlign(*opt.align)});
  label->setPosition(opt.textOffset->x, opt.textOffset->y);
  label->setColor(optionColor(opt.color));
  insert(label);
  if (opt.icon) {
    icon = opt.icon;
    insert(icon);
    tint(icon, opt.colorIconRelease);
  }
}

void RoundButton::focus() {
  auto c = std::make_shared<PressCover>(w_ - 2, h_ - 2, *opt.corner);
  c->setFillColor(optionColor(opt.bgPress));
  c->setStroke(optionColor(opt.colorBorder), 1);
  showCover(std::move(c));
  label->setColor(optionColor(opt.colorPress));
  tint(icon, opt.colorIconPress);
}

void RoundButton::unfocus() {
  removeCover();
  background->setVisible(true);
  label->setColor(optionColor(opt.color));
  // White steps in when colorIconRelease is absent; tint() would skip the icon then and leave the
  // pressed colour on it.
  if (takesTint(icon)) icon->setFillColor(optionColor(opt.colorIconRelease, kWhite));
}

void RoundButton::setColor(const ColorValue& color) {
  opt.color = color;
  label->setColor(optionColor(color));
  if (takesTint(icon)) {
    // Stored so that the next unfocus repeats this colour instead of the earlier one.
    opt.colorIconRelease = color;
    tint(icon, color);
  }
}

void RoundButton::setSize(double w, double h) {
  // The fields must follow the new size, since the next press builds its cover from w_ and h_. A
  // cover already on show is resized in place.
  opt.width = w_ = w;
  opt.height = h_ = h;
  background->setSize(w - 2, h - 2);
  if (auto c = cover()) c->setSize(w - 2, h - 2);
  label->setWrapWidth(w - 8);
}

std::shared_ptr<RoundButton> ROUND_BUTTON(ButtonOptions o) {
  fillDefault(o.clickDelay, 0.0);
  fillDefault(o.isAutoCancel, true);
  fillDefault(o.isScrollEnabled, false);
  roundDefaults(o);
  fillDefault(o.bg, ColorValue{0, 0, 0, 0});
  fillDefault(o.bgPress, ColorValue{1, 1, 1, 0.5});
  fillDefault(o.color, ColorValue{1, 1, 1, 0.9});
  fillDefault(o.colorBorder, ColorValue{1, 1, 1, 0.3});
  return makeButton<RoundButton>(std::move(o));
}

}  // namespace morvane
