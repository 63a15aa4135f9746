/*
 * Places one text object per code point on a fixed grid, each line starting at the same left edge,
 * the first line at y 0 and the others below it. The options in `o_` are the only state kept: each
 * setter writes there and calls layout, which drops the children and builds them again, so
 * references to single characters do not outlast a change.
 */
#include "lib/ui/_SPACING_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

void SpacingLabel::layout() {
  removeAllChildren(this);
  std::vector<std::string> chars;
  for (char32_t cp : eng::utf8::codepoints(o_.text)) chars.push_back(eng::utf8::encode(cp));
  const int n = static_cast<int>(chars.size());
  if (n == 0) return;
  const double s = o_.fontSize;
  const int k = (o_.col > 0 && o_.col < n) ? o_.col : n;
  const double block = s * k + o_.spacing * (k - 1);
  const double x0 = -block / 2 + s / 2;
  const std::string font = fontOf(o_.font);
  for (int i = 0; i < n; ++i) {
    const int column = o_.col > 0 ? i % o_.col : i;
    const int line = o_.col > 0 ? i / o_.col : 0;
    const double x = x0 + column * (s + o_.spacing), y = line * o_.lineSpacing;
    // The shadow goes in before its character so that it lies beneath it.
    if (o_.shadow) {
      auto shade = plainText(chars[i], font, s, 0, eng::TextAlign::Center);
      applyColor(*shade, o_.shadowColor);
      shade->setPosition(x + o_.shadowOffset.x, y + o_.shadowOffset.y);
      insert(shade);
    }
    auto ch = plainText(chars[i], font, s, 0, eng::TextAlign::Center);
    applyColor(*ch, o_.color);
    ch->setPosition(x, y);
    insert(ch);
  }
}

void SpacingLabel::setText(const std::string& text) {
  o_.text = text;
  layout();
}
void SpacingLabel::setColor(const ColorValue& color) {
  o_.color = color;
  layout();
}
void SpacingLabel::setFontSize(std::optional<double> size, std::optional<double> spacing,
                               std::optional<double> lineSpacing) {
  if (size) o_.fontSize = *size;
  if (spacing) o_.spacing = *spacing;
  if (lineSpacing) o_.lineSpacing = *lineSpacing;
  layout();
}

std::shared_ptr<SpacingLabel> SPACING_LABEL(SpacingLabelOptions o) {
  // Taken out before `o` is moved into the label, which needs only the text options.
  SetOptions s = std::move(o.set);
  auto label = std::make_shared<SpacingLabel>(std::move(o));
  label->layout();
  dropSizes(s);
  s.anchor.reset();
  s.text.reset();
  defaultParentOf(s);
  return set(label, std::move(s));
}


eng::DisplayPtr SPACING_LABEL(const Json& d, eng::Group* parent) {
  SpacingLabelOptions o{.text = textOption(d, "text").value_or(""),
                        .font = textOption(d, "font"),
                        .fontSize = numberOption(d, "fontSize").value_or(16),
                        .spacing = numberOption(d, "spacing").value_or(0),
                        .col = int(numberOption(d, "col").value_or(0)),
                        .lineSpacing = numberOption(d, "lineSpacing").value_or(20),
                        .shadow = flagOption(d, "shadow").value_or(false),
                        .set = restOptions(d, {"w", "h", "wh", "width", "height", "shadow", "anchor", "align", "text",
                                               "font", "fontSize", "color", "spacing", "col", "lineSpacing",
                                               "shadowColor", "shadowOffset"},
                                           parent)};
  // Written only when given, so the defaults of the options struct stay otherwise.
  if (auto c = colorOption(d, "color"); c.present()) o.color = c;
  if (auto c = colorOption(d, "shadowColor"); c.present()) o.shadowColor = c;
  if (auto p = pointOption(d, "shadowOffset")) o.shadowOffset = *p;
  return SPACING_LABEL(std::move(o));
}

}  // namespace morvane
