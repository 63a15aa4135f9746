// `_ROUND_BUTTON_EX`: the rounded button with a glow image that pulses while the button is awake.
// Children, in order: background, glow, text, icon; while pressed a cover sits at position 2.
#pragma once

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/display/image.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"

namespace morvane {

class RoundButtonEx : public RoundButtonBase, public HasColor {
 public:
  std::shared_ptr<eng::Image> glow;  // null when its texture cannot be loaded

  void focus() override;
  void unfocus() override;
  // Recolours the text only: the next release brings back `color`.
  void setColor(const ColorValue& color) override;
  void setSize(double w, double h);
  // The glow pulse: awake, the glow's alpha swings between 0.2 and 0.8 once a frame (unscaled).
  void wakeup();
  void sleep();
  bool isAwake() const { return frameListener_ != 0; }
  double pulseValue() const { return pulse_; }
  void finalize() override;

  void build();

 private:
  void pulseStep();
  eng::ListenerId frameListener_ = 0;
  double pulse_ = 0.5, pulseStep_ = 0.1;
  bool holdsGlowTexture_ = false;
};

// `_ROUND_BUTTON_EX`: the caller's options over the kind's defaults only (no click delay unless
// the caller gives one, so onRelease runs inside the "ended" event). It starts asleep.
std::shared_ptr<RoundButtonEx> ROUND_BUTTON_EX(ButtonOptions options);

// The texture of the glowing button's glow.
inline constexpr const char* kRoundButtonExGlow = "img/ui/_round_button_ex.png";

}  // namespace morvane
