/*
 * Shows a row of resources, each with an optional name, an icon and an amount, behind an optional
 * struck-through price and a title. fromJson turns loose options into typed ones with defaults.
 * update then rebuilds the whole row: it removes the children, asks USER for the records of rs,
 * filters them by mode and places the pieces from left to right, each starting where the one
 * before ended.
 */
#include "src/ui/itemLabel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/display/shapes.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ui/economyArt.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.itemLabel";
constexpr double kDiscountAlpha = 0.6, kDiscountScale = 0.9, kDiscountAmountSize = 16;
constexpr double kDiscountGap = 10;  // between the undiscounted price and the row

ColorValue orWhite(const ColorValue& c) { return c.present() ? c : ColorValue("#ffffff"); }

std::shared_ptr<Label> leftText(eng::Group& parent, const std::string& text, double size, const ColorValue& color,
                                double left) {
  auto label = LABEL({.text = text, .fontSize = size, .color = color, .set = {.parent = nullptr}});
  label->setAnchor(0, 0.5);
  label->setX(left);
  parent.insert(label);
  return label;
}

double rightEdge(const eng::DisplayObject& o) { return o.x() + economy::drawnWidth(o) * (1 - o.anchorX()); }

double amountOf(const Json& v) { return toNumber(v).value_or(0); }

// The struck-through undiscounted price; returns its drawn width.
double drawDiscount(eng::Group& row, const ItemLabelOptions& o) {
  const Json& d = o.discount;
  auto group = std::make_shared<eng::Group>();
  group->setId("discount");
  row.insert(group);
  std::string title = o.titleDiscount;
  // The option's title wins over the one inside the discount, and the default comes last.
  if (title.empty()) title = d.contains("title") && d["title"].is_string() ? d["title"].get<std::string>() : "原價:";
  auto label = leftText(*group, _(title), o.nameFontSize - 2, orWhite(o.nameColor), 0);
  double pos = rightEdge(*label) + 2;
  for (const char* code : {"gem", "coin"}) {
    const double amount = d.contains(code) ? amountOf(d[code]) : 0;
    // A currency that is absent, zero or not a number takes no space, so the next one moves up.
    if (amount == 0) continue;
    auto icon = economy::iconAt(*group, std::string("img/icon/") + code + ".png", code == std::string("gem") ? 0.47 : 0.56,
                                pos);
    pos = rightEdge(*icon);
    auto text = economy::amountAt(*group, formatMoney(amount), kDiscountAmountSize, pos);
    pos = rightEdge(*text) + 4;
  }
  // Takes off the gap of 4 added after the last amount, so the strike ends at that amount's edge.
  const double width = std::max(0.0, pos - 4);
  auto strike = std::make_shared<eng::Rect>(width, 1);
  strike->setAnchor(0, 0.5);
  strike->setFillColor({1, 1, 1, 1});
  strike->setId("strike");
  group->insert(strike);
  group->setAlpha(kDiscountAlpha);
  group->setScale(kDiscountScale, kDiscountScale);
  // The group is scaled after it was measured, so the row needs the reduced width: 100 becomes 90.
  return width * kDiscountScale;
}

// drawDiscount writes the gem and coin factors out itself, so a change here does not reach the
// struck-through price.
double iconFactor(const std::string& code) {
  if (code == "gem") return 0.47;
  if (code == "coin") return 0.56;
  return 0.45;
}

}  // namespace

ItemLabelOptions ItemLabelOptions::fromJson(const Json& d) {
  ItemLabelOptions o;
  // Anything but an object gives the struct's own defaults.
  if (!d.is_object()) return o;
  if (d.contains("rs")) o.rs = d["rs"];
  o.mode = textOption(d, "mode").value_or("");
  o.title = textOption(d, "title").value_or("");
  o.x = numberOption(d, "x").value_or(0);
  o.isShowName = flagOption(d, "isShowName").value_or(false);
  o.nameFontSize = numberOption(d, "nameFontSize").value_or(14);
  o.nameColor = colorOption(d, "nameColor");
  o.amountFontSize = numberOption(d, "amountFontSize").value_or(19);
  o.amountLeadingString = textOption(d, "amountLeadingString").value_or("");
  o.marginNextItem = numberOption(d, "marginNextItem").value_or(10);
  o.colorShoetage = colorOption(d, "colorShoetage");
  // Any other type is dropped, and update relies on this: it draws the discount whenever the field
  // is an object.
  if (d.contains("discount") && d["discount"].is_object()) o.discount = d["discount"];
  o.titleDiscount = textOption(d, "titleDiscount").value_or("");
  return o;
}

void ItemLabel::update(const ItemLabelOptions& o) {
  while (childCount() > 0) child(childCount())->removeSelf();

  // pos is where the next piece starts and includes gaps; extent is the right edge of what has
  // been drawn. Centring uses extent, so a trailing marginNextItem does not push the row off
  // centre.
  double pos = 0, extent = 0;
  if (o.discount.is_object()) {
    extent = drawDiscount(*this, o);
    pos = extent + kDiscountGap;
  }

  Json records = Json::array();
  // Records are fetched only when rs is neither null nor an empty string and a user record is
  // there; otherwise the row shows just the discount and title. peek comes before USER(), so the
  // module is not asked for when it is absent.
  if (!o.rs.is_null() && !(o.rs.is_string() && o.rs.get<std::string>().empty()) && globals().peek("_USER") &&
      USER().hasRecord()) {
    const Json info = USER().call("getRsInfo", Json::array({o.rs}));
    if (info.is_array()) records = info;
  }
  if (o.mode == "price") {
    Json kept = Json::array();
    for (const Json& r : records)
      if (r.is_object() && amountOf(r.value("amount", Json(0))) > 0) kept.push_back(r);
    records = std::move(kept);
  }

  const ColorValue nameColor = orWhite(o.nameColor);
  if (!o.title.empty()) {
    auto title = leftText(*this, _(o.title), o.nameFontSize, nameColor, pos);
    title->setId("title");
    pos = rightEdge(*title) + (o.isShowName ? 4 : 2);
    extent = std::max(extent, rightEdge(*title));
  }
  int index = 0;
  for (const Json& r : records) {
    if (!r.is_object()) continue;
    // Counts drawn records only, so the ids run on without gaps (icon1, icon2) when an entry that
    // is not an object is skipped.
    ++index;
    const std::string code = r.value("code", Json("")).is_string() ? r.value("code", "") : "";
    if (o.isShowName) {
      auto name = leftText(*this, _(r.value("name", Json("")).is_string() ? r.value("name", "") : ""), o.nameFontSize,
                           nameColor, pos);
      name->setId("name" + std::to_string(index));
      pos = rightEdge(*name) + 1;
    }
    const Json pic = r.value("pic", Json::object());
    const std::string path = pic.is_object() && pic.value("path", Json("")).is_string() ? pic.value("path", "") : "";
    const double picScale = pic.is_object() ? amountOf(pic.value("scale", Json(1))) : 1;
    pins_.pin(path);
    // A scale of 0 or less, or one that is not a number, counts as 1. The coin gets an offset of
    // -1 here, and its amount starts 3 closer to the icon than for other resources.
    auto icon = economy::iconAt(*this, path, (picScale > 0 ? picScale : 1) * iconFactor(code), pos, code == "coin" ? -1 : 0);
    icon->setId("icon" + std::to_string(index));
    pos = rightEdge(*icon) - (code == "coin" ? 3 : 0);

    double amount = amountOf(r.contains("displayAmount") ? r["displayAmount"] : r.value("amount", Json(0)));
    const bool shortage = o.mode == "shortage";
    // In shortage mode a negative amount marks what is lacking: -30 is printed as 30 in the
    // shortage colour, or in light red when none is given.
    const bool missing = shortage && amount < 0;
    if (shortage) amount = -amount;
    const ColorValue color = missing ? (o.colorShoetage.present() ? o.colorShoetage : ColorValue{1, 0.6, 0.6}) : ColorValue();
    auto text = economy::amountAt(*this, o.amountLeadingString + formatMoney(std::round(amount)), o.amountFontSize, pos,
                                  "left", color);
    text->setId("amount" + std::to_string(index));
    extent = std::max(extent, rightEdge(*text));
    pos = rightEdge(*text) + o.marginNextItem;
  }
  // Pieces start at 0, so half the extent to the left centres the row on x: an extent of 120 with
  // x 10 gives -50.
  setX(-extent / 2 + o.x);
}

void registerItemLabelModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return std::make_shared<ItemLabel>(); }));
  });
}

}  // namespace morvane
