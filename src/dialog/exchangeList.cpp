/*
 * Decides whether a saved table may still be used and runs the pop-up list that shows its rows.
 * wireExchangeList attaches the scene's life, buildExchangeList makes the backdrop, panel and
 * scroll view, and addExchangeRow fills that view, so it must come after the build. A row carries
 * its index in its record; the touch handlers read it back and pass it to the caller's pressable
 * and onRow. The scene's closing and busy flags gate those handlers, and the backdrop and back key
 * both leave through close().
 */
#include "src/dialog/exchangeList.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/highlight.hpp"
#include "src/dialog/cellGrid.hpp"
#include "src/dialog/itemList.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kPanelW = 270, kTitleH = 40, kBottomPad = 12;
const HighlightOptions kRowHighlight{.sizeRef = 1, .corner = 5, .fillColor = ColorValue{1, 1, 0.8, 0.25}};

// An empty table still gets the height of one row, which leaves room for the "無商品可兌換" line: 40 +
// 52 + 12 = 104. Three rows give 208.
double panelHeight(int rows) { return kTitleH + std::max(rows, 1) * kExchangeRowH + kBottomPad; }

}  // namespace

double tableLifetime() {
  const AppConfig* app = findApp();
  return app ? app->expire.ancoin : 43200;
}

bool tableIsFresh(std::string_view name) {
  const auto path = fileLayer().getPath(name, "doc");
  if (!path) return false;
  const auto attr = eng::io::attributes(*path);
  if (!attr || attr->mode != eng::io::Kind::File) return false;
  const double now = eng::engine().wall().now();
  // The end is exclusive: with a lifetime of 43200, a file stamped 1000 is fresh at 44199 and
  // expired at 44200.
  return attr->modification <= now && attr->modification + tableLifetime() > now;
}

std::optional<double> wholeIn(const Json& v, double lo, double hi) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // Infinity equals its own floor, so the finite test is needed beside the whole-number test. Both
  // bounds are accepted values.
  if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return std::nullopt;
  return d;
}

std::shared_ptr<data::ItemRecord> openedWithItem(const SceneParams& params) {
  if (const auto* ref = std::any_cast<ItemCellRef>(&params.options)) return itemOf(*ref);
  // The pointer form of any_cast yields null on another type instead of throwing, so the forms can
  // be tried in turn. A null cell falls through to the final null.
  if (const auto* cell = std::any_cast<GridCellPtr>(&params.options); cell && *cell)
    return rowAs<data::ItemRecord>((*cell)->row);
  if (const auto* row = std::any_cast<std::shared_ptr<data::ItemRecord>>(&params.options)) return *row;
  if (const auto* row = std::any_cast<RowPtr>(&params.options)) return rowAs<data::ItemRecord>(*row);
  return nullptr;
}

void ExchangeListScene::close() {
  // The flag stops a second call before the lifecycle has moved on; the lifecycle test covers a
  // hide that was started elsewhere.
  if (closing || lifecycle > SceneDef::shown) return;
  closing = true;
  hide();
}

void buildExchangeList(ExchangeListScene& s, const std::string& title, int rows,
                       std::function<bool(int index)> pressable, std::function<void(int index)> onRow) {
  // The backdrop belongs to the scene, so a strong pointer in its callback would make a cycle that
  // keeps both alive.
  std::weak_ptr<Scene> weak = s.self();
  ExchangeListParts& p = s.parts;
  p.bg = backdrop([weak] {
    if (auto live = std::static_pointer_cast<ExchangeListScene>(weak.lock())) {
      playSound("click_2");
      live->close();
    }
  });
  p.bg->setAlpha(0);
  s.insert(p.bg);

  const double h = panelHeight(rows);
  p.panel = std::make_shared<eng::Group>();
  p.panel->setId("dialog");
  auto face = std::make_shared<eng::RoundedRect>(kPanelW, h, 8);
  face->setId("bg");
  fillGradient(*face, "blue_4", "tb");
  face->setStroke({1, 1, 1, 0.6}, 1);
  // The face handles its own touches and taps, so that pressing the panel does not reach the
  // backdrop behind it and close the table.
  face->addListener("touch", [](eng::Event&) { return true; });
  face->addListener("tap", [](eng::Event&) { return true; });
  p.panel->insert(face);
  s.insert(p.panel);

  p.title = line(_(title), 16, {1, 1, 0.8, 1});
  p.title->setId("title");
  p.title->setY(-h / 2 + kTitleH / 2);
  fitWidth(*p.title, kPanelW - 16);
  p.panel->insert(p.title);

  p.empty = line(_("無商品可兌換"), 15, {1, 1, 1, 0.8});
  p.empty->setId("empty");
  p.empty->setY(kTitleH / 2);
  p.empty->setVisible(false);
  p.panel->insert(p.empty);

  // Positions are relative to the panel's centre. For three rows the height is 208 - 52 = 156 and
  // the centre 20 - 6 = 14, so the list spans -64 to 92 within a panel of -104 to 104: 40 above
  // for the title, 12 below.
  p.list = SCROLLVIEW(ScrollViewOptions{.parent = p.panel.get(), .scene = s.self(), .id = "scrollView",
                                        .y = kTitleH / 2 - kBottomPad / 2, .width = kPanelW - 10,
                                        .height = h - kTitleH - kBottomPad, .isKeepPosition = true});
  // A plain pointer, which relies on the list and its callbacks not outliving the scene that holds
  // them.
  ExchangeListScene* me = &s;
  p.list->onTouchStart = [me, pressable](const RowEvent& e) {
    auto* row = dynamic_cast<eng::Group*>(e.target.get());
    if (!row || me->busy || me->closing) return;
    const int index = static_cast<int>(rowRecord(*row).data.value("index", Json(0)).get<double>());
    if (pressable(index)) me->showHighlight(*row, kRowHighlight);
  };
  p.list->onTouchCancel = [me](const RowEvent&) { me->hideHighlight(); };
  p.list->onTouchEnd = [me, pressable, onRow](const RowEvent& e) {
    auto* row = dynamic_cast<eng::Group*>(e.target.get());
    // Cleared before the checks, so the highlight also goes away when the release is ignored.
    me->hideHighlight();
    if (!row || me->busy || me->closing || me->lifecycle != SceneDef::shown) return;
    const int index = static_cast<int>(rowRecord(*row).data.value("index", Json(0)).get<double>());
    // Asked again on release, since the row's state may have changed after the press.
    if (pressable(index)) onRow(index);
  };
}

std::shared_ptr<eng::Group> addExchangeRow(ExchangeListScene& s, int index) {
  auto row = std::make_shared<eng::Group>();
  row->setId("row_" + std::to_string(index));
  auto face = std::make_shared<eng::RoundedRect>(kExchangeRowW, kExchangeRowH - 6, 5);
  face->setId("face");
  face->setFillColor({0, 0, 0, 0.25});
  face->setStroke({1, 1, 1, 0.25}, 1);
  row->insert(face);
  // Rows are placed by their centres: row 1 at y 26, row 2 at 78. The x of 130 is the middle of
  // the 260 wide list.
  row->setPosition(kExchangeRowW / 2 + 5, (index - 0.5) * kExchangeRowH);
  s.parts.list->insert(row);
  row->addListener("touch", s.parts.list->rowListener());
  rowRecord(*row).data = Json{{"index", index}};
  return row;
}

void enterExchangeList(ExchangeListScene& s) {
  ExchangeListParts& p = s.parts;
  p.panel->setAlpha(0);
  s.transition(p.bg, {.alpha = 0.5, .time = 500});
  s.transition(p.panel, {.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
}

void wireExchangeList(ExchangeListScene& s, std::function<void(ExchangeListScene&)> onEnter) {
  s.isAutoRemove = true;
  declareSound("click_2");
  s.on("onEnter", [onEnter = std::move(onEnter)](Scene& base) {
    auto& table = static_cast<ExchangeListScene&>(base);
    // Runs before the fade, so the caller's marking does not wait for an animation.
    if (onEnter) onEnter(table);
    enterExchangeList(table);
  });
  s.on("onAndroidBack", [](Scene& base) {
    playSound("click_2");
    static_cast<ExchangeListScene&>(base).close();
    return true;
  });
  s.on("onExit", [](Scene& base) { exitExchangeList(static_cast<ExchangeListScene&>(base)); });
}

void exitExchangeList(ExchangeListScene& s) {
  ExchangeListParts& p = s.parts;
  s.transition(p.panel, {.alpha = 0, .time = 200, .easing = eng::easing::inQuad});
  s.transition(p.bg, {.alpha = 0, .time = 200});
  WAIT(200);
  s.board().hideTopSceneHighlight();
  WAIT(100);
}

std::shared_ptr<eng::Group> priceTag(const std::string& iconTexture, double price, bool short_) {
  auto g = std::make_shared<eng::Group>();
  g->setId("price");
  auto icon = picture(iconTexture, 22, 22);
  icon->setId("icon");
  icon->setX(-16);
  g->insert(icon);
  auto n = line(numberToText(price), 15, short_ ? eng::Color{1, 0.25, 0.25, 1} : eng::Color{1, 1, 1, 1});
  n->setId("amount");
  // Left-anchored, so longer numbers grow to the right and never over the icon, whose right edge
  // is at -16 + 11 = -5.
  n->setAnchorX(0);
  n->setX(-2);
  g->insert(n);
  return g;
}

void addBadge(eng::Group& row, const std::string& text, const ColorValue& color, double x, double y) {
  auto g = std::make_shared<eng::Group>();
  g->setId("badge");
  auto label = LABEL({.text = text, .fontSize = 11.0, .color = color, .set = {.id = "text"}});
  auto plate = std::make_shared<eng::RoundedRect>(label->width() + 8, 15, 4);
  plate->setFillColor({0, 0, 0, 0.65});
  // The plate takes its width from the label, so the label is made first, but the plate is
  // inserted first to lie under the text.
  g->insert(plate);
  g->insert(label);
  g->setPosition(x, y);
  g->setRotation(20);
  row.insert(g);
}

void dimPicture(eng::DisplayObject& picture) {
  picture.setFillEffect(eng::FillEffect{.name = "filter.grayscale"});
  picture.setAlpha(0.5);
}

}  // namespace morvane::dialog
