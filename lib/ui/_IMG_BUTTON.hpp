// `_IMG_BUTTON`: an image with a label below it. Pressed, the image grows to 1.2 times its scale and
// may take a tint; released, it shrinks back. The image comes from `texture`, `path` or `sheet`;
// when none loads the button keeps its label and has nothing that takes a touch.
#pragma once

#include <memory>

#include "engine/display/text.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"

namespace morvane {

class ImgButton : public BaseButton {
 public:
  eng::DisplayPtr image;             // null when no image could be made
  std::shared_ptr<eng::Text> label;  // null with `noText`

  void focus() override;
  void unfocus() override;
  void setText(const std::string& text);
  // Records `fontColor` and recolours the label.
  void setFontColor(const ColorValue& color);

  void build();

 private:
  void growTo(double scale);
  eng::TweenHandle grow_;
};

// `_IMG_BUTTON`: the caller's options over the core defaults, then over the kind's defaults.
std::shared_ptr<ImgButton> IMG_BUTTON(ButtonOptions options);

}  // namespace morvane
