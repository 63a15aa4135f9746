/*
 * Builds a switch from a track and a knob and turns touches into state changes. A press takes the
 * touch focus, and its end gives the focus back before the state may flip. Both setOn and the
 * constructor finish in show, which paints the state.
 */
#include "engine/display/switch.hpp"

#include "engine/input/input.hpp"

namespace eng {

Switch::Switch(SwitchOptions options) : on_(options.on), onRelease_(std::move(options.onRelease)) {
  setPosition(options.x, options.y);
  track_ = std::make_shared<RoundedRect>(kWidth, kHeight, kHeight / 2);
  track_->setStroke(Color{0.5, 0.5, 0.52, 1}, 1);
  insert(track_);
  knob_ = std::make_shared<Circle>(kHeight / 2 - 2);
  knob_->setFillColor({1, 1, 1, 1});
  knob_->setStroke(Color{0.45, 0.45, 0.48, 1}, 1);
  insert(knob_);
  addListener("touch", [this](Event& e) { return onTouch(e); });
  show();
}

void Switch::setOn(bool on) {
  on_ = on;
  show();
}

void Switch::show() {
  track_->setFillColor(on_ ? Color{0.22, 0.74, 0.36, 1} : Color{0.78, 0.78, 0.8, 1});
  // The knob's centre moves by half of 44 - 24, so it sits at x = 10 when on and x = -10 when off.
  knob_->setX((on_ ? 1 : -1) * (kWidth - kHeight) / 2);
}

bool Switch::onTouch(Event& e) {
  auto* t = e.as<TouchEvent>();
  if (!t) return false;
  switch (t->phase) {
    case TouchPhase::Began:
      pressed_ = true;
      eng::stage().setTouchFocus(shared_from_this(), t->id);  // the release comes here wherever it is
      return true;
    case TouchPhase::Moved:
      return pressed_;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      const bool was = pressed_;
      pressed_ = false;
      if (eng::stage().touchFocus().get() == this) eng::stage().setTouchFocus(nullptr);
      if (!was) return false;
      if (t->phase == TouchPhase::Ended && contentBounds().contains({t->x, t->y})) {
        // The state changes before the callback, so isOn() already agrees with the value passed.
        setOn(!on_);
        if (onRelease_) onRelease_(on_);
      }
      return true;
    }
  }
  return false;
}

}  // namespace eng
