#include <gtest/gtest.h>

#include <cairo.h>

#include <any>
#include <filesystem>

#include "engine/render/effects.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/surface.hpp"
#include "lib/_R.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/shader/shader.hpp"
#include "lib/vantleEx.hpp"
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

// The kit loads both text-effect modules; the manifest's walk, listing them again, finds them
// loaded and does not run them a second time (an effect redefined in between stays as it is).
TEST_F(TextShaderTest, EachModuleRunsOnceForTheKitAndTheManifest) {
  const struct {
    const char* path;
    const char* effect;
  } rows[] = {{"lib/ui/shader/outline", "outline_text"}, {"lib/ui/shader/glow", "glow_text"}};
  ResourceCache& r = loadR();
  loadUiKit();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_TRUE(isModuleLoaded(row.path)) << "recorded as loaded by the kit";
    eng::effects().define({row.effect, {{"marker"}}, [](const eng::PixelView&, eng::PixelView&, const eng::EffectArgs&) {}});
    Json manifest = {{"shader", {row.path}}};
    r.preloadAll(manifest);
    ASSERT_TRUE(eng::effects().has(row.effect));
    EXPECT_EQ(eng::effects().find(row.effect)->params.front().name, "marker") << "the module ran again";
  }
}

// The folder's further modules describe their effects and leave the engine's registry alone.
TEST_F(TextShaderTest, FurtherModulesDescribeWithoutRegistering) {
  struct Row {
    const char* path;
    const char* name;
    bool time;
    std::vector<shader::EffectParamRange> params;
    std::vector<std::string> chain;
  };
  const std::vector<Row> rows = {
      {"lib/ui/shader/monitor", "monitor", true, {{"p1", 0.5f, 0, 4}, {"p2", 1, 0, 4}, {"p3", 0.2f, 0, 4}}, {}},
      {"lib/ui/shader/multi", "eliteMulti", false, {}, {"filter.hue", "filter.saturation", "filter.brightness"}},
      {"lib/ui/shader/sphere", "sphere", true, {}, {}},
      {"lib/ui/shader/water", "water", true, {{"h", 1.2f, 0, 4}, {"v", 1.2f, 0, 4}}, {}},
  };
  shader::registerModules();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const auto d = std::any_cast<shader::EffectDescription>(requireModule(row.path));
    EXPECT_EQ(d.name, row.name);
    EXPECT_EQ(d.timeDependent, row.time);
    ASSERT_EQ(d.params.size(), row.params.size());
    for (std::size_t i = 0; i < d.params.size(); ++i) {
      EXPECT_EQ(d.params[i].name, row.params[i].name);
      EXPECT_FLOAT_EQ(d.params[i].defaultValue, row.params[i].defaultValue);
      EXPECT_EQ(d.params[i].max, row.params[i].max);
    }
    EXPECT_EQ(d.chain, row.chain);
    EXPECT_NE(bool(d.kernel), !row.chain.empty()) << "a kernel or a chain";
    EXPECT_FALSE(eng::effects().has(row.name));
  }
}

TEST_F(TextShaderTest, FurtherEffectsDrawAsDescribed) {
  const auto px = [](const eng::Surface& s, int x, int y) { return eng::PixelView(s.get()).premultiplied(x, y); };
  {  // monitor: blue, lifted by p3, the band on where sin(y/200 - 3t) passes 0.8 and off at t = 0
    const auto monitor = shader::describeMonitor();
    const struct {
      double t, p3;
      float red;
    } cases[] = {{0, 0, 0.3f}, {0, 0.2, 0.5f}, {(0.2 - 1.5707963 + 2 * 3.14159265) / 3, 0, 0.5f}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.t);
      eng::Surface s = glyph(1);
      ASSERT_TRUE(monitor.apply({{"p1", 0}, {"p3", c.p3}}, s.get(), c.t));
      const auto in = px(s, 150, 40);
      EXPECT_NEAR(in[0], c.red, 0.02);
      EXPECT_NEAR(in[2], std::min(1.0f, c.red - 0.3f + 0.52f), 0.02);
      EXPECT_EQ(px(s, 50, 40)[3], 0) << "nothing outside the picture";
    }
  }
  {  // water: (h, v) 1.2 magnifies from the top left; the ripple runs with time
    const auto water = shader::describeWater();
    eng::Surface a = glyph(1), b = glyph(1);
    ASSERT_TRUE(water.apply({}, a.get(), 0));
    ASSERT_TRUE(water.apply({}, b.get(), 1));
    EXPECT_EQ(px(a, 110, 48)[3], 0);
    EXPECT_GT(px(a, 230, 48)[3], 0.9);
    int differ = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) differ += px(a, x, y) != px(b, x, y);
    EXPECT_GT(differ, 0);
  }
  {  // sphere: nothing outside the ball; the picture turns by t/7 radians a second
    const auto sphere = shader::describeSphere();
    const auto halves = [] {  // left half red, right half blue
      eng::Surface s = eng::makeSurface(kW, kH);
      eng::Cairo cr(cairo_create(s.get()));
      cairo_set_source_rgb(cr.get(), 1, 0, 0);
      cairo_rectangle(cr.get(), 0, 0, kW / 2, kH);
      cairo_fill(cr.get());
      cairo_set_source_rgb(cr.get(), 0, 0, 1);
      cairo_rectangle(cr.get(), kW / 2, 0, kW / 2, kH);
      cairo_fill(cr.get());
      return s;
    };
    eng::Surface still = halves(), turned = halves();
    ASSERT_TRUE(sphere.apply({}, still.get(), 0));
    ASSERT_TRUE(sphere.apply({}, turned.get(), 7 * 3.14159265 / 4));  // a quarter of the picture
    EXPECT_EQ(px(still, 0, 0)[3], 0);
    EXPECT_GT(px(still, 220, 40)[2], 0.9);
    EXPECT_GT(px(turned, 220, 40)[0], 0.9);
  }
  {  // eliteMulti: hue, saturation and brightness in turn; their defaults change nothing
    const auto multi = shader::describeMulti();
    const struct {
      eng::EffectValues values;
      std::array<float, 3> expected;
    } cases[] = {{{}, {0.9f, 0.9f, 0.9f}}, {{{"saturation", 0}}, {0.9f, 0.9f, 0.9f}}};
    for (const auto& c : cases) {
      eng::Surface s = glyph(0.9);
      ASSERT_TRUE(multi.apply(c.values, s.get()));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(px(s, 150, 40)[k], c.expected[k], 0.01) << k;
    }
    eng::Surface red = eng::makeSurface(4, 4);
    {
      eng::Cairo cr(cairo_create(red.get()));
      cairo_set_source_rgb(cr.get(), 1, 0, 0);
      cairo_paint(cr.get());
    }
    eng::Surface grey = eng::makeSurface(4, 4), green = eng::makeSurface(4, 4);
    for (auto* s : {&grey, &green}) {
      eng::Cairo cr(cairo_create(s->get()));
      cairo_set_source_surface(cr.get(), red.get(), 0, 0);
      cairo_paint(cr.get());
    }
    ASSERT_TRUE(multi.apply({{"saturation", 0}}, grey.get()));
    EXPECT_NEAR(px(grey, 1, 1)[0], px(grey, 1, 1)[1], 0.01) << "red without saturation is grey";
    ASSERT_TRUE(multi.apply({{"angle", 120}, {"intensity", 0.1}}, green.get()));
    EXPECT_GT(px(green, 1, 1)[1], px(green, 1, 1)[0]) << "red turned by 120 degrees is green";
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
