#include "lib/ui/_ROUND_BUTTON.hpp"

#include <cmath>
#include <utility>

#include "lib/_R.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr eng::Color kWhite{1, 1, 1, 1};

double sizeOf(const std::optional<double>& a, const std::optional<double>& b, const std::optional<double>& c,
              double fallback) {
  return a ? *a : b ? *b : c ? *c : fallback;
}

// A tint only for what shows one: groups draw no fill of their own.
bool takesTint(const eng::DisplayPtr& object) { return object && !dynamic_cast<eng::Group*>(object.get()); }

void tint(const eng::DisplayPtr& object, const ColorValue& color) {
  if (takesTint(object) && color.present()) object->setFillColor(optionColor(color));
}

template <class T, class V>
void fillDefault(std::optional<T>& field, V&& value) {
  if (!field) field = std::forward<V>(value);
}
void fillDefault(ColorValue& field, ColorValue value) {
  if (!field.present()) field = std::move(value);
}
void fillDefault(Json& field, Json value) {
  if (field.is_null()) field = std::move(value);
}

// The defaults both rounded kinds share.
void roundDefaults(ButtonOptions& o) {
  fillDefault(o.text, std::string());
  fillDefault(o.corner, 1.0);
  fillDefault(o.textOffset, eng::Point{0, 0});
  fillDefault(o.colorPress, ColorValue("#333"));
  fillDefault(o.align, std::string("center"));
  fillDefault(o.font, getFont());
  fillDefault(o.fontSize, Json(getFontSize("-1")));
}

}  // namespace

// ---------------------------------------------------------------- shared parts

void RoundButtonBase::buildBackground() {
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
  return std::dynamic_pointer_cast<PressCover>(child(2));
}

void RoundButtonBase::removeCover() {
  if (auto c = cover()) remove(c);
}

void RoundButtonBase::showCover(std::shared_ptr<PressCover> c) {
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
  if (takesTint(icon)) icon->setFillColor(optionColor(opt.colorIconRelease, kWhite));
}

void RoundButton::setColor(const ColorValue& color) {
  opt.color = color;
  label->setColor(optionColor(color));
  if (takesTint(icon)) {
    opt.colorIconRelease = color;
    tint(icon, color);
  }
}

void RoundButton::setSize(double w, double h) {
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

// ---------------------------------------------------------------- _ROUND_BUTTON_EX

void RoundButtonEx::build() {
  buildBackground();
  auto [texture, count] = R().preloadTexture(kRoundButtonExGlow);
  if (texture) {
    holdsGlowTexture_ = true;
    glow = std::make_shared<eng::Image>(texture);
    glow->setSize(w_ + 10 * w_ / 110, h_ + 8 * h_ / 30);
    glow->setAlpha(*opt.glow);
    glow->setBlendMode(eng::BlendMode::Add);
    insert(glow);
  } else {
    ps("[_ROUND_BUTTON_EX] no glow: cannot load " + std::string(kRoundButtonExGlow));
  }
  pulse_ = *opt.glow;
  const double size = opt.fontSize.is_number() ? opt.fontSize.get<double>() : getFontSize(opt.fontSize);
  label = std::make_shared<eng::Text>(eng::TextStyle{
      .text = *opt.text, .font = *opt.font, .size = size, .wrapWidth = 0, .align = textAlign(*opt.align)});
  label->setPosition(0, opt.textOffset->y);
  label->setColor(optionColor(opt.color));
  insert(label);
  if (opt.icon) {
    icon = opt.icon;
    insert(icon);
    // icon and text as one centred row
    const double iw = icon->width() * std::abs(icon->xScale());
    const double tw = label->width();
    const double total = iw + tw;
    icon->setX(-total / 2 + iw / 2 - 3);
    label->setX(-total / 2 + iw + tw / 2);
    tint(icon, opt.colorIconRelease);
  }
}

void RoundButtonEx::focus() {
  auto c = std::make_shared<PressCover>(w_, h_, *opt.corner + 1);
  c->setFillColor(optionColor(opt.bgPress));
  c->setAlpha(0.6);
  showCover(std::move(c));
  label->setColor(optionColor(opt.colorPress));
  tint(icon, opt.colorIconPress);
}

void RoundButtonEx::unfocus() {
  removeCover();
  background->setVisible(true);
  label->setColor(optionColor(opt.color));
  if (opt.colorIconPress.present() && takesTint(icon)) icon->setFillColor(kWhite);
}

void RoundButtonEx::setColor(const ColorValue& color) { label->setColor(optionColor(color)); }

void RoundButtonEx::setSize(double w, double h) {
  opt.width = w_ = w;
  opt.height = h_ = h;
  background->setSize(w - 2, h - 2);
  if (glow) glow->setSize(w + 10, h + 10);
  label->setWrapWidth(w - 8);
}

void RoundButtonEx::wakeup() {
  if (frameListener_) return;
  // A button dropped without being removed ends its own subscription at the next frame.
  std::weak_ptr<RoundButtonEx> weak = std::static_pointer_cast<RoundButtonEx>(shared_from_this());
  auto id = std::make_shared<eng::ListenerId>(0);
  *id = eng::engine().onFrame([weak, id](const eng::FrameEvent&) {
    if (auto self = weak.lock()) self->pulseStep();
    else eng::engine().removeFrame(*id);
  });
  frameListener_ = *id;
}

void RoundButtonEx::sleep() {
  if (!frameListener_) return;
  eng::engine().removeFrame(frameListener_);
  frameListener_ = 0;
}

void RoundButtonEx::pulseStep() {
  if (pulse_ > 0.8) {
    pulse_ = 0.8;
    pulseStep_ = -0.005;
  } else if (pulse_ < 0.2) {
    pulse_ = 0.2;
    pulseStep_ = 0.005;
  }
  pulse_ += pulseStep_;
  if (glow) glow->setAlpha(pulse_);
}

void RoundButtonEx::finalize() {
  sleep();
  if (std::exchange(holdsGlowTexture_, false)) R().releaseTexture(kRoundButtonExGlow);
  BaseButton::finalize();
}

std::shared_ptr<RoundButtonEx> ROUND_BUTTON_EX(ButtonOptions o) {
  roundDefaults(o);
  fillDefault(o.bg, ColorValue{1, 1, 1, 0});
  fillDefault(o.color, ColorValue{255, 255, 255, 220});
  fillDefault(o.bgPress, o.color);
  fillDefault(o.colorBorder, ColorValue{255, 255, 255, 80});
  fillDefault(o.colorIconPress, ColorValue("#333"));
  fillDefault(o.glow, 0.5);
  return makeButton<RoundButtonEx>(std::move(o));
}

}  // namespace morvane
