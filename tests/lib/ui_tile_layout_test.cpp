/*
 * Checks how the tile layout turns grid cells into rectangles, moves its tiles there at once or
 * over time, and hides, releases or forwards scene events to them. The fixture builds a layout
 * inside a scene handler and registers fake tile modules, which record each rectangle, reset and
 * event they receive. A call to set() starts a change, the driver advances the clock, and the
 * records show which geometry the tiles were given on the way. Frame listener and display object
 * counts, taken before and after, show that nothing stays behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/display/shapes.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_LAYOUT.hpp"
#include "lib/ui/_SLIDEVIEW.hpp"
#include "lib/ui/_TILE.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
using morvane::testing::errorOf;

// A tile of a fake UI module: a 40 × 30 rectangle at (10, 20) that records what the layout asks of it.
struct FakeTile : KitGroup, LayoutTile, HasReset, SceneListener {
  // One entry per onResize call: back() is the latest geometry, and an unchanged size means that
  // the layout left the tile alone.
  std::vector<TileRect> resized;
  int resets = 0;
  std::vector<std::string> events;
  void onResize(const TileRect& r) override {
    resized.push_back(r);
    setPosition(r.x, r.y);
    setAlpha(r.a);
    // Needs the rectangle that the module constructor inserts as the first child.
    child(1)->setSize(r.w, r.h);
  }
  void reset() override { ++resets; }
  void beforeEnter(Scene&) override { events.push_back("beforeEnter"); }
  void onEnter(Scene&) override { events.push_back("onEnter"); }
  void onWakeup(Scene&) override { events.push_back("onWakeup"); }
};

// The registered names carry a "src." prefix that layout ids lack: the entry "ui.tile.a" is made
// by the module "src.ui.tile.a".
void registerFakeTiles() {
  for (const char* name : {"a", "b", "c", "d"})
    registerModule(std::string("src.ui.tile.") + name, [] {
      // std::any hands back just the exact type stored in it, so the lambda is wrapped in a
      // UiConstructor rather than stored bare.
      return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
        auto t = std::make_shared<FakeTile>();
        auto r = std::make_shared<eng::Rect>(40, 30);
        // With the anchor at the top left corner, x and y of a TileRect are the corner of the
        // rectangle and not its centre.
        r->setAnchor(0, 0);
        t->insert(r);
        // This place, with the size 40 × 30, is where the first animation of a new tile starts.
        t->setPosition(10, 20);
        return t;
      }));
    });
}

struct TileLayout : ::testing::Test {
  // Declared first and so destroyed last: the fixture's layout pointer is released while the
  // runtime still exists.
  morvane::testing::UiRuntime ui;
  std::shared_ptr<Layout> layout;
  std::vector<std::string> hooks;

  void SetUp() override {
    // The content area of the examples: 320 × 480.
    eng::device().setPixelSize(640, 960);
    loadScreenHelpers([](const std::string&) {});
    registerFakeTiles();
    layout = build({.beforeAnimation = [this](Layout&) { hooks.push_back("before"); },
                    .afterAnimation = [this](Layout&) { hooks.push_back("after"); }});
  }
  // Layouts are built inside a handler of the scene, as a screen builds them.
  std::shared_ptr<Layout> build(TileLayoutOptions o) {
    std::shared_ptr<Layout> made;
    ui.scene->on("build", [&](Scene& s) {
      o.set.parent = &s;
      made = LAYOUT(std::move(o));
    });
    // The handler runs within trigger(), so the layout exists when build() returns.
    ui.scene->trigger("build");
    return made;
  }
  // Null when no such tile was made or when it is not a FakeTile. A hidden tile is still found.
  std::shared_ptr<FakeTile> tile(const std::string& id) const {
    return std::dynamic_pointer_cast<FakeTile>(field(*layout, "ui.tile." + id));
  }
  // x, y, w and h are cells counted from 1, not pixels. from stays unset, so a tile starts from
  // where it is.
  static LayoutEntry at(const std::string& id, double x, double y, double w, double h) {
    return {.id = "ui.tile." + id, .x = x, .y = y, .w = w, .h = h};
  }
  // at() throws for a tile that the layout has let go; check contains() first in that case.
  Layout::TileState::Kind kind(const std::string& id) const { return layout->tile.at("ui.tile." + id).kind; }
};

void expectRect(const TileRect& r, double x, double y, double w, double h, double a = 1) {
  EXPECT_NEAR(r.x, x, 1e-9);
  EXPECT_NEAR(r.y, y, 1e-9);
  EXPECT_NEAR(r.w, w, 1e-9);
  EXPECT_NEAR(r.h, h, 1e-9);
  EXPECT_NEAR(r.a, a, 1e-9);
}

// The 24 × 24 grid has margins of 6 left and right, 32 above and 5 below, with gaps of 6 and 4. A
// cell is (308 - 23 * 6) / 24 = 7.083 wide and (443 - 23 * 4) / 24 = 14.625 high.
TEST_F(TileLayout, CellGeometryOfTheContentArea) {
  ASSERT_EQ(W(), 320);
  ASSERT_EQ(H(), 480);
  EXPECT_NEAR(layout->grid_w, 7.0833333, 1e-6);
  EXPECT_NEAR(layout->grid_h, 14.625, 1e-9);
  // The origin is the centre of the content area: -160 + 6 = -154 and -240 + 32 = -208.
  EXPECT_EQ(layout->getPosition(1, 1), (eng::Point{-154, -208}));
  EXPECT_EQ(layout->getSize(1, 1), (eng::Size{layout->grid_w, layout->grid_h}));
  EXPECT_NEAR(layout->getSize(2, 1).width, 2 * layout->grid_w + 6, 1e-9);
  // A span includes the gaps between its cells: 6 * 7.083 + 5 * 6 = 72.5, and 6 * 14.625 + 5 * 4 =
  // 107.75.
  EXPECT_NEAR(layout->getSize(6, 6).width, 72.5, 1e-9);
  EXPECT_NEAR(layout->getSize(6, 6).height, 107.75, 1e-9);
  EXPECT_NEAR(layout->getSize(24, 24).width, 308, 1e-9);
  EXPECT_NEAR(layout->getSize(24, 24).height, 443, 1e-9);
  // Margin and padding are the layout's own.
  auto other = build({.margin = {.top = 0, .left = 0, .bottom = 0, .right = 0}, .padding = {.x = 0, .y = 0}});
  EXPECT_NEAR(other->getSize(24, 24).width, 320, 1e-9);
  EXPECT_NEAR(other->getSize(24, 24).height, 480, 1e-9);
  EXPECT_EQ(other->getPosition(1, 1), (eng::Point{-160, -240}));
}

TEST_F(TileLayout, TimeZeroJumpsAndRunsTheHooksBeforeReturning) {
  layout->set({at("a", 1, 1, 6, 6), at("b", 7, 1, 12, 6)});
  EXPECT_EQ(hooks, (std::vector<std::string>{"before", "after"}));
  auto a = tile("a"), b = tile("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->id(), "ui.tile.a");
  EXPECT_EQ(a->parent(), layout.get());
  EXPECT_EQ(a->anchorX(), 0);
  EXPECT_EQ(a->anchorY(), 0);
  // reset() belongs to the making of a tile. Coming back from hiding does not call it again, as
  // the last check of this test shows.
  EXPECT_EQ(a->resets, 1);
  // A single call: a jump gives no geometry in between.
  ASSERT_EQ(a->resized.size(), 1u);
  expectRect(a->resized[0], -154, -208, 72.5, 107.75);
  ASSERT_EQ(b->resized.size(), 1u);
  EXPECT_NEAR(b->resized[0].x, layout->getPosition(7, 1).x, 1e-9);
  EXPECT_FALSE(layout->isWaiting);
  EXPECT_FALSE(layout->isAnimating());

  // Not listed: hidden at once, kept in the table; the tile is never made again.
  layout->set({at("b", 1, 1, 6, 6)});
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(kind("a"), Layout::TileState::Kind::ToHide);
  layout->set({at("a", 1, 7, 6, 6)});
  EXPECT_EQ(tile("a"), a);
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->resets, 1);
}

TEST_F(TileLayout, AnimationIsSpeedScaledAndWakesAWaitingTask) {
  // Speed divides the requested time, so 900 ms run in 450.
  APP().speed = 2;
  const std::size_t frames = ui.sb.rt.engine.frameListenerCount();
  layout->set({at("a", 1, 1, 6, 6)}, 900);
  EXPECT_EQ(layout->timeAnimation, 450);
  EXPECT_TRUE(layout->isWaiting);
  EXPECT_EQ(hooks, std::vector<std::string>{"before"});
  double resumedAt = -1;
  // The task starts after set() has raised isWaiting; started earlier, it would find nothing to
  // wait for.
  TaskRef task = SYNC([&] {
    WAIT(&layout->isWaiting);
    resumedAt = ui.sb.rt.engine.nowMs();
  });
  const double start = ui.sb.rt.engine.nowMs();
  // 430 ms is just short of the 450, and the 40 that follow pass it.
  ui.sb.driver.advance(430);
  EXPECT_TRUE(layout->isWaiting);
  const TileRect mid = tile("a")->resized.back();
  EXPECT_LT(mid.x, 10) << "on its way from its own place to its cell";
  EXPECT_GT(mid.x, -154);
  ui.sb.driver.advance(40);
  EXPECT_FALSE(layout->isWaiting);
  EXPECT_EQ(hooks, (std::vector<std::string>{"before", "after"}));
  expectRect(tile("a")->resized.back(), -154, -208, 72.5, 107.75);
  // The flag falls during a frame, and the waiting task gets two more frames to go on and finish.
  ui.sb.driver.step(2);
  EXPECT_GE(resumedAt - start, 450);
  EXPECT_LT(resumedAt - start, 500);
  EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), frames) << "unsubscribed, and the task is gone";
}

TEST_F(TileLayout, ReArrangementAddsATileAndFadesTheUnlisted) {
  layout->set({at("a", 1, 1, 6, 6), at("b", 7, 1, 6, 6)});
  layout->set({at("a", 1, 7, 6, 6), at("c", 13, 1, 6, 6)}, 600);
  auto a = tile("a"), b = tile("b"), c = tile("c");
  ASSERT_TRUE(c);
  // The record keeps the start of the movement in ox, oy, ow, oh and oa, which each frame blends
  // towards the target cell.
  const LayoutRecord& rc = layout->tile.at("ui.tile.c").rect;
  EXPECT_EQ(rc.ox, 10);  // from where it was made: its own place, size and opacity
  EXPECT_EQ(rc.oy, 20);
  EXPECT_EQ(rc.ow, 40);
  EXPECT_EQ(rc.oh, 30);
  EXPECT_EQ(rc.oa, 1);
  EXPECT_EQ(layout->child(layout->childCount()), c) << "listed tiles come to the front in list order";
  ui.sb.driver.advance(300);
  EXPECT_GT(b->alpha(), 0);
  EXPECT_LT(b->alpha(), 1);
  EXPECT_TRUE(b->isVisible());
  const TileRect half = c->resized.back();
  // Column 13 starts at -154 + 12 * 13.083 = 3, so halfway the tile lies between 3 and 10 while
  // its width grows from 40 towards 72.5.
  EXPECT_LT(half.x, 10);
  EXPECT_GT(half.x, layout->getPosition(13, 1).x);
  EXPECT_GT(half.w, 40);
  ui.sb.driver.advance(320);
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(b->alpha(), 0);
  EXPECT_EQ(b->parent(), layout.get()) << "never removed";
  EXPECT_EQ(kind("b"), Layout::TileState::Kind::ToHide);
  expectRect(a->resized.back(), -154, layout->getPosition(1, 7).y, 72.5, 107.75);

  // Named again, the hidden tile comes back, to the front, from its last geometry (faded out).
  const std::size_t before = b->resized.size();
  layout->set({at("b", 1, 13, 6, 6)}, 300);
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(layout->child(layout->childCount()), b);
  // The fade ended at opacity 0 without moving the tile, so it starts from there, still at the
  // place of column 7.
  EXPECT_EQ(layout->tile.at("ui.tile.b").rect.oa, 0);
  EXPECT_EQ(layout->tile.at("ui.tile.b").rect.ox, layout->getPosition(7, 1).x);
  ui.sb.driver.advance(150);
  ASSERT_GT(b->resized.size(), before);
  EXPECT_GT(b->resized.back().a, 0);
  EXPECT_LT(b->resized.back().a, 1);
  // a and c, left out now, fade from full opacity alike.
  EXPECT_LT(a->alpha(), 1);
  EXPECT_EQ(a->alpha(), c->alpha());
}

TEST_F(TileLayout, IdOnlyEntryLetsTheTileGo) {
  layout->set({at("a", 1, 1, 6, 6), at("b", 7, 1, 6, 6)});
  auto a = tile("a");
  const std::size_t resized = a->resized.size();
  // An entry without a cell differs from a missing entry: the tile leaves the table but stays
  // visible, neither moved nor faded.
  layout->set({{.id = "ui.tile.a"}, at("b", 1, 1, 6, 6)}, 200);
  ui.sb.driver.advance(300);
  EXPECT_FALSE(layout->tile.contains("ui.tile.a"));
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(a->alpha(), 1);
  EXPECT_EQ(a->resized.size(), resized);
  EXPECT_EQ(a->x(), -154);
  ui.scene->trigger("onEnter");
  // Scene events go to the tiles in the table, so the released one hears nothing while b does.
  EXPECT_TRUE(a->events.empty());
  EXPECT_EQ(tile("b")->events, std::vector<std::string>{"onEnter"});
}

TEST_F(TileLayout, FromIsUsedOnceAndSceneEventsReachHiddenTiles) {
  std::vector<LayoutEntry> list = {at("a", 1, 1, 6, 6), at("b", 7, 1, 6, 6)};
  // Starting cell and opacity for one animation: the tile jumps to row 20, fully transparent, and
  // moves to its own cell from there.
  list[0].from = CellRect{.x = 1, .y = 20, .w = 2, .h = 2, .a = 0};
  // set() changes the caller's list, which is why a named variable is passed here and looked at
  // afterwards.
  layout->set(list, 300);
  EXPECT_FALSE(list[0].from) << "removed from the entry";
  auto a = tile("a");
  // The jump to the starting cell happens inside set(), before any frame has run.
  ASSERT_EQ(a->resized.size(), 1u);
  expectRect(a->resized[0], -154, layout->getPosition(1, 20).y, layout->getSize(2, 2).width, layout->getSize(2, 2).height, 0);
  EXPECT_EQ(layout->tile.at("ui.tile.a").rect.oa, 0);
  ui.sb.driver.advance(400);
  layout->set(list);  // the same list again does not jump the tile back
  expectRect(a->resized.back(), -154, -208, 72.5, 107.75);

  layout->set({at("b", 1, 1, 6, 6)});  // a is hidden
  ui.scene->trigger("beforeEnter");
  ui.scene->trigger("onWakeup");
  // Being hidden does not cut a tile off from scene events; it is still in the table.
  EXPECT_EQ(a->events, (std::vector<std::string>{"beforeEnter", "onWakeup"}));
  // exec() passes an event to the tiles directly, without the scene triggering it.
  layout->exec("onEnter", *ui.scene);
  EXPECT_EQ(tile("b")->events, (std::vector<std::string>{"beforeEnter", "onWakeup", "onEnter"}));
}

TEST_F(TileLayout, TimeZeroDuringAnAnimationEndsIt) {
  const std::size_t frames = ui.sb.rt.engine.frameListenerCount();
  layout->set({at("a", 1, 1, 6, 6)}, 600);
  layout->set({at("a", 1, 7, 6, 6)}, 600);
  // A second animated set() takes over the running animation instead of subscribing again.
  EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), frames + 1) << "one subscription";
  ui.sb.driver.advance(100);
  // Cleared so that the next check sees the hooks of the jump alone.
  hooks.clear();
  layout->set({at("a", 7, 7, 6, 6)});
  EXPECT_EQ(hooks, (std::vector<std::string>{"before", "after"}));
  EXPECT_FALSE(layout->isWaiting);
  EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), frames);
  ui.sb.driver.advance(200);
  const TileRect r = tile("a")->resized.back();
  // An animation of length 0 has no elapsed fraction to blend by, so a stray frame could show up
  // as NaN.
  EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.w));
  EXPECT_EQ(r.x, layout->getPosition(7, 7).x);
  EXPECT_EQ(hooks.size(), 2u) << "no late end of the replaced animation";
}

TEST_F(TileLayout, RemovalLeavesNoListenerAndNoWaiter) {
  const std::size_t frames = ui.sb.rt.engine.frameListenerCount();
  layout->set({at("a", 1, 1, 6, 6)}, 600);
  bool resumed = false;
  SYNC([&] {
    // WAIT is given the address of a member, so the layout must outlive the wait. The fixture's
    // pointer keeps it alive after removeSelf().
    WAIT(&layout->isWaiting);
    resumed = true;
  });
  ui.sb.driver.advance(100);
  // Held here so that its event record can still be read once the layout has been removed.
  auto a = tile("a");
  layout->removeSelf();
  // Removal in mid-animation lowers the flag itself; otherwise the task would wait for an end that
  // no longer comes.
  EXPECT_FALSE(layout->isWaiting);
  ui.sb.driver.advance(100);
  EXPECT_TRUE(resumed);
  EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), frames);
  ui.scene->trigger("onEnter");
  EXPECT_TRUE(a->events.empty()) << "no scene subscription left";
}

TEST_F(TileLayout, BuiltOutsideAScenesHandlerRaisesAndLeavesNothing) {
  // Taken first, so a half-built layout left behind by the failed call would raise the count.
  const std::int64_t objects = eng::liveDisplayObjectCount();
  EXPECT_EQ(errorOf([] { LAYOUT(); }), "registerAutoTrigger failed");
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  // A tile that cannot be made fails in _UI.
  EXPECT_NE(errorOf([this] { layout->set({at("missing", 1, 1, 1, 1)}); }), "(no error)");
}

// A scene with an animating layout of home tiles (one pressed, one locked, one fading its badge)
// and a scrolling slide view in mid-slide leaves no display object and no frame listener behind.
TEST(TileLayoutLeaks, RemovingASceneFullOfTilesAndPagers) {
  morvane::testing::UiRuntime ui;
  for (const char* name : {"home1", "home2"})
    registerModule(std::string("src.ui.tile.") + name, [name] {
      // name is a pointer to a string literal, which lives as long as the program, so capturing
      // the pointer by value is enough.
      return std::any(UiConstructor([name](UiRecord&) -> eng::DisplayPtr {
        TileOptions o{.title = "好友", .subtitle = "FRIENDS", .img = {{"t", "_IMG"}, {"texture", "a.png"}}};
        if (std::string(name) == "home2") return TILE_V2(std::move(o));
        return TILE(std::move(o));
      }));
    });
  ui.sb.scene("full", [](Scene& s) {
    s.on("onCreate", [](Scene& scene) {
      auto layout = LAYOUT({.set = {.parent = &scene}});
      layout->set({{.id = "ui.tile.home1", .x = 1, .y = 1, .w = 6, .h = 6},
                   {.id = "ui.tile.home2", .x = 7, .y = 1, .w = 6, .h = 6}});
      // The very long time keeps this animation running until the scene is removed. home2 is not
      // listed and so is fading meanwhile.
      layout->set({{.id = "ui.tile.home1", .x = 1, .y = 7, .w = 6, .h = 6}}, 100000);
      auto one = std::dynamic_pointer_cast<Tile>(field(*layout, "ui.tile.home1"));
      auto two = std::dynamic_pointer_cast<Tile>(field(*layout, "ui.tile.home2"));
      one->showBadge(3);
      one->hideBadge();
      two->lock();
      auto pager = SLIDEVIEW({.isScrollEventEnabled = true, .set = {.parent = &scene}});
      // Set before init(), so that the pages made there are already filled through it.
      pager->onRender = [](const SlideEvent& e) { RECT({.set = {.width = 20, .height = 20, .parent = e.group.get()}}); };
      pager->init(1);
      pager->moveCancel();
    });
  });
  // Counted after the scene is registered but before it is created, so everything made in onCreate
  // has to be gone again at the end.
  const std::size_t listeners = ui.sb.rt.engine.frameListenerCount();
  const std::int64_t objects = eng::liveDisplayObjectCount();
  ui.sb.board.gotoScene("t.full");
  ui.sb.settle();
  // The scene is left before it is removed, which makes t.ui the shown scene again as it was when
  // the counts were taken.
  ui.sb.board.gotoScene("t.ui");
  ui.sb.settle();
  ui.sb.board.removeScene("t.full");
  ui.sb.settle();
  EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), listeners);
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(ui.textureCount("a.png"), 0);
}

}  // namespace
