// `_SHADOW_LABEL`: a text over its drop shadow, as one group.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/label_common.hpp"

namespace morvane {

struct ShadowLabelOptions {
  std::string text = "";
  std::optional<double> width = {}, w = {};
  std::string align = "center";
  std::optional<std::string> font = {};
  std::optional<double> fontSize = {};  // a number, used as it is; default the base size + 1
  ColorValue color = {255, 255, 255};
  ColorValue shadowColor = {0, 0, 0, 50};
  eng::Point shadowOffset = {0, 1};
  eng::Point anchor = {0.5, 0.5};
  SetOptions set = {};  // x, y place the group
};

class ShadowLabel : public eng::Group, public HasColor, public HasText {
 public:
  std::shared_ptr<eng::Text> shadow, label;  // children 1 and 2
  void setText(const std::string& text) override;
  void setFontSize(double size);
  void setColor(const ColorValue& color) override;  // the label only
  void setShadowColor(const ColorValue& color);
  void setAnchor(double ax, double ay);
  void setTextWidth(double width);
};

std::shared_ptr<ShadowLabel> SHADOW_LABEL(ShadowLabelOptions options = {});


eng::DisplayPtr SHADOW_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
