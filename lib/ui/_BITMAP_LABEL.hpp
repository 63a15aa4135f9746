// `_BITMAP_LABEL`: a text in a bitmap font.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/bmfont/bmfont.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/label_common.hpp"

namespace morvane {

struct BitmapLabelOptions {
  std::string text = "";
  std::string font = "droid";
  double fontSize = 16;
  std::string align = "center";
  std::optional<double> spacing = {};
  ColorValue color = {};  // a tint
  SetOptions set = {};    // x, y (each falls back to xy, then 0), anchor, id, parent
};

class BitmapLabel : public eng::BitmapText, public HasColor, public HasText {
 public:
  using eng::BitmapText::BitmapText;
  void setText(const std::string& text) override { eng::BitmapText::setText(text); }
  void setColor(const ColorValue& color) override;
};

std::shared_ptr<BitmapLabel> BITMAP_LABEL(BitmapLabelOptions options = {});


eng::DisplayPtr BITMAP_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
