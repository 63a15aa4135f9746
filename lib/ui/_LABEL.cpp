/*
 * Builds a plain label in one pass: text, font, size, wrap width and alignment go into the text
 * style at construction, and the remaining options follow through set. The data form only
 * translates Json into LabelOptions.
 */
#include "lib/ui/_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

void Label::setFontSize(const Json& size) { eng::Text::setFontSize(sizeOf(size)); }
void Label::setColor(const ColorValue& color) { applyColor(*this, color); }

std::shared_ptr<Label> LABEL(LabelOptions o) {
  // `width` wins over `w`; 0 stands for no wrapping.
  const double wrap = o.width ? *o.width : o.w.value_or(0);
  auto label = std::make_shared<Label>(eng::TextStyle{
      .text = o.text, .font = fontOf(o.font), .size = sizeOf(o.fontSize), .wrapWidth = wrap, .align = textAlign(o.align)});
  applyColor(*label, o.color);
  // Sizes and text are taken out before set, as the style above has already used them.
  dropSizes(o.set);
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(label, std::move(o.set));
}

eng::DisplayPtr LABEL(const Json& d, eng::Group* parent) {
  return LABEL(LabelOptions{
      .text = textOption(d, "text").value_or(""),
      .width = numberOption(d, "width"),
      .w = numberOption(d, "w"),
      .align = textOption(d, "align").value_or("center"),
      .font = textOption(d, "font"),
      .fontSize = fontSizeOption(d, "+1"),
      .color = colorOption(d, "color"),
      .set = restOptions(d, {"w", "h", "wh", "width", "height", "align", "text", "font", "fontSize", "color"}, parent)});
}

}  // namespace morvane
