/*
 * Runs the list and grid layout, the fit scaling, the glow and the dynamic mask against a live UI
 * runtime. The fixture's options() builds layout options whose callbacks append what they are
 * given to items, tops and bottoms; a test calls the layout and compares those records and the
 * children of list with coordinates worked out by hand. The records live as long as the fixture,
 * so a test that lays out again clears the ones it reads afterwards. Timed effects move only when
 * the test advances the driver.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/shapes.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/decor.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;

struct UiLayout : ::testing::Test {
  // Must stay the first member: the initializer of list already calls GROUP, which needs the
  // running UI.
  morvane::testing::UiRuntime ui;
  std::shared_ptr<KitGroup> list = GROUP({});
  std::vector<LayoutItem> items;
  std::vector<LayoutBlock> tops, bottoms;

  // The callbacks capture this and the parent is a raw pointer, so the options must not outlive
  // the fixture.
  LayoutOptions options(Json data, double itemHeight) {
    LayoutOptions o;
    o.data = std::move(data);
    o.parent = list.get();
    o.onDrawTop = [this](const LayoutBlock& b) { tops.push_back(b); };
    o.onDrawBottom = [this](const LayoutBlock& b) { bottoms.push_back(b); };
    o.onDrawItem = [this, itemHeight](const LayoutItem& it) -> LayoutDrawn {
      items.push_back(it);
      auto row = GROUP({.children = {RECT({.set = {.width = it.width, .height = itemHeight}})}, .set = {.parent = it.parent}});
      // Only x is set here. The y that tests read from the child afterwards is therefore the
      // layout's own work.
      row->setX(it.x);
      return row;
    };
    return o;
  }
  // Values run from 0 to n - 1 while item ids count from 1, so an id check cannot pass by reading
  // the value.
  static Json rows(int n) {
    Json d = Json::array();
    for (int i = 0; i < n; ++i) d.push_back(i);
    return d;
  }
};

// A parent that reports its own layout width of 200 and counts how often its position is saved.
struct ScrollStandIn : eng::Group, LayoutScrollParent {
  double layoutWidth() const override { return 200; }
  void savePosition() override { ++saved; }
  int saved = 0;
};

TEST_F(UiLayout, ListWalksDownTheRows) {
  drawList(options(rows(3), 60));
  ASSERT_EQ(items.size(), 3u);
  ASSERT_EQ(list->childCount(), 3);
  // The margin of 10 plus half a row gives 10 + 30 = 40; each further centre is 60 + 8 lower.
  const double centres[] = {40, 108, 176};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->child(i + 1)->y(), centres[i]) << i;
    EXPECT_EQ(items[i].id, i + 1);
    EXPECT_EQ(items[i].width, W() - 20);
    EXPECT_DOUBLE_EQ(items[i].x, 10 + (W() - 20) / 2 - CX());  // a parent anchored at 0.5
  }
  ASSERT_EQ(tops.size(), 1u);
  // The top block fills the margin: 10 high, centred at 5.
  EXPECT_EQ(tops[0].y, 5);
  EXPECT_EQ(tops[0].height, 10);
  ASSERT_EQ(bottoms.size(), 1u);
  EXPECT_EQ(bottoms[0].y, 176 + 20);  // centred 20 below the last item's centre
  EXPECT_EQ(bottoms[0].height, 40);

  // A partial margin keeps the other defaults; a parent anchored elsewhere is not shifted.
  items.clear();
  list->setAnchorX(0);
  LayoutOptions o = options(rows(1), 30);
  o.margin = {.left = 30};
  o.padding = {.y = 0};
  drawList(o);
  EXPECT_DOUBLE_EQ(items[0].x, 30 + (W() - 40) / 2);
  // The three rows of the first call are still in the list, so the new one is child 4.
  EXPECT_EQ(list->child(4)->y(), 10 + 15);
}

TEST_F(UiLayout, GridRowsColumnsAndBottom) {
  struct Case {
    const char* name;
    int rows;
    int col;
    std::optional<int> changeAt;  // this item returns col 1
    // Expected centre of each cell in drawing order: 10 + 50 = 60 for the first row, then 60 + 108
    // = 168 and 168 + 108 = 276.
    std::vector<double> ys;
    double bottom;
  };
  // Cells 100 high (the default row height): a grid row advances 100 + 8.
  const Case cases[] = {
      {"7 in 3", 7, 3, {}, {60, 60, 60, 168, 168, 168, 276}, 276 + 50 + 20},
      {"6 in 3", 6, 3, {}, {60, 60, 60, 168, 168, 168}, 168 + 50 + 20},
      {"col 1 at 2", 5, 3, 2, {60, 60, 168, 276, 384}, 384 + 50 + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    items.clear();
    bottoms.clear();
    LayoutOptions o = options(rows(c.rows), 100);
    o.col = c.col;
    // Copied before the callback is replaced; calling o.onDrawItem from inside the new one would
    // call itself without end.
    const auto draw = o.onDrawItem;
    o.onDrawItem = [&, draw](const LayoutItem& it) {
      LayoutDrawn d = draw(it);
      // The change takes effect after the item that returns it: items 1 and 2 share y 60, then 3,
      // 4 and 5 get a row each at 168, 276 and 384.
      if (c.changeAt && it.id == *c.changeAt) d.col = 1;
      return d;
    };
    drawGrid(o);
    ASSERT_EQ(items.size(), c.ys.size());
    for (std::size_t i = 0; i < c.ys.size(); ++i) EXPECT_EQ(items[i].y, c.ys[i]) << i;
    ASSERT_EQ(bottoms.size(), 1u);
    EXPECT_EQ(bottoms[0].y, c.bottom);
  }
  // Three columns of (300 - 2 × 10) / 3 across the inner width.
  const double cell = (W() - 20 - 20) / 3;
  // items still holds the last case. Its first two cells were measured before the column change,
  // so they have the three-column width.
  EXPECT_DOUBLE_EQ(items[0].width, cell);
  EXPECT_DOUBLE_EQ(items[1].x - items[0].x, cell + 10);
}

TEST_F(UiLayout, UpdateModeDrawsOnlyAppendedRows) {
  drawList(options(rows(2), 50));
  ASSERT_EQ(list->childCount(), 2);
  tops.clear();
  bottoms.clear();
  items.clear();
  LayoutOptions o = options(rows(4), 50);
  o.mode = "update";
  std::vector<Json> asked;
  o.onUpdateItem = [&](const LayoutItem& it) -> std::optional<LayoutUpdate> {
    asked.push_back(it.id);
    // "append" has the row drawn; the empty answer for rows 1 and 2 leaves the existing ones
    // alone.
    if (it.id.get<int>() > 2) return LayoutUpdate{"append"};
    return std::nullopt;
  };
  o.height = 50;
  drawList(o);
  EXPECT_EQ(asked.size(), 4u);
  ASSERT_EQ(items.size(), 2u);  // rows 3 and 4 only, where the walk over all rows put them
  EXPECT_EQ(items[0].id, 3);
  // The walk over rows without an item advances by half a row and the padding (no item height is
  // remembered), so row 3 lands at 10 + 2 × 33 + 25.
  EXPECT_EQ(list->child(3)->y(), 101);
  EXPECT_TRUE(tops.empty());
  EXPECT_TRUE(bottoms.empty());

  // Into a scroll view: its width, no shift, its position saved first.
  auto view = std::make_shared<ScrollStandIn>();
  ui.scene->insert(view);
  items.clear();
  LayoutOptions s = options(rows(1), 20);
  s.parent = view.get();
  s.mode = "update";
  s.onUpdateItem = [](const LayoutItem&) { return LayoutUpdate{"append"}; };
  drawGrid(s);
  EXPECT_EQ(view->saved, 1);
  ASSERT_EQ(items.size(), 1u);
  // 200 less the two margins of 10 is 180, and the centre is 10 + 90 = 100 with no half width
  // taken off.
  EXPECT_EQ(items[0].width, 180);
  EXPECT_EQ(items[0].x, 100);
}

TEST_F(UiLayout, ScaleToFit) {
  struct Case {
    const char* name;
    double w, h, scale, x;
    bool ignore;
    double extra;
    bool scaled;
    double result;
  };
  const double sw = W(), sh = H();
  const Case cases[] = {
      {"small at scale 1", sw / 2, sh / 4, 1, 0, true, 0, true, 4},
      {"large at scale 1", sw * 2, sh * 4, 1, 0, true, 0, true, 0.5},  // to the larger ratio, below 1
      {"scaled before and covering", sw, sh, 1.5, 0, true, 0, false, 1},
      {"scaled before, not covering", sw / 2, sh / 2, 1.5, 0, true, 0.01, true, 2.01},
      {"off centre", sw, sh, 1, sw / 4, false, 0, true, 1.25},
      {"off centre ignored", sw, sh, 1, sw / 4, true, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = RECT({.set = {.width = c.w, .height = c.h}});
    r->setScale(c.scale, c.scale);
    r->setX(c.x);
    // Without a box the ratios are taken against W() and H(): sw / 2 by sh / 4 gives 2 and 4, and
    // the larger wins. The extra is added on top, 2 + 0.01, and an x of a quarter width raises 1
    // to 1.25 unless it is ignored.
    auto fit = scaleToFit(r.get(), std::nullopt, c.extra, c.ignore);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->scaled, c.scaled);
    EXPECT_NEAR(fit->scale, c.result, 1e-9);
    // An object left alone keeps its 1.5 even though the result still reports the computed ratio
    // of 1.
    if (c.scaled) EXPECT_NEAR(r->xScale(), c.result, 1e-9);
    else EXPECT_EQ(r->xScale(), c.scale);
  }
  // A box as a size, and as an object.
  auto r = RECT({.set = {.width = 10, .height = 20}});
  auto fit = scaleToFit(r.get(), eng::Size{40, 40});
  EXPECT_EQ(fit->xRatio, 4);
  EXPECT_EQ(fit->yRatio, 2);
  // Both axes take the larger ratio, so y is scaled by 4 although its own ratio is 2.
  EXPECT_EQ(r->yScale(), 4);
  auto box = RECT({.set = {.width = 30, .height = 90}});
  auto other = RECT({.set = {.width = 10, .height = 10}});
  EXPECT_EQ(scaleToFit(other.get(), *box)->scale, 9);
  // No size: unscaled, never an infinite scale.
  auto flat = RECT({.set = {.width = 10, .height = 0}});
  // Dividing by the height of 0 would give an infinite ratio, which must not reach the object.
  auto none = scaleToFit(flat.get());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->scaled);
  EXPECT_TRUE(std::isfinite(none->scale));
  EXPECT_EQ(flat->xScale(), 1);
  EXPECT_FALSE(scaleToFit(nullptr));
}

TEST_F(UiLayout, GlowCyclesAndEnds) {
  auto star = CIRCLE({.set = {.alpha = 0}});
  showGlowEffect(star, 100, 50, 100, 50, 0.8);
  showGlowEffect(star, 10, 10, 10, 10, 1);  // already glowing: one cycle
  EXPECT_TRUE(isGlowing(*star));
  // A full cycle is 100 + 50 + 100 + 50 = 300 ms. Had the second call taken over, its 40 ms cycle
  // with a peak of 1 would miss the 0.8 expected at 150 ms.
  ui.sb.driver.advance(50 + 100);
  EXPECT_NEAR(star->alpha(), 0.8, 1e-3);  // at its peak
  ui.sb.driver.advance(50 + 100);
  EXPECT_NEAR(star->alpha(), 0, 1e-3);
  ui.sb.driver.advance(50 + 60);  // the next cycle, rising
  EXPECT_GT(star->alpha(), 0.3);
  hideGlowEffect(star);
  EXPECT_FALSE(star->isVisible());
  EXPECT_EQ(star->alpha(), 0);
  // Two whole cycles long, so a glow that was merely hidden would show up again in alpha.
  ui.sb.driver.advance(600);
  EXPECT_EQ(star->alpha(), 0);

  // Two glows under one id are two glows; removing the object ends its glow.
  auto a = RECT({.set = {.id = "g"}}), b = RECT({.set = {.id = "g"}});
  showGlowEffect(a, 100, 0, 100, 0, 1);
  showGlowEffect(b, 100, 0, 100, 0, 1);
  EXPECT_TRUE(isGlowing(*a));
  EXPECT_TRUE(isGlowing(*b));
  eng::DisplayWeak weak = a;
  a->removeSelf();
  EXPECT_FALSE(isGlowing(*a));
  // Drops the test's own reference; the weak pointer can then expire only if the glow kept none.
  a.reset();
  ui.sb.driver.advance(500);
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(isGlowing(*b));
}

TEST_F(UiLayout, DynamicMask) {
  auto c = CIRCLE({});
  setDynamicMask(*c, "circle", 100, 50, 4);
  ASSERT_TRUE(c->mask());
  EXPECT_NE(c->mask()->file.find("img/mask/generic_mask_circle.png"), std::string::npos);
  // Both scales follow from a mask image 200 on a side: 100 / 200 and 50 / 200. The single offset
  // given applies to x, and y stays 0.
  EXPECT_EQ(c->mask()->scaleX, 0.5);
  EXPECT_EQ(c->mask()->scaleY, 0.25);
  EXPECT_EQ(c->mask()->offsetX, 4);
  EXPECT_EQ(c->mask()->offsetY, 0);
}

}  // namespace
