/*
 * Keeps two texts in one group in step: text, size, anchor and wrap width go to both, while each
 * has its own colour. The typed factory builds the pair and passes the options it has not used on
 * to `set`. The data factory turns a record into typed options and ends in the typed factory.
 */
#include "lib/ui/_SHADOW_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

void ShadowLabel::setText(const std::string& text) {
  shadow->setText(text);
  label->setText(text);
}
void ShadowLabel::setFontSize(double size) {
  shadow->setFontSize(size);
  label->setFontSize(size);
}
void ShadowLabel::setColor(const ColorValue& color) { applyColor(*label, color); }
void ShadowLabel::setShadowColor(const ColorValue& color) { applyColor(*shadow, color); }
void ShadowLabel::setAnchor(double ax, double ay) {
  shadow->setAnchor(ax, ay);
  label->setAnchor(ax, ay);
}
void ShadowLabel::setTextWidth(double width) {
  shadow->setWrapWidth(width);
  label->setWrapWidth(width);
}

std::shared_ptr<ShadowLabel> SHADOW_LABEL(ShadowLabelOptions o) {
  auto group = std::make_shared<ShadowLabel>();
  const double size = o.fontSize ? *o.fontSize : getFontSize() + 1;
  // `width` wins over `w`; with neither, the wrap width is 0.
  const double wrap = o.width ? *o.width : o.w.value_or(0);
  // The shadow goes in first, so the label, the later child, is drawn over it.
  for (auto* part : {&group->shadow, &group->label}) {
    *part = plainText(o.text, fontOf(o.font), size, wrap, textAlign(o.align));
    (*part)->setAnchor(o.anchor.x, o.anchor.y);
    group->insert(*part);
  }
  // Only the shadow is moved, so the group's position stays that of the label's anchor point.
  group->shadow->setPosition(o.shadowOffset.x, o.shadowOffset.y);
  applyColor(*group->shadow, o.shadowColor);
  applyColor(*group->label, o.color);
  // The two texts already carry size, anchor and text, so these leave the options before `set`
  // works on the group.
  dropSizes(o.set);
  o.set.anchor.reset();
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(group, std::move(o.set));
}


eng::DisplayPtr SHADOW_LABEL(const Json& d, eng::Group* parent) {
  ShadowLabelOptions o{.text = textOption(d, "text").value_or(""),
                       .width = numberOption(d, "width"),
                       .w = numberOption(d, "w"),
                       .align = textOption(d, "align").value_or("center"),
                       .font = textOption(d, "font"),
                       .fontSize = numberOption(d, "fontSize"),
                       .set = restOptions(d, {"w", "h", "wh", "width", "height", "shadowOffset", "shadowColor", "anchor",
                                              "align", "text", "font", "fontSize", "color"},
                                          parent)};
  // Assigned only when the record holds them, so the defaults of ShadowLabelOptions survive absent
  // keys.
  if (auto c = colorOption(d, "color"); c.present()) o.color = c;
  if (auto c = colorOption(d, "shadowColor"); c.present()) o.shadowColor = c;
  if (auto p = pointOption(d, "shadowOffset")) o.shadowOffset = *p;
  if (auto p = pointOption(d, "anchor")) o.anchor = *p;
  return SHADOW_LABEL(std::move(o));
}

}  // namespace morvane
