// screens/ui-gallery-3.png in the build tree: on the left a 256-high list of 30 rows held mid-drag,
// its scroll bar at the right edge and the pressed row lit by onTouchStart; on the right a second
// list pulled 60 points past its top and released, one frame into the spring-back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/surface.hpp"
#include "lib/color.hpp"
#include "tests/lib/ui/scroll_support.hpp"

namespace {

using eng::TouchPhase;
using namespace morvane;

constexpr double kRowH = 40, kViewW = 150, kViewH = 256;

eng::Color paint(const char* hex) {
  const Color c = *COLOR(hex);
  return {c.r, c.g, c.b, c.a};
}

void fillRows(ScrollView& view) {
  for (int i = 0; i < 30; ++i) {
    auto row = std::make_shared<eng::Group>();
    auto box = std::make_shared<eng::Rect>(kViewW, kRowH - 2);
    box->setX(kViewW / 2);
    box->setFillColor(paint(i % 2 ? "#34425f" : "#3a4a6b"));
    row->insert(box);
    auto label = std::make_shared<eng::Text>(eng::TextStyle{.text = "第 " + std::to_string(i + 1) + " 列", .size = 14});
    label->setX(40);
    label->setFillColor({0.92, 0.94, 1, 1});
    row->insert(label);
    set(row, {.y = i * kRowH + kRowH / 2, .id = "row" + std::to_string(i), .parent = &view});
    row->addListener("touch", view.rowListener());
  }
}

TEST(UiGallery, Scroll) {
  morvane::testing::ScrollRig r;
  eng::Renderer renderer;
  renderer.installHooks();
  std::shared_ptr<ScrollView> left, right;
  r.s.scene("gallery", [&](Scene& sc) {
    sc.on("onCreate", [&](Scene&) {
      left = SCROLLVIEW({.x = -78, .width = kViewW, .height = kViewH, .showBackground = true,
                         .background = "#1e2233", .showScrollbar = true});
      right = SCROLLVIEW({.x = 78, .width = kViewW, .height = kViewH, .showBackground = true,
                          .background = "#552233", .showScrollbar = true});
      fillRows(*left);
      fillRows(*right);
    });
  });
  r.s.board.gotoScene("t.gallery");
  r.s.settle();
  left->onTouchStart = [](const RowEvent& e) {
    std::static_pointer_cast<eng::Group>(e.target)->child(1)->setFillColor(paint("#f0b43c"));
  };

  // Left: scrolled to row 6 at the top, row 9 pressed until lit, then dragged up by 50 and held.
  left->scrollTo({.y = -240, .time = 0});
  double y = -128 - 240 + 9 * kRowH + kRowH / 2;
  r.s.driver.touch(TouchPhase::Began, -100, y, 1);
  r.frame(8);
  for (int i = 0; i < 5; ++i) {
    r.s.driver.touch(TouchPhase::Moved, -100, y -= 10, 1);
    r.frame();
  }
  ASSERT_EQ(left->_view->y(), -290);

  // Right: pulled down past the top, released, one frame.
  double ry = -60;
  r.s.driver.touch(TouchPhase::Began, 100, ry, 2);
  r.s.driver.touch(TouchPhase::Moved, 100, ry += 10, 2);
  for (int i = 0; i < 50; ++i) {
    r.frame();
    r.s.driver.touch(TouchPhase::Moved, 100, ry += 2, 2);
  }
  r.frame();
  ASSERT_EQ(right->_view->y(), 60);
  r.s.driver.touch(TouchPhase::Ended, 100, ry, 2);
  r.frame();
  const double pulled = right->_view->y();
  ASSERT_NEAR(pulled, 60 - 0.075 * eng::kFrameMs, 1e-9);

  renderer.render(eng::stage(), true);
  const std::filesystem::path screens = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(screens);
  ASSERT_TRUE(renderer.screenshot((screens / "ui-gallery-3.png").string()));

  const eng::PixelView px(renderer.frame());
  auto at = [&](double sx, double sy) { return px.straight(int((sx + CX()) * 2), int((sy + CY()) * 2)); };
  auto near = [](const eng::Rgba& c, const char* hex, double tol = 0.06) {
    const Color k = *COLOR(hex);
    return std::abs(c.r - k.r) <= tol && std::abs(c.g - k.g) <= tol && std::abs(c.b - k.b) <= tol;
  };
  // The lit row, where the drag has carried it.
  const double litY = -128 - 290 + 9 * kRowH + kRowH / 2;
  EXPECT_TRUE(near(at(-78 + 55, litY), "#f0b43c"));
  EXPECT_TRUE(near(at(-78 + 55, litY + kRowH), "#3a4a6b"));
  // The bar: 256 × 256 / 1200 high, its top 290 × 256 / 1200 below the window's top, 2 wide at x -5.
  const double barTop = -128 + 290 * kViewH / 1200, barH = kViewH * kViewH / 1200;
  const eng::Rgba bar = at(-5, barTop + 4), beside = at(-9, barTop + 4);  // over row 8
  EXPECT_GT(bar.r, beside.r + 0.2) << "white at 0.4 over the row";
  EXPECT_FALSE(near(at(-5, barTop + barH + 4), "#ffffff", 0.3)) << "the bar ends there";
  // The right list shows its background above the pulled rows, and its first row below that gap.
  EXPECT_TRUE(near(at(78, -128 + 10), "#552233"));
  EXPECT_TRUE(near(at(78 + 55, -128 + pulled + kRowH / 2), "#3a4a6b"));
}

}  // namespace
