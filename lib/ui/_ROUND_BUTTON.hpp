// The rounded-rectangle buttons: `_ROUND_BUTTON` (a text button with a pressed cover) and
// `_ROUND_BUTTON_EX` (the same with a glow image that pulses while the button is awake). Children, in order: background, (glow,) text, icon; while pressed a cover sits
// at position 2, over the background.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

// The pressed cover; only covers are of this type, so the cover is found again by its place and type.
class PressCover : public eng::RoundedRect {
 public:
  using eng::RoundedRect::RoundedRect;
};

// What both rounded kinds share: the size, the background, the text and the icon.
class RoundButtonBase : public BaseButton {
 public:
  std::shared_ptr<eng::RoundedRect> background;
  std::shared_ptr<eng::Text> label;  // the text child
  eng::DisplayPtr icon;

  double buttonWidth() const { return w_; }
  double buttonHeight() const { return h_; }
  std::string getText() const { return label->text(); }
  void setText(const std::string& text);
  // The cover while it is shown (at position 2), else null.
  std::shared_ptr<PressCover> cover() const;

 protected:
  // Size from the options (width, else wh, else w; 100 × 30 by default) and the background.
  void buildBackground();
  void removeCover();
  void showCover(std::shared_ptr<PressCover> cover);
  double w_ = 100, h_ = 30;
};

class RoundButton : public RoundButtonBase, public HasColor {
 public:
  void focus() override;
  void unfocus() override;
  // Records the colour and recolours the text; an icon that takes a tint is tinted and the colour
  // becomes its colour after a release.
  void setColor(const ColorValue& color) override;
  void setSize(double w, double h);

  void build();
};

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

// `_ROUND_BUTTON`: the caller's options over the core defaults, then over the kind's defaults.
std::shared_ptr<RoundButton> ROUND_BUTTON(ButtonOptions options);
// `_ROUND_BUTTON_EX`: the caller's options over the kind's defaults only (no click delay unless
// the caller gives one, so onRelease runs inside the "ended" event). It starts asleep.
std::shared_ptr<RoundButtonEx> ROUND_BUTTON_EX(ButtonOptions options);

// The texture of the glowing button's glow.
inline constexpr const char* kRoundButtonExGlow = "img/ui/_round_button_ex.png";

// A colour option as an engine colour; `fallback` when absent or no colour.
inline eng::Color optionColor(const ColorValue& value, eng::Color fallback = {1, 1, 1, 1}) {
  return engColorOf(value).value_or(fallback);
}

}  // namespace morvane
