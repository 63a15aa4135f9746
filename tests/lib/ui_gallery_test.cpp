// The first widget gallery, written to screens/ui-gallery-1.png in the build tree: primitives,
// images from a texture, a file and a sheet, a container clipping a long label, a three-column
// grid of seven cells with a highlight, a glow at its peak, a masked circle, every label kind and a
// motion with its path drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/surface.hpp"
#include "lib/motion.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/decor.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

TEST(UiGallery, WidgetsI) {
  morvane::testing::UiRuntime ui(morvane::testing::TempRoots::Resources::Shipped);
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  ASSERT_EQ(W(), 320);
  const std::string doc = ui.roots.documents();
  morvane::testing::UiRuntime::png(doc + "/tex.png", 30, 30, 0.9, 0.4, 0.2);
  morvane::testing::UiRuntime::png(doc + "/file.png", 30, 30, 0.3, 0.8, 0.4);
  {
    eng::Surface s = eng::makeSurface(64, 16);
    eng::Cairo cr(cairo_create(s.get()));
    const double c[4][3] = {{0.9, 0.2, 0.2}, {0.2, 0.8, 0.3}, {0.3, 0.5, 1}, {0.95, 0.85, 0.2}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr.get(), c[i][0], c[i][1], c[i][2]);
      cairo_rectangle(cr.get(), i * 16 + 1, 1, 14, 14);
      cairo_fill(cr.get());
    }
    cr.reset();
    ASSERT_TRUE(eng::writePng(s.get(), doc + "/sheet.png"));
  }
  ui.r.preloadSheet("gal", Json{{"path", "sheet.png"}, {"dir", "doc"}, {"width", 16}, {"height", 16}, {"numFrames", 4}},
                    Json{{{"name", "all"}, {"start", 1}, {"count", 4}, {"time", 400}}});

  // Row 1: primitives and images.
  RECT({.set = {.width = 30, .height = 30, .x = -135, .y = -215, .fillColor = "#e33"}});
  ROUND_RECT({.corner = 8, .set = {.width = 30, .height = 30, .x = -97, .y = -215, .fillColor = "#3c6"}});
  CIRCLE({.radius = 15, .set = {.x = -59, .y = -215, .fillColor = "#39f"}});
  auto sprite = SPRITE({.name = "gal", .set = {.x = -21, .y = -215, .scale = 1.8}});
  sprite->setFrame(4);
  ASSERT_TRUE(IMG(ImgOptions{.image = {.texture = ImgTexture("tex.png", "doc")}, .set = {.x = 17, .y = -215}}));
  ASSERT_TRUE(IMG(ImgOptions{.image = {.dir = "doc", .path = "file.png"}, .set = {.x = 55, .y = -215}}));
  ASSERT_TRUE(IMG(ImgOptions{.image = {.sheetName = "gal", .idx = 3}, .set = {.x = 93, .y = -215, .scale = 1.8}}));
  RECT({.corner = 0, .set = {.width = 30, .height = 30, .x = 131, .y = -215, .border = BorderOption{.width = 2}, .fillColor = "#000"}});

  // Row 2: a container 140 × 22 clipping a label far wider than itself.
  auto box = CONTAINER({.children = {RECT({.set = {.width = 400, .height = 22, .fillColor = "#456"}}),
                                     LABEL({.text = "這是一段遠比容器寬的文字，超出的部分不會畫出來 0123456789",
                                            .fontSize = 14, .color = "#fff"})},
                        .width = 140,
                        .height = 22,
                        .set = {.y = -175}});

  // Rows 3-5: a grid of seven cells in three columns, the fifth highlighted.
  auto grid = GROUP({.set = {.y = -150}});
  std::vector<std::shared_ptr<KitGroup>> cells;
  LayoutOptions lo;
  lo.data = Json::array({1, 2, 3, 4, 5, 6, 7});
  lo.parent = grid.get();
  lo.col = 3;
  lo.height = 36;
  lo.onDrawItem = [&](const LayoutItem& it) -> LayoutDrawn {
    auto cell = GROUP({.children = {ROUND_RECT({.corner = 4, .set = {.width = it.width, .height = 36, .fillColor = "#2a3a5a"}}),
                                    LABEL({.text = "格 " + it.id.dump(), .color = "#dde"})},
                       .set = {.x = it.x, .y = it.y, .parent = it.parent}});
    cells.push_back(cell);
    return cell;
  };
  drawGrid(lo);
  ASSERT_EQ(cells.size(), 7u);
  auto hl = ui.scene->showHighlight(*cells[4]);
  ASSERT_TRUE(hl);

  // Row 6: a glow at its peak and a masked circle.
  auto glow = CIRCLE({.radius = 18, .set = {.x = -130, .y = 10, .fillColor = "#ffd24a", .alpha = 0}});
  showGlowEffect(glow, 200, 5000, 200, 0, 0.9);
  auto masked = RECT({.set = {.width = 50, .height = 50, .x = -80, .y = 10, .gradient = "orange_1"}});
  setDynamicMask(*masked, "circle", 50, 50);

  // Labels: five glows over dark, an outline over white, bitmap, money, shadow, spacing and plain.
  RECT({.set = {.width = 150, .height = 140, .x = -85, .y = 115, .fillColor = "#000"}});
  const char* glowNames[] = {"red", "green", "blue", "purple", "yellow"};
  for (int i = 0; i < 5; ++i)
    GLOW_LABEL({.text = std::string("光 ") + glowNames[i], .fontSize = 16, .glowColor = glowNames[i],
                .set = {.x = -85, .y = 58.0 + i * 26}});
  RECT({.set = {.width = 140, .height = 34, .x = 80, .y = 10, .fillColor = "#fff"}});
  OUTLINE_LABEL({.text = "外框 Outline", .fontSize = 18, .set = {.x = 80, .y = 10}});
  BITMAP_LABEL({.text = "@123", .font = "number", .fontSize = 28, .set = {.x = 80, .y = 55}});
  MONEY_LABEL({.text = "1,990", .color = "#ffcc66", .set = {.x = 80, .y = 95}});
  SHADOW_LABEL({.text = "陰影標籤", .fontSize = 16, .set = {.x = 80, .y = 130}});
  SPACING_LABEL({.text = "間距字", .fontSize = 14, .spacing = 6, .set = {.x = 80, .y = 160}});
  LABEL({.text = "一般標籤 _LABEL", .set = {.x = 80, .y = 185}});

  // A motion whose path stays drawn.
  auto coin = CIRCLE({.radius = 6, .set = {.x = -140, .y = 215, .fillColor = "#fc3"}});
  motion().play(coin, {.x = 140, .y = 200, .cx1 = -60, .cy1 = 150, .cx2 = 60, .cy2 = 240, .time = 400, .showPath = true});

  ui.sb.driver.advance(600);
  EXPECT_NEAR(glow->alpha(), 0.9, 1e-6);  // held at its peak
  EXPECT_EQ(coin->x(), 140);
  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "ui-gallery-1.png").string()));

  eng::PixelView px(renderer.frame());
  auto at = [&](double x, double y) { return px.straight(int((x + CX()) * 2), int((y + CY()) * 2)); };
  const eng::Rgba bg = at(0, -196);  // nothing drawn there
  auto isBg = [&](const eng::Rgba& c) {
    return std::abs(c.r - bg.r) < 0.02 && std::abs(c.g - bg.g) < 0.02 && std::abs(c.b - bg.b) < 0.02;
  };
  // No ink outside the container's box, on the rows it covers; its own fill inside.
  for (double y = -185; y <= -165; y += 2)
    for (double x : {-160.0, -120.0, -75.0, 75.0, 120.0, 158.0}) EXPECT_TRUE(isBg(at(x, y))) << x << "," << y;
  EXPECT_FALSE(isBg(at(-60, -175)));
  EXPECT_NEAR(at(-135, -215).r, 0.93, 0.03);  // the red square
  // The highlighted cell is brighter than its neighbour at the same spot.
  const eng::Bounds b5 = cells[4]->contentBounds(), b4 = cells[3]->contentBounds();
  const eng::Rgba lit = at(b5.xMin + 4, b5.yMin + 4), plain = at(b4.xMin + 4, b4.yMin + 4);
  EXPECT_GT(lit.r + lit.g, plain.r + plain.g + 0.3);
  EXPECT_GT(at(-130, 10).r, 0.8);  // the glow at its peak
  EXPECT_TRUE(isBg(at(-80 - 23, 10 - 23)));  // the mask's corner is cut away
  EXPECT_FALSE(isBg(at(-80, 10)));
}

}  // namespace
