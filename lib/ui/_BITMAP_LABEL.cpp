/*
 * Builds a bitmap-font label from an option struct or from JSON; the JSON form fills in the same
 * defaults and hands over to the struct form, which styles the label before set() places it.
 */
#include "lib/ui/_BITMAP_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

void BitmapLabel::setColor(const ColorValue& color) { applyColor(*this, color); }

std::shared_ptr<BitmapLabel> BITMAP_LABEL(BitmapLabelOptions o) {
  auto label = std::make_shared<BitmapLabel>(o.text, o.font, o.fontSize);
  label->setAlign(textAlign(o.align));
  if (o.spacing) label->setSpacing(*o.spacing);
  applyColor(*label, o.color);
  SetOptions& s = o.set;
  // An explicit x or y wins over xy, axis by axis: xy (10, 20) with x 5 gives (5, 20).
  if (s.xy) {
    if (!s.x) s.x = s.xy->x;
    if (!s.y) s.y = s.xy->y;
    s.xy.reset();
  }
  // The label already has its text from the constructor.
  s.text.reset();
  defaultParentOf(s);
  return set(label, std::move(s));
}


eng::DisplayPtr BITMAP_LABEL(const Json& d, eng::Group* parent) {
  return BITMAP_LABEL(BitmapLabelOptions{
      .text = textOption(d, "text").value_or(""),
      .font = textOption(d, "font").value_or("droid"),
      .fontSize = numberOption(d, "fontSize").value_or(16),
      .align = textOption(d, "align").value_or("center"),
      .spacing = numberOption(d, "spacing"),
      .color = colorOption(d, "color"),
      .set = restOptions(d, {"align", "text", "font", "fontSize", "color", "spacing"}, parent)});
}

}  // namespace morvane
