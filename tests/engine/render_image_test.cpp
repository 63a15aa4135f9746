/*
 * Writes small generated pictures to a temporary directory and reads them back through the file
 * decoder and the image cache, then checks art that the build has put in the resource directory.
 * The fixture supplies one two-coloured sample picture and a directory that lives as long as a
 * single test. The decoder tests cover good, mislabelled, damaged and absent files; the cache test
 * builds on them by asking for one good file and one absent file repeatedly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/image_cache.hpp"
#include "engine/render/image_io.hpp"
#include "render_support.hpp"

namespace {

namespace fs = std::filesystem;

class RenderImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps the tests of this fixture apart, since each one deletes its
    // whole directory when it ends.
    dir_ = fs::temp_directory_path() /
           ("morvane_render_image_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // Left half red, right half half-transparent blue.
  static eng::Surface sample() {
    eng::Surface s = eng::makeSurface(40, 20);
    eng::Cairo cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), 1, 0, 0);
    cairo_rectangle(cr.get(), 0, 0, 20, 20);
    cairo_fill(cr.get());
    // Painted onto a cleared surface, this keeps alpha 0.5 and a straight colour of pure blue,
    // which is what the PNG check reads back as (0, 0, 1) at 0.5.
    cairo_set_source_rgba(cr.get(), 0, 0, 1, 0.5);
    cairo_rectangle(cr.get(), 20, 0, 20, 20);
    cairo_fill(cr.get());
    return s;
  }

  fs::path dir_;
};

TEST_F(RenderImage, PngAndJpegRoundTripByContentNotByName) {
  eng::Surface s = sample();
  ASSERT_TRUE(eng::writePng(s.get(), file("a.png")));
  ASSERT_TRUE(eng::writeJpeg(s.get(), file("b.png")));  // a JPEG under a PNG name
  eng::Surface png = eng::decodeImageFile(file("a.png"));
  eng::Surface jpg = eng::decodeImageFile(file("b.png"));
  ASSERT_TRUE(png && jpg);
  eng::PixelView p(png.get()), j(jpg.get());
  EXPECT_EQ(p.width(), 40);
  EXPECT_EQ(j.height(), 20);
  EXPECT_TRUE(rendertest::near(p.straight(5, 5), 1, 0, 0));
  EXPECT_TRUE(rendertest::near(p.straight(35, 5), 0, 0, 1, 0.5));
  // JPEG is lossy, so the tolerance is 0.12 instead of the default 0.06, and both sample points
  // stay 15 pixels away from the colour edge at x = 20.
  EXPECT_TRUE(rendertest::near(j.straight(5, 5), 1, 0, 0, 1, 0.12));
  // JPEG stores no alpha: half blue over white gives 0.5 * 0 + 0.5 * 1 = 0.5 for red and green, 1
  // for blue, and the pixel reads as opaque.
  EXPECT_TRUE(rendertest::near(j.straight(35, 5), 0.5, 0.5, 1, 1, 0.12));  // flattened over white
}

TEST_F(RenderImage, DamagedOrUnknownFilesDecodeToNothing) {
  eng::Surface s = sample();
  ASSERT_TRUE(eng::writeJpeg(s.get(), file("whole.jpg")));
  const auto bytes = fs::file_size(file("whole.jpg"));
  fs::copy_file(file("whole.jpg"), file("cut.jpg"));
  fs::resize_file(file("cut.jpg"), bytes / 3);
  // Each temporary stream closes at the end of its statement, so the bytes are written out before
  // the decoder opens the file.
  std::ofstream(file("text.png")) << "not an image";
  // The PNG signature is intact but no valid chunk follows, so recognising the type succeeds and
  // the failure has to come from reading the content. Binary mode keeps the signature's line-end
  // bytes unchanged on platforms that translate them.
  std::ofstream(file("head.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
  EXPECT_FALSE(eng::decodeImageFile(file("absent.png")));
  EXPECT_FALSE(eng::decodeImageFile(file("text.png")));
  EXPECT_FALSE(eng::decodeImageFile(file("head.png")));
  // A cut JPEG decodes what it holds (libjpeg fills the rest) or nothing; it never crashes.
  eng::Surface cut = eng::decodeImageFile(file("cut.jpg"));
  // Both outcomes pass, but a surface that does come back must have the full width of 40.
  if (cut) {
    EXPECT_EQ(cairo_image_surface_get_width(cut.get()), 40);
  }
}

TEST_F(RenderImage, CacheDecodesOnceAndGivesLabelledPlaceholdersForMissingFiles) {
  eng::TextLayoutCache text;
  eng::ImageCache cache(text);
  eng::Surface s = sample();
  ASSERT_TRUE(eng::writePng(s.get(), file("a.png")));
  const auto& a = cache.get(file("a.png"));
  EXPECT_FALSE(a.placeholder);
  EXPECT_EQ(a.width, 40);
  // The same surface coming back shows that the second request did not decode the file again.
  EXPECT_EQ(cache.get(file("a.png")).surface, a.surface);

  const auto& missing = cache.get(file("img/none.png"), 120, 60);
  EXPECT_TRUE(missing.placeholder);
  EXPECT_EQ(missing.width, 120);
  EXPECT_EQ(cairo_image_surface_get_height(missing.surface.get()), 60);
  int w = 0, h = 0;
  // For a missing file the call returns false yet still fills in a size, so w goes from 0 to the
  // default placeholder size.
  EXPECT_FALSE(cache.size(file("img/none.png"), w, h));
  EXPECT_EQ(w, eng::ImageCache::kPlaceholderSize);
  EXPECT_EQ(cache.get(file("img/none.png"), 120, 60).surface, missing.surface);  // kept by size
  EXPECT_EQ(cache.get(file("img/none.png")).width, eng::ImageCache::kPlaceholderSize);
  EXPECT_TRUE(cache.size(file("a.png"), w, h));
  EXPECT_EQ(h, 20);
  EXPECT_EQ(cache.size(), 1u);  // placeholders are not decoded files
  // The placeholder is opaque and carries its label's dark ink in the middle.
  eng::PixelView px(missing.surface.get());
  EXPECT_NEAR(px.straight(2, 30).a, 1.0, 1e-6);
  // The scan covers 100 x 20 = 2000 pixels around the middle of the 120 x 60 picture; the low
  // threshold of 30 avoids depending on the exact shape of the glyphs.
  int dark = 0;
  for (int x = 10; x < 110; ++x)
    for (int y = 20; y < 40; ++y) dark += px.straight(x, y).r < 0.4;
  EXPECT_GT(dark, 30);
  EXPECT_EQ(eng::baseName("img/icon/coin.png"), "coin.png");
}

}  // namespace

namespace {

// The build writes the art of tools/art/resources.json into the resource directory.
TEST(RenderPlaceholderArt, BuildWritesTheListedFilesAtTheirSizes) {
  const std::string res = MORVANE_RES_DIR;
  struct Case {
    const char* path;
    int w, h;
  } cases[] = {{"img/launch.jpg", 640, 1136}, {"img/icon/coin.png", 64, 64},
               {"img/mask/generic_mask_circle.png", 200, 200}};
  for (const auto& c : cases) {
    eng::Surface s = eng::decodeImageFile(res + "/" + c.path);
    ASSERT_TRUE(s) << c.path;
    EXPECT_EQ(cairo_image_surface_get_width(s.get()), c.w) << c.path;
    EXPECT_EQ(cairo_image_surface_get_height(s.get()), c.h) << c.path;
  }
  // A mask is white inside its shape and black at its edges.
  eng::Surface mask = eng::decodeImageFile(res + "/img/mask/generic_mask_circle.png");
  eng::PixelView px(mask.get());
  EXPECT_TRUE(rendertest::near(px.straight(100, 100), 1, 1, 1));
  EXPECT_TRUE(rendertest::near(px.straight(2, 2), 0, 0, 0));
  // The middle of the top edge is a stricter point than the corner, which lies outside a circle of
  // any size that fits: black here means the circle stops short of the border.
  EXPECT_TRUE(rendertest::near(px.straight(100, 1), 0, 0, 0));
}

}  // namespace
