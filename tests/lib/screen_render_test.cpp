// A test screen of gradients and edge-anchored objects on a notched phone, drawn by the renderer.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/display.hpp"
#include "lib/ui_core.hpp"

namespace {

using namespace morvane;

struct ScreenRender : ::testing::Test {
  eng::Engine engine;
  eng::Renderer renderer;

  void SetUp() override {
    // 640 x 1386 pixels: content 320 x 693 at two pixels per unit; 30 units of notch, 20 of home bar.
    eng::device().setPixelSize(640, 1386);
    eng::device().setSafeAreaInsets({.top = 30, .bottom = 20});
    renderer.installHooks();
    loadScreenHelpers([](const std::string&) {});
  }

  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> o, SetOptions&& opt) {
    opt.parent = &eng::stage();
    set(o, opt);
    return o;
  }
  static std::shared_ptr<eng::Rect> box(double w, double h) { return std::make_shared<eng::Rect>(w, h); }

  eng::Rgba at(double x, double y) {  // a stage point's pixel
    return eng::PixelView(renderer.frame()).straight(int((x + CX()) * 2), int((y + CY()) * 2));
  }
  static bool near(const eng::Rgba& c, const char* hex, double tol = 0.08) {
    const Color k = *COLOR(hex);
    return std::abs(c.r - k.r) <= tol && std::abs(c.g - k.g) <= tol && std::abs(c.b - k.b) <= tol;
  }
};

TEST_F(ScreenRender, GradientsAndEdgeAnchoredObjects) {
  ASSERT_EQ(W(), 320);
  ASSERT_EQ(H(), 693);
  ASSERT_EQ(SATOP(), 25);
  add(box(W(), H()), {.gradient = "gray_2"});
  add(box(W(), 44), {.top = TOP(0, "safe"), .gradient = GradientRef{"blue_4", "lr"}});
  add(box(W(), 56), {.bottom = BOTTOM(0, "safe"), .gradient = GradientRef{"red_2", "rl"}});
  add(box(70, 240), {.left = LEFT(12), .gradient = GradientRef{"green_3", "tb"}});
  add(box(70, 240), {.right = RIGHT(12), .gradient = GradientRef{"purple_3", "bt"}});
  add(box(140, 140), {.y = -10, .gradient = GradientRef{"orange_1", "tb_lr"}, .rotation = 0});
  for (auto [x, y] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
    SetOptions corner{.tint = "#ffffff"};
    if (x < 0) corner.left = LEFT(); else corner.right = RIGHT();
    if (y < 0) corner.top = TOP(); else corner.bottom = BOTTOM();
    add(box(24, 24), std::move(corner));
  }
  add(std::make_shared<eng::Text>(eng::TextStyle{.text = "漸層與邊緣", .size = 22}),
      {.y = 150, .fillColor = "#ffffff"});

  renderer.render(eng::stage(), true);
  const auto shot = std::filesystem::temp_directory_path() / "morvane_screen_gradients.png";
  ASSERT_TRUE(renderer.screenshot(shot.string()));

  // The header lies right under the notch and runs from blue_4's start to its end.
  EXPECT_TRUE(near(at(-158, TOP(2, "safe")), "#43cea2"));
  EXPECT_TRUE(near(at(158, TOP(2, "safe")), "#185a9d"));
  EXPECT_TRUE(near(at(0, TOP(2)), "#485563"));  // the notch band shows the backdrop
  // The footer sits on the home bar's edge, drawn right to left.
  EXPECT_TRUE(near(at(158, BOTTOM(2, "safe")), "#cb2d3e"));
  EXPECT_TRUE(near(at(-158, BOTTOM(2, "safe")), "#ef473a"));
  // Side columns: top to bottom on the left, bottom to top on the right.
  EXPECT_TRUE(near(at(LEFT(47), -118), "#38ef7d"));
  EXPECT_TRUE(near(at(LEFT(47), 118), "#11998e"));
  EXPECT_TRUE(near(at(RIGHT(47), 118), "#fdb99b"));
  EXPECT_TRUE(near(at(RIGHT(47), -118), "#A770EF"));
  // The centre square runs from its top-left corner to its bottom-right corner.
  EXPECT_TRUE(near(at(-68, -78), "#F9D423"));
  EXPECT_TRUE(near(at(68, 58), "#FF4E50"));
  // White squares in the four corners of the content area.
  const std::pair<double, double> corners[] = {
      {LEFT(1), TOP(1)}, {RIGHT(1), TOP(1)}, {LEFT(1), BOTTOM(1)}, {RIGHT(1), BOTTOM(1)}};
  for (auto [x, y] : corners)
    EXPECT_TRUE(near(at(x, y), "#ffffff")) << x << "," << y;
}

}  // namespace
