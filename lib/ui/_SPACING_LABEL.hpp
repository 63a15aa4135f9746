// `_SPACING_LABEL`: one text per character on a fixed advance, in lines of `col` characters.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/label_common.hpp"

namespace morvane {

struct SpacingLabelOptions {
  std::string text = "";
  std::optional<std::string> font = {};
  double fontSize = 16;
  ColorValue color = {255, 255, 255};
  double spacing = 0;      // gap between characters
  int col = 0;             // characters per line; 0 is one line
  double lineSpacing = 20;
  bool shadow = false;
  ColorValue shadowColor = {0, 0, 0};
  eng::Point shadowOffset = {0, 1};
  SetOptions set = {};
};

class SpacingLabel : public eng::Group, public HasColor, public HasText {
 public:
  explicit SpacingLabel(SpacingLabelOptions o) : o_(std::move(o)) {}
  void setText(const std::string& text) override;
  void setColor(const ColorValue& color) override;
  void setFontSize(std::optional<double> size, std::optional<double> spacing = {},
                   std::optional<double> lineSpacing = {});
  void layout();  // lays the text out anew

 private:
  SpacingLabelOptions o_;
};

std::shared_ptr<SpacingLabel> SPACING_LABEL(SpacingLabelOptions options = {});


eng::DisplayPtr SPACING_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
