#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"
#include "render_support.hpp"

namespace {

namespace fs = std::filesystem;

// A 160 x 200 rectangle in the middle of a 320 x 480 frame (one pixel per unit), filled with an
// 8 x 8 texture whose quadrants are red, green (top right), blue (bottom left) and white.
class ImageFill : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::device().setPixelSize(320, 480);
    renderer.installHooks();
    dir = fs::temp_directory_path() /
          ("morvane_image_fill_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
    eng::Surface tex = eng::makeSurface(8, 8);
    eng::Cairo cr(cairo_create(tex.get()));
    const double quads[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr.get(), quads[i][0], quads[i][1], quads[i][2]);
      cairo_rectangle(cr.get(), (i % 2) * 4, (i / 2) * 4, 4, 4);
      cairo_fill(cr.get());
    }
    cr.reset();
    ASSERT_TRUE(eng::writePng(tex.get(), (dir / "grid.png").string()));
    rect = std::make_shared<eng::Rect>(160, 200);
    eng::stage().insert(rect);
  }
  void TearDown() override { fs::remove_all(dir); }

  void fill(eng::TextureWrap wrap, double sx, double sy) {
    rect->setFill(eng::Paint::fromImage(
        {.file = "grid.png", .baseDir = dir.string(), .wrap = wrap, .scaleX = sx, .scaleY = sy}));
  }
  // The rectangle's pixels as drawn.
  eng::Surface drawn() {
    renderer.render(eng::stage());
    eng::Surface out = eng::makeSurface(160, 200);
    eng::Cairo cr(cairo_create(out.get()));
    cairo_set_source_surface(cr.get(), renderer.frame(), -80, -140);
    cairo_paint(cr.get());
    return out;
  }
  eng::Rgba at(cairo_surface_t* s, int x, int y) { return eng::PixelView(s).straight(x, y); }

  eng::Engine engine;
  eng::Renderer renderer;
  fs::path dir;
  std::shared_ptr<eng::Rect> rect;
};

TEST_F(ImageFill, RepeatsAtItsTextureScaleLikeTheReference) {
  fill(eng::TextureWrap::Repeat, 0.1, 0.07);
  rect->setBlendMode(eng::BlendMode::Add);  // as the grid weather draws it
  const eng::Surface got = drawn();
  const eng::Surface want = eng::decodeImageFile(MORVANE_TEST_SOURCE_DIR "/engine/data/image_fill_repeat.png");
  ASSERT_TRUE(want);
  // The reference samples each texel sharply; the renderer filters, which blends the colours of
  // neighbouring quadrants within a texel (two pixels) of their edge, by a quarter mostly.
  EXPECT_LT(rendertest::differingShare(got.get(), want.get(), 0.3), 0.1);
  EXPECT_EQ(rendertest::differingShare(got.get(), want.get(), 0.45), 0.0);
  // Tiles of 16 x 14 centred on the rectangle: the one in the middle starts at 72, 93.
  EXPECT_TRUE(rendertest::near(at(got.get(), 76, 96), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(got.get(), 76 + 16 * 3, 96 - 14 * 5), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(got.get(), 84, 103), 1, 1, 1));
}

TEST_F(ImageFill, ClampStretchesTheEdgesWhereRepeatTiles) {
  fill(eng::TextureWrap::Clamp, 0.1, 0.07);
  const eng::Surface clamp = drawn();
  fill(eng::TextureWrap::Repeat, 0.1, 0.07);
  const eng::Surface repeat = drawn();
  // The picture itself is the same in the middle.
  for (auto [x, y] : {std::pair{76, 96}, {84, 96}, {76, 103}, {84, 103}})
    EXPECT_TRUE(rendertest::near(at(clamp.get(), x, y), at(repeat.get(), x, y).r, at(repeat.get(), x, y).g,
                                 at(repeat.get(), x, y).b));
  // Outside it, clamp carries the nearest edge texel to the rectangle's corners.
  EXPECT_TRUE(rendertest::near(at(clamp.get(), 1, 1), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(clamp.get(), 158, 1), 0, 1, 0));
  EXPECT_TRUE(rendertest::near(at(clamp.get(), 1, 198), 0, 0, 1));
  EXPECT_TRUE(rendertest::near(at(clamp.get(), 158, 198), 1, 1, 1));
  EXPECT_TRUE(rendertest::near(at(clamp.get(), 4, 103), 0, 0, 1)) << "left of the picture's lower half";
  EXPECT_TRUE(rendertest::near(at(repeat.get(), 4, 103), 1, 1, 1)) << "a tile's right half";
  // Nothing is drawn beyond the shape, and a scale of 1 stretches the picture over it.
  renderer.render(eng::stage());
  EXPECT_TRUE(rendertest::near(eng::PixelView(renderer.frame()).straight(78, 240), 0, 0, 0));
  fill(eng::TextureWrap::Repeat, 1, 1);
  const eng::Surface whole = drawn();
  EXPECT_TRUE(rendertest::near(at(whole.get(), 40, 50), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(at(whole.get(), 120, 150), 1, 1, 1));
}

}  // namespace
