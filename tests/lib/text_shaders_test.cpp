#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "engine/render/effects.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/surface.hpp"
#include "lib/ui/shader/shader.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

// A 200 × 40-unit label snapshot at scale 2 with a font size of 40 units: one font size is 80
// pixels across, so 5 % is 4 px and 3 % is 2.4 px.
constexpr int kW = 400, kH = 80;
const eng::EffectValues kLabel = {{"width", 200}, {"height", 40}, {"size", 40}};

struct TextShaderTest : ::testing::Test {
  morvane::testing::Runtime rt;
  void SetUp() override {
    shader::loadOutline();
    shader::loadGlow();
  }
  // A solid block standing for a glyph: x 100..200, y 20..60, in `grey`.
  static eng::Surface glyph(double grey) {
    eng::Surface s = eng::makeSurface(kW, kH);
    eng::Cairo cr(cairo_create(s.get()));
    cairo_set_source_rgb(cr.get(), grey, grey, grey);
    cairo_rectangle(cr.get(), 100, 20, 100, 40);
    cairo_fill(cr.get());
    return s;
  }
  // The premultiplied pixel composited over an opaque grey background.
  static std::array<float, 4> over(cairo_surface_t* s, int x, int y, float bg) {
    eng::PixelView v(s);
    auto c = v.premultiplied(x, y);
    for (int k = 0; k < 3; ++k) c[k] = std::min(1.0f, c[k] + (1 - c[3]) * bg);
    return c;
  }
};

TEST_F(TextShaderTest, GlowIndexThreeShowsBlueGreenHalo) {
  eng::Surface s = glyph(0.9);
  eng::EffectValues v = kLabel;
  v["glowColor"] = 3;
  ASSERT_TRUE(eng::effects().apply("glow_text", v, s.get()));
  const auto halo = over(s.get(), 203, 40, 0);  // 0.05·S right of the edge reaches back into the glyph
  EXPECT_GT(halo[2], halo[1]);
  EXPECT_GT(halo[1], halo[0]);
  EXPECT_GT(halo[0], 0);
  EXPECT_EQ(over(s.get(), 210, 40, 0)[2], 0);  // nothing beyond the halo
  const auto inside = over(s.get(), 150, 40, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(inside[k], 0.9, 0.1) << k;
}

TEST_F(TextShaderTest, OutlineOverWhiteIsBlackEdgeAndShadow) {
  eng::Surface s = glyph(0.9);
  ASSERT_TRUE(eng::effects().apply("outline_text", kLabel, s.get()));
  const int black[][2] = {{201, 40}, {98, 40}, {150, 18}, {150, 61}, {203, 63}, {195, 63}};
  for (const auto& p : black) EXPECT_LT(over(s.get(), p[0], p[1], 1)[0], 0.05) << p[0] << "," << p[1];
  EXPECT_NEAR(over(s.get(), 96, 63, 1)[0], 1, 1e-6);   // left of the shadow, beyond the outline
  EXPECT_NEAR(over(s.get(), 150, 40, 1)[0], 0.9, 0.01);  // glyph colour kept
}

TEST_F(TextShaderTest, SizeZeroAddsNoInkOutsideTheGlyphs) {
  for (const char* name : {"outline_text", "glow_text"}) {
    SCOPED_TRACE(name);
    eng::Surface before = glyph(0.7);
    eng::Surface s = glyph(0.7);
    eng::EffectValues v = {{"width", 200}, {"height", 40}, {"glowColor", 2}};
    ASSERT_TRUE(eng::effects().apply(name, v, s.get()));
    eng::PixelView a(before.get()), b(s.get());
    int inked = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (a.premultiplied(x, y)[3] == 0 && b.premultiplied(x, y) != std::array<float, 4>{0, 0, 0, 0}) ++inked;
    EXPECT_EQ(inked, 0);
  }
}

// Glow 1-5 and the outline on a text, over black (left) and white (right), for people to look at.
TEST_F(TextShaderTest, WritesScreenshot) {
  const int rows = 6;
  eng::Surface sheet = eng::makeSurface(2 * kW, rows * kH);
  eng::Cairo out(cairo_create(sheet.get()));
  for (int col = 0; col < 2; ++col) {
    cairo_set_source_rgb(out.get(), col, col, col);
    cairo_rectangle(out.get(), col * kW, 0, kW, rows * kH);
    cairo_fill(out.get());
  }
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < 2; ++col) {
      eng::Surface label = eng::makeSurface(kW, kH);
      {
        eng::Cairo cr(cairo_create(label.get()));
        cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr.get(), 80);
        cairo_set_source_rgb(cr.get(), 1, 0.9, 0.5);
        cairo_move_to(cr.get(), 20, 66);
        cairo_show_text(cr.get(), row < 5 ? ("Glow " + std::to_string(row + 1)).c_str() : "Outline");
      }
      eng::EffectValues v = kLabel;
      v["glowColor"] = row + 1;
      ASSERT_TRUE(eng::effects().apply(row < 5 ? "glow_text" : "outline_text", v, label.get()));
      cairo_set_source_surface(out.get(), label.get(), col * kW, row * kH);
      cairo_paint(out.get());
    }
  const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(screens);
  EXPECT_TRUE(eng::writePng(sheet.get(), (screens / "text-shaders.png").string()));
}

}  // namespace
