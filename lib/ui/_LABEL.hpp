// `_LABEL`: the plain label, one text object. Its variants come with this header, each from its own
// module: `_SHADOW_LABEL`, the effect labels `_GLOW_LABEL` and `_OUTLINE_LABEL`, `_SPACING_LABEL`,
// `_BITMAP_LABEL` and `_MONEY_LABEL`.
//
// Font sizes given as Json are a number (used as it is) or a text relative to the base size ("+4").
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/label_common.hpp"

namespace morvane {

struct LabelOptions {
  std::string text = "";
  std::optional<double> width = {}, w = {};  // wrap width; without it one line
  std::string align = "center";
  std::optional<std::string> font = {};  // the normal family
  Json fontSize = "+1";
  ColorValue color = {};  // the engine's default text colour
  SetOptions set = {};    // x, y, anchor, id, parent and the rest; sizes have no effect
};

class Label : public eng::Text, public HasColor, public HasText {
 public:
  explicit Label(eng::TextStyle style) : eng::Text(std::move(style)) {}
  void setText(const std::string& text) override { eng::Text::setText(text); }
  void setFontSize(const Json& size);
  void setColor(const ColorValue& color) override;
  void setTextWidth(double width) { setWrapWidth(width); }
};

std::shared_ptr<Label> LABEL(LabelOptions options = {});

eng::DisplayPtr LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane

#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_MONEY_LABEL.hpp"
#include "lib/ui/_OUTLINE_LABEL.hpp"
#include "lib/ui/_SHADOW_LABEL.hpp"
#include "lib/ui/_SPACING_LABEL.hpp"
