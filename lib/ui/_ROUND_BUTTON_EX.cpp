/*
 * Builds the rounded button with a glow image between background and text, and changes the glow's
 * alpha on each frame while awake. Building takes a hold on the glow texture and finalize gives it
 * back. wakeup registers the frame listener that drives pulseStep; sleep, also called by finalize,
 * removes it. When the texture fails to load, the button is built without a glow.
 */
#include "lib/ui/_ROUND_BUTTON_EX.hpp"

#include <cmath>
#include <utility>

#include "lib/_R.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace round_button;

void RoundButtonEx::build() {
  buildBackground();
  auto [texture, count] = R().preloadTexture(kRoundButtonExGlow);
  if (texture) {
    // Set only after a successful load, so that finalize releases nothing that was not obtained.
    holdsGlowTexture_ = true;
    glow = std::make_shared<eng::Image>(texture);
    // The margin grows with the button: 100 × 30 gives a glow of about 109 × 38.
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
    // With an icon 20 wide and a text 60 wide, total is 80: the icon goes to -33 and the text to
    // 10. The extra 3 opens a gap between them.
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
  // A second listener would run the pulse twice per frame.
  if (frameListener_) return;
  // A button dropped without being removed ends its own subscription at the next frame.
  std::weak_ptr<RoundButtonEx> weak = std::static_pointer_cast<RoundButtonEx>(shared_from_this());
  // The callback needs its own id, which is known only once onFrame returns, so both share this
  // cell.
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
  // Clamping comes before the step: 0.803 becomes 0.8, then 0.795. The initial step of 0.1 lasts
  // only until a limit is first passed; from then on it is 0.005 either way.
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
  // The exchange clears the flag, so a repeated finalize cannot release the texture twice.
  if (std::exchange(holdsGlowTexture_, false)) R().releaseTexture(kRoundButtonExGlow);
  BaseButton::finalize();
}

std::shared_ptr<RoundButtonEx> ROUND_BUTTON_EX(ButtonOptions o) {
  roundDefaults(o);
  fillDefault(o.bg, ColorValue{1, 1, 1, 0});
  fillDefault(o.color, ColorValue{255, 255, 255, 220});
  // Falls back to the text colour, so color has to be filled on the line before.
  fillDefault(o.bgPress, o.color);
  fillDefault(o.colorBorder, ColorValue{255, 255, 255, 80});
  fillDefault(o.colorIconPress, ColorValue("#333"));
  fillDefault(o.glow, 0.5);
  return makeButton<RoundButtonEx>(std::move(o));
}

}  // namespace morvane
