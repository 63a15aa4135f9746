/*
 * Lays out a price line from left to right, starting at 0: each text is anchored at its left edge,
 * and its right edge gives the start of the next. update adds children without removing earlier
 * ones, so it is to be called once per object. At the end the object is shifted left by half the
 * line's length, which centres it.
 */
#include "src/ui/iapPrice.hpp"

#include <memory>

#include "engine/display/shapes.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/economyArt.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.iapPrice";

std::string text(const Json& o, const char* key) {
  return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : "";
}
// The money text, when present and not 0.
std::string money(const Json& o) {
  // An absent, zero or non-numeric amount gives an empty text, which update takes as nothing to
  // draw. The string "0" counts as zero; other strings pass unchanged.
  if (!o.is_object() || !o.contains("money")) return "";
  const Json& m = o["money"];
  if (m.is_string()) return m.get<std::string>() == "0" ? "" : m.get<std::string>();
  const double v = toNumber(m).value_or(0);
  return v == 0 ? "" : formatMoney(v);
}

// With x 10 and a drawn width of 40, an anchor of 0 gives 50 and an anchor of 0.5 gives 30.
double rightOf(const eng::DisplayObject& o) { return o.x() + economy::drawnWidth(o) * (1 - o.anchorX()); }

eng::DisplayPtr leftAt(eng::Group& parent, eng::DisplayPtr object, double left) {
  object->setAnchor(0, 0.5);
  object->setX(left);
  parent.insert(object);
  return object;
}

}  // namespace

void IapPrice::update(const Json& o) {
  const double base = getFontSize();
  double pos = 0;
  const bool discounted = o.is_object() && o.contains("discount") && o["discount"].is_object();
  if (discounted) {
    const Json& d = o["discount"];
    auto group = std::make_shared<eng::Group>();
    group->setId("discount");
    double at = rightOf(*leftAt(*group, LABEL({.text = _("原價:"), .fontSize = base - 2, .set = {.parent = nullptr}}), 0));
    if (const std::string m = money(d); !m.empty())
      at = rightOf(*leftAt(*group, LABEL({.text = m, .fontSize = base, .set = {.parent = nullptr}}), at + 2));
    auto strike = std::make_shared<eng::Rect>(at, 1);
    strike->setAnchor(0, 0.5);
    group->insert(strike);
    group->setAlpha(0.7);
    group->setScale(0.85, 0.85);
    insert(group);
    // The group is drawn at 0.85 but measured unscaled: a length of 100 ends at 85 in the line,
    // and the title starts at 89.
    pos = at * 0.85;
    if (const std::string t = text(d, "title"); !t.empty())
      pos = rightOf(*leftAt(*this, GLOW_LABEL({.text = _(t), .fontSize = base, .glowColor = "red", .set = {.parent = nullptr}}),
                            pos + 4));
  }
  if (o.is_object() && o.contains("price") && o["price"].is_object()) {
    const Json& p = o["price"];
    // The line's own title wins over the price's title; the default depends on whether a discount
    // was drawn.
    std::string title = text(o, "title");
    if (title.empty()) title = text(p, "title");
    if (title.empty()) title = discounted ? "特價:" : "售價:";
    double at = discounted ? pos + 10 : pos;
    at = rightOf(*leftAt(*this, LABEL({.text = _(title), .fontSize = base + 5, .set = {.parent = nullptr}}), at));
    if (const std::string m = money(p); !m.empty())
      pos = rightOf(*leftAt(*this, GLOW_LABEL({.text = m, .fontSize = 24, .glowColor = "yellow", .set = {.parent = nullptr}}),
                            at + 2));
    else
      pos = at;
  }
  const double x = o.is_object() ? toNumber(o.value("x", Json(0))).value_or(0) : 0;
  // The children run from 0 to pos, so a line of 120 with x 5 is placed at -55.
  setX(-pos / 2 + x);
}

void registerIapPriceModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return std::make_shared<IapPrice>(); }));
  });
}

}  // namespace morvane
