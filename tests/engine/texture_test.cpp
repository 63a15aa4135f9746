/*
 * Checks textures, sheet frames and group anchors by drawing them and reading pixels back. Tests
 * that need pictures write small PNGs into the test's own folder, insert objects into the stage,
 * call render() and sample the finished frame through at(). Expected values come from small sizes
 * and pure colours, so a wrong offset or a neighbour's pixels show up as a different colour. The
 * texture memory count is compared with its value at the start of the test, not with zero.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/texture.hpp"
#include "engine/input/input.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"
#include "render_support.hpp"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// The engine is declared before the renderer, so it is built first and outlives it. The folder
// name carries the running test's name, so the tests of this suite do not share files.
struct TextureTest : ::testing::Test {
  Engine engine;
  Renderer renderer;
  fs::path dir = fs::temp_directory_path() /
                 ("morvane_texture_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

  void SetUp() override {
    fs::create_directories(dir);
    device().setPixelSize(320, 480);
    renderer.installHooks();
  }
  void TearDown() override { fs::remove_all(dir); }

  // A row of w × h cells, cell i filled with colours[i].
  std::string strip(const char* name, int w, int h, const std::vector<Color>& colours) {
    // The row is as wide as all its cells together: four colours at 10 × 12 make a 40 × 12
    // picture, with colours[2] starting at x = 20.
    Surface s = makeSurface(w * int(colours.size()), h);
    Cairo cr(cairo_create(s.get()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
      cairo_set_source_rgb(cr.get(), colours[i].r, colours[i].g, colours[i].b);
      cairo_rectangle(cr.get(), double(i) * w, 0, w, h);
      cairo_fill(cr.get());
    }
    // Lets go of the drawing context before the surface is written; s still owns the pixels.
    cr.reset();
    const std::string path = (dir / name).string();
    EXPECT_TRUE(writePng(s.get(), path));
    return path;
  }
  // Reads the frame of the latest render() call, so a change to the stage shows here only after
  // another render. Fractions of a pixel are cut off, not rounded.
  Rgba at(double x, double y) {  // a stage point's pixel (one pixel per unit)
    const Point p = stage().stageToContent({x, y});
    return PixelView(renderer.frame()).straight(int(p.x), int(p.y));
  }
};

TEST_F(TextureTest, MemoryReturnsToItsStartAndTheRendererCopyGoesWithTheLastHolder) {
  strip("a.png", 40, 20, {{1, 0, 0, 1}});
  const std::string path = (dir / "a.png").string();
  const std::size_t start = textureMemoryBytes();
  EXPECT_EQ(Texture::load("absent.png", dir.string()), nullptr);
  EXPECT_EQ(textureMemoryBytes(), start);

  auto texture = Texture::load("a.png", dir.string());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->filename(), "a.png");
  EXPECT_EQ(texture->baseDir(), dir.string());
  EXPECT_EQ(textureMemoryBytes(), start + 40 * 20 * 4);
  auto again = Texture::load("a.png", dir.string());  // shares the pixels
  EXPECT_EQ(textureMemoryBytes(), start + 40 * 20 * 4);
  // Two handles on one file still count 3200 bytes (40 × 20 pixels of 4 bytes), and releasing one
  // must leave the other usable.
  again->release();

  auto image = std::make_shared<Image>(texture);
  auto plain = std::make_shared<Image>("a.png", dir.string());  // decoded by the renderer's cache too
  // Placed away from the origin so that at(0, 0) sees the tinted image alone.
  plain->setPosition(100, 100);
  EXPECT_EQ(image->width(), 40);
  // The fill colour multiplies the picture's: red 1 × 0.5 gives the 0.5 expected below, and green
  // and blue stay 0.
  image->setFillColor({0.5, 1, 1, 1});
  image->setScale(2, 2);
  stage().insert(image);
  stage().insert(plain);
  renderer.render(stage(), true);
  renderer.render(stage(), true);  // a steady size gets a scaled copy
  EXPECT_TRUE(rendertest::near(at(0, 0), 0.5, 0, 0));
  EXPECT_GE(renderer.heldCopies(path), 3u);  // decoded, tinted, scaled
  plain->removeSelf();

  texture->release();
  EXPECT_EQ(textureMemoryBytes(), start + 40 * 20 * 4);  // the image still shows it
  renderer.render(stage(), true);
  EXPECT_TRUE(rendertest::near(at(0, 0), 0.5, 0, 0));
  // The image is the last holder now, so its removal frees both the counted memory and the
  // renderer's copies for this path, although the local pointer still exists.
  image->removeSelf();
  EXPECT_EQ(textureMemoryBytes(), start);
  EXPECT_EQ(renderer.heldCopies(path), 0u);

  auto reloaded = Texture::load("a.png", dir.string());  // loaded anew
  EXPECT_EQ(textureMemoryBytes(), start + 40 * 20 * 4);
  reloaded.reset();  // a dropped handle counts as released
  EXPECT_EQ(textureMemoryBytes(), start);
}

TEST_F(TextureTest, SheetFrameImageShowsThatFramesPixels) {
  const std::vector<Color> colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
  strip("sheet.png", 10, 12, colours);
  auto sheet = std::make_shared<const ImageSheet>("sheet.png", dir.string(), 10, 12, 4);
  // Frames count from 1: frame 3 is the blue cell at x 20..30 of the sheet, while 0 and 5 are out
  // of range for a sheet of four.
  auto frame = std::make_shared<Image>(sheet, 3);
  EXPECT_EQ(frame->width(), 10);
  EXPECT_EQ(frame->height(), 12);
  EXPECT_TRUE(frame->found());
  // At scale 4 the 10 × 12 frame covers x -20..20 and y -24..24 around the origin. The samples at
  // ±14 and ±18 lie inside it, and x = 22 lies just past the right edge, where yellow from frame 4
  // would show.
  frame->setScale(4, 4);
  stage().insert(frame);
  renderer.render(stage(), true);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {-14.0, -18.0}, {14.0, 18.0}}) {
    EXPECT_TRUE(rendertest::near(at(x, y), 0, 0, 1)) << x << ", " << y;  // frame 3 across the image
  }
  EXPECT_FALSE(rendertest::near(at(22, 0), 1, 1, 0));  // the next frame does not bleed in
  EXPECT_THROW(Image(sheet, 5), std::out_of_range);
  EXPECT_THROW(Image(sheet, 0), std::out_of_range);
}

TEST_F(TextureTest, AnchorChildrenMovesBoundsAndHitTestingWithTheAnchor) {
  auto group = std::make_shared<Group>();
  auto box = std::make_shared<Rect>(40, 20);
  box->setPosition(30, 10);  // the block spans x 10..50, y 0..20
  group->insert(box);
  group->setPosition(100, 100);
  stage().insert(group);
  // Without child anchoring the child's own offset counts: 100 + 10 to 100 + 50 across, 100 + 0 to
  // 100 + 20 down.
  EXPECT_EQ(group->contentBounds(), (Bounds{110, 100, 150, 120}));

  struct Case {
    double ax, ay;
    Bounds bounds;
  };
  // The anchor places the 40 × 20 block against the group's position (100, 100), whatever the
  // child's offset: with 0.5 it starts at 100 - 20 = 80 and 100 - 10 = 90, with 1 at 60 and 80.
  for (const Case& c : {Case{0.5, 0.5, {80, 90, 120, 110}}, Case{0, 0, {100, 100, 140, 120}},
                        Case{1, 1, {60, 80, 100, 100}}}) {
    group->setAnchorChildren(true);
    group->setAnchor(c.ax, c.ay);
    EXPECT_EQ(group->contentBounds(), c.bounds) << c.ax;
    EXPECT_EQ(box->contentBounds(), c.bounds);
    const Point inside = c.bounds.centre();
    const auto hits = input().hitTest(inside);
    EXPECT_TRUE(std::find(hits.begin(), hits.end(), box) != hits.end()) << c.ax;
    // For the anchor 0.5 this point is (125, 115), which the block covered before anchoring, so a
    // hit test on stale bounds fails here.
    const auto miss = input().hitTest({c.bounds.xMax + 5, c.bounds.yMax + 5});
    EXPECT_TRUE(std::find(miss.begin(), miss.end(), box) == miss.end()) << c.ax;
  }
  group->setAnchorChildren(false);
  EXPECT_EQ(group->contentBounds(), (Bounds{110, 100, 150, 120}));  // the anchor no longer applies

  // Drawing follows: with 0, 0 the block's top-left sits on the group's origin.
  box->setFillColor({0, 1, 0, 1});
  group->setAnchorChildren(true);
  group->setAnchor(0, 0);
  group->setPosition(0, 0);
  renderer.render(stage(), true);
  EXPECT_TRUE(rendertest::near(at(2, 2), 0, 1, 0));
  EXPECT_FALSE(rendertest::near(at(-2, -2), 0, 1, 0));
}

}  // namespace
