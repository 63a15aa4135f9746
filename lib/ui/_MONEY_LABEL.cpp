/*
 * Lays out a smaller currency text left of an amount and centres the pair on the group's origin.
 * The JSON form only translates options and calls the typed form, which measures both texts,
 * places them and applies the remaining settings to the group.
 */
#include "lib/ui/_MONEY_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

std::shared_ptr<MoneyLabel> MONEY_LABEL(MoneyLabelOptions o) {
  auto group = std::make_shared<MoneyLabel>();
  const double size = sizeOf(o.fontSize);
  const double wrap = o.width ? *o.width : o.w.value_or(0);
  const std::string font = fontOf(o.font);
  group->prefix = plainText(o.currency, font, size - 3, wrap, textAlign(o.align));
  group->amount = plainText(o.text, font, size, wrap, textAlign(o.align));
  applyColor(*group->prefix, o.color);
  applyColor(*group->amount, o.color);
  const double pw = group->prefix->width(), aw = group->amount->width();
  const double total = pw + aw + 3;
  // The texts are measured first, as each position depends on both widths. With pw 20 and aw 60,
  // total is 83: the amount sits at x 11.5 and the prefix at -31.5, which leaves 3 between them
  // when both are centre-anchored.
  group->amount->setPosition((total - aw) / 2, 0);
  group->prefix->setPosition((pw - total) / 2, (group->amount->height() - group->prefix->height()) / 4);
  group->insert(group->prefix);
  group->insert(group->amount);
  dropSizes(o.set);
  o.set.anchor.reset();
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(group, std::move(o.set));
}


eng::DisplayPtr MONEY_LABEL(const Json& d, eng::Group* parent) {
  return MONEY_LABEL(MoneyLabelOptions{
      .currency = textOption(d, "currency").value_or("NT"),
      .text = textOption(d, "text").value_or(""),
      .fontSize = fontSizeOption(d, "+5"),
      .font = textOption(d, "font"),
      .width = numberOption(d, "width"),
      .w = numberOption(d, "w"),
      .align = textOption(d, "align").value_or("center"),
      .color = colorOption(d, "color"),
      .set = restOptions(d, {"currency", "w", "h", "wh", "width", "height", "anchor", "align", "text", "font",
                             "fontSize", "color"},
                         parent)});
}

}  // namespace morvane
