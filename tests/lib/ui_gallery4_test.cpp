// The fourth widget gallery, written to screens/ui-gallery-4.png in the build tree: six home tiles
// of both kinds (one locked, one with the badge "999", one pressed) half-way through a
// re-arrangement that adds the sixth, and below them a slide view with page 2 dragged 100 points.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/surface.hpp"
#include "lib/ui/_LAYOUT.hpp"
#include "lib/ui/_SLIDEVIEW.hpp"
#include "lib/ui/_TILE.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

struct GalleryTile {
  const char* id;
  const char* title;
  const char* subtitle;
  const char* picture;
  bool v2;
};
const GalleryTile kTiles[] = {
    {"ui.tile.g1", "好友", "FRIENDS", "img/bg/b1.png", false},
    {"ui.tile.g2", "商店", "SHOP", "img/bg/b2.png", true},
    {"ui.tile.g3", "關卡", "STAGE", "img/bg/b3.png", false},
    {"ui.tile.g4", "對戰", "DUEL", "img/bg/b1.png", true},
    {"ui.tile.g5", "收藏", "COLLECTION", "img/bg/b2.png", false},
    {"ui.tile.g6", "銀行", "BANK", "img/bg/b3.png", true},
};

TEST(UiGallery, Home) {
  morvane::testing::UiRuntime ui(morvane::testing::TempRoots::Resources::Shipped);
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  ASSERT_EQ(W(), 320);

  for (const GalleryTile& t : kTiles)
    registerModule("src." + std::string(t.id), [t] {
      return std::any(UiConstructor([t](UiRecord&) -> eng::DisplayPtr {
        TileOptions o{.title = t.title, .subtitle = t.subtitle, .img = {{"t", "_IMG"}, {"texture", t.picture}}};
        if (t.v2) return TILE_V2(std::move(o));
        return TILE(std::move(o));
      }));
    });
  std::shared_ptr<Layout> layout;
  ui.scene->on("build", [&](Scene& s) { layout = LAYOUT({.set = {.parent = &s}}); });
  ui.scene->trigger("build");
  auto entry = [](int i, double x, double y, double w, double h) {
    return LayoutEntry{.id = kTiles[i].id, .x = x, .y = y, .w = w, .h = h};
  };
  layout->set({entry(0, 1, 1, 12, 5), entry(1, 13, 1, 12, 5), entry(2, 1, 6, 8, 5), entry(3, 9, 6, 8, 5),
               entry(4, 17, 6, 8, 5)});
  // The sixth comes in from the right while the others make room for it.
  std::vector<LayoutEntry> next = {entry(0, 1, 1, 8, 5), entry(1, 9, 1, 8, 5), entry(5, 17, 1, 8, 5),
                                   entry(2, 1, 6, 8, 5),  entry(3, 9, 6, 8, 5), entry(4, 17, 6, 8, 5)};
  next[2].from = CellRect{.x = 25, .y = 1, .w = 8, .h = 5, .a = 0};
  layout->set(next, 600);
  ui.sb.driver.advance(300);
  ASSERT_TRUE(layout->isWaiting);

  auto tileAt = [&](int i) { return std::dynamic_pointer_cast<Tile>(field(*layout, kTiles[i].id)); };
  tileAt(2)->lock();
  tileAt(4)->showBadge(1500);

  // A slide view below: page 2 dragged 100 points to the right.
  auto pager = SLIDEVIEW({.height = 130, .set = {.y = 165}});
  const eng::Color pageColours[] = {{0.8, 0.3, 0.3, 1}, {0.3, 0.7, 0.4, 1}, {0.3, 0.4, 0.8, 1}, {0.8, 0.7, 0.3, 1}};
  pager->onRender = [&](const SlideEvent& e) {
    removeAllChildren(e.group.get());
    if (e.idx < 0 || e.idx > 3) return;
    auto card = RECT({.set = {.width = 260, .height = 110, .parent = e.group.get()}});
    card->setFillColor(pageColours[e.idx]);
    auto label = std::make_shared<eng::Text>(eng::TextStyle{.text = "第 " + std::to_string(e.idx) + " 頁", .size = 18});
    e.group->insert(label);
  };
  pager->init(2);
  ui.sb.driver.touch(eng::TouchPhase::Began, 0, 165);
  ui.sb.driver.touch(eng::TouchPhase::Moved, 100, 165);
  ASSERT_EQ(pager->getPage(2)->x(), 100);

  // The pressed tile: the finger rests on it.
  auto pressed = tileAt(0);
  const eng::Bounds pb = pressed->container->contentBounds();
  ui.sb.driver.touch(eng::TouchPhase::Began, pb.xMin + 20, pb.yMin + 40, 1);
  ASSERT_TRUE(highlightState(pressed) && highlightState(pressed)->activeHighlight.lock());

  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "ui-gallery-4.png").string()));

  eng::PixelView px(renderer.frame());
  auto at = [&](double x, double y) { return px.straight(int((x + CX()) * 2), int((y + CY()) * 2)); };
  // The locked tile's picture is grey.
  const eng::Bounds lb = tileAt(2)->container->contentBounds();
  const eng::Rgba locked = at(lb.xMin + 30, lb.yMax - 10);
  EXPECT_NEAR(locked.r, locked.g, 0.03);
  EXPECT_NEAR(locked.g, locked.b, 0.03);
  // The badge's rectangle is red where the count leaves it uncovered.
  const eng::Bounds bb = tileAt(4)->badge->child(1)->contentBounds();
  int red = 0;
  for (double x = bb.xMin + 0.5; x < bb.xMax; x += 1)
    for (double y = bb.yMin + 0.5; y < bb.yMax; y += 1) {
      const eng::Rgba c = at(x, y);
      red += c.r > 0.55 && c.g < 0.2 && c.b < 0.2;
    }
  EXPECT_GT(red, 20);
  // Page 2 has moved 100 points right: its card now covers x 0, and the pager's own grey shows
  // between pages 1 and 2.
  const eng::Rgba page2 = at(0, 165), gap = at(-60, 165);
  EXPECT_GT(page2.b, page2.r + 0.3);
  EXPECT_NEAR(gap.r, 50 / 255.0, 0.03);
  EXPECT_NEAR(gap.b, 50 / 255.0, 0.03);
}

}  // namespace
