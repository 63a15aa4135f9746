// `_ROUND_BUTTON`: a rounded-rectangle text button with a pressed cover, and the parts that it
// shares with `_ROUND_BUTTON_EX` (which comes with this header). Children, in order: background,
// (glow,) text, icon; while pressed a cover sits at position 2, over the background.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// `_ROUND_BUTTON`: the caller's options over the core defaults, then over the kind's defaults.
std::shared_ptr<RoundButton> ROUND_BUTTON(ButtonOptions options);
// A colour option as an engine colour; `fallback` when absent or no colour.
inline eng::Color optionColor(const ColorValue& value, eng::Color fallback = {1, 1, 1, 1}) {
  return engColorOf(value).value_or(fallback);
}

// What both rounded kinds build with.
namespace round_button {
inline constexpr eng::Color kWhite{1, 1, 1, 1};
// A tint only for what shows one: groups draw no fill of their own.
bool takesTint(const eng::DisplayPtr& object);
void tint(const eng::DisplayPtr& object, const ColorValue& color);
template <class T, class V>
void fillDefault(std::optional<T>& field, V&& value) {
  if (!field) field = std::forward<V>(value);
}
void fillDefault(ColorValue& field, ColorValue value);
void fillDefault(Json& field, Json value);
// The defaults both rounded kinds share.
void roundDefaults(ButtonOptions& o);
}  // namespace round_button

}  // namespace morvane

#include "lib/ui/_ROUND_BUTTON_EX.hpp"
