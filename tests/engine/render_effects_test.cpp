#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/render/effects.hpp"
#include "render_support.hpp"

namespace {

eng::Surface solid(double r, double g, double b, double a) {
  eng::Surface s = eng::makeSurface(4, 4);
  eng::Cairo cr(cairo_create(s.get()));
  cairo_set_source_rgba(cr.get(), r, g, b, a);
  cairo_paint(cr.get());
  return s;
}

TEST(RenderEffects, BuiltInFiltersKeepCoverage) {
  eng::EffectRegistry fx;
  struct Case {
    const char* name;
    eng::EffectValues params;
    double r, g, b;
  } cases[] = {
      {"filter.grayscale", {}, 0.587, 0.587, 0.587},  // pure green at half alpha
      {"filter.duotone",
       {{"darkColor.b", 0.5}, {"lightColor.r", 1}, {"lightColor.g", 1}, {"lightColor.b", 0}},
       0.587, 0.587, 0.5 - 0.5 * 0.587},
      {"filter.brightness", {{"intensity", 0.25}}, 0.25, 1, 0.25},
  };
  for (const auto& c : cases) {
    eng::Surface s = solid(0, 1, 0, 0.5);
    ASSERT_TRUE(fx.apply(c.name, c.params, s.get())) << c.name;
    eng::PixelView px(s.get());
    EXPECT_TRUE(rendertest::near(px.straight(1, 1), c.r, c.g, c.b, 0.5, 0.03)) << c.name;
  }
  eng::Surface s = solid(0, 1, 0, 1);
  EXPECT_FALSE(fx.apply("filter.none", {}, s.get()));
  EXPECT_TRUE(rendertest::near(eng::PixelView(s.get()).straight(0, 0), 0, 1, 0));
}

// The colour polynomial maps each straight channel through its own cubic: identity by default,
// a cube on the opacity (colours kept), a constant, and results clamped to 0..1.
TEST(RenderEffects, ColorPolynomialMapsEachChannel) {
  eng::EffectRegistry fx;
  struct Case {
    const char* what;
    eng::EffectValues params;
    double r, g, b, a;
  } cases[] = {
      {"identity", {}, 0.2, 0.6, 1, 0.5},
      {"opacity cubed", {{"coefficient1.a", 0}, {"coefficient3.a", 1}}, 0.2, 0.6, 1, 0.125},
      {"red constant, green squared", {{"coefficient0.r", 0.7}, {"coefficient1.r", 0}, {"coefficient1.g", 0},
                                       {"coefficient2.g", 1}}, 0.7, 0.36, 1, 0.5},
      {"clamped", {{"coefficient1.b", 3}, {"coefficient0.g", -1}}, 0.2, 0, 1, 0.5},
  };
  for (const auto& c : cases) {
    eng::Surface s = solid(0.2, 0.6, 1, 0.5);
    ASSERT_TRUE(fx.apply("filter.colorPolynomial", c.params, s.get())) << c.what;
    EXPECT_TRUE(rendertest::near(eng::PixelView(s.get()).straight(1, 1), c.r, c.g, c.b, c.a, 0.03)) << c.what;
  }
}

// The blur spreads a lone opaque pixel evenly over a square of side 2·radius + 1, keeps its sum,
// and scales the radius by the surface's pixels per unit; its reach is the radius.
TEST(RenderEffects, BlurSpreadsOverTheRadiusScaledToPixels) {
  eng::EffectRegistry fx;
  const auto dot = [] {
    eng::Surface s = eng::makeSurface(11, 11);
    eng::PixelView(s.get()).setPremultiplied(5, 5, {1, 1, 1, 1});
    return s;
  };
  eng::Surface s = dot();
  ASSERT_TRUE(fx.apply("filter.blur", {{"radius", 1}}, s.get()));
  {
    eng::PixelView px(s.get());
    float sum = 0;
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 11; ++x) sum += px.premultiplied(x, y)[3];
    EXPECT_NEAR(sum, 1, 0.05);
    EXPECT_NEAR(px.premultiplied(4, 6)[3], 1.0 / 9, 0.01);  // inside the 3 x 3 square
    EXPECT_NEAR(px.premultiplied(5, 5)[3], 1.0 / 9, 0.01);
    EXPECT_EQ(px.premultiplied(3, 5)[3], 0);                // outside it
  }
  eng::Surface scaled = dot();
  ASSERT_TRUE(fx.apply("filter.blur", {{"radius", 1}}, scaled.get(), 2));
  eng::PixelView px(scaled.get());
  EXPECT_NEAR(px.premultiplied(3, 7)[3], 1.0 / 25, 0.01);  // radius 2 pixels: a 5 x 5 square
  EXPECT_EQ(px.premultiplied(2, 5)[3], 0);
  EXPECT_EQ(fx.reach("filter.blur", {{"radius", 6}}), 6);
  EXPECT_EQ(fx.reach("filter.brightness", {}), 0);
}

// A radius from bad content (huge, infinite, not a number, negative) blurs within the surface or not
// at all: the colour stays finite and no more than was there, and the reach is finite.
TEST(RenderEffects, BlurOfAnAbsurdRadiusStaysInRange) {
  eng::EffectRegistry fx;
  for (const float radius : {1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -3.0f}) {
    eng::Surface s = eng::makeSurface(9, 9);
    eng::PixelView(s.get()).setPremultiplied(4, 4, {1, 1, 1, 1});
    ASSERT_TRUE(fx.apply("filter.blur", {{"radius", radius}}, s.get(), 2)) << radius;
    eng::PixelView px(s.get());
    float sum = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) sum += px.premultiplied(x, y)[3];
    EXPECT_TRUE(std::isfinite(sum) && sum >= 0 && sum <= 1.01f) << radius << ": " << sum;
    const float reach = fx.reach("filter.blur", {{"radius", radius}});
    EXPECT_TRUE(std::isfinite(reach) && reach >= 0) << radius << ": " << reach;
  }
}

TEST(RenderEffects, CustomKernelsGetTheirParametersBySlotWithDefaults) {
  eng::EffectRegistry fx;
  eng::EffectArgs seen;
  fx.define({"test.probe",
             {{"width", {0, 0, 0, 0}}, {"height", {7, 0, 0, 0}}, {"size", {0, 0, 0, 0}}, {"glowColor", {1, 0, 0, 0}}},
             [&seen](const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs& a) {
               seen = a;
               for (int y = 0; y < src.height(); ++y)
                 for (int x = 0; x < src.width(); ++x) {
                   auto c = src.premultiplied(x, y);
                   c[3] = std::min(1.0f, c[3] * 2);  // coverage doubled, colour kept
                   dst.setPremultiplied(x, y, c);
                 }
             }});
  eng::Surface s = solid(0, 0, 0, 0.25);
  ASSERT_TRUE(fx.apply("test.probe", {{"size", 20}, {"width", 80}, {"other", 9}, {"height.g", 3}}, s.get()));
  EXPECT_EQ(seen[0], 80);
  EXPECT_EQ(seen[1], 7);
  EXPECT_EQ(seen.slot[1][1], 3);
  EXPECT_EQ(seen[2], 20);
  EXPECT_EQ(seen[3], 1);
  EXPECT_NEAR(eng::PixelView(s.get()).straight(2, 2).a, 0.5, 0.01);

  const eng::EffectKernel copy = [](const eng::PixelView&, eng::PixelView&, const eng::EffectArgs&) {};
  EXPECT_THROW(fx.define({"test.five", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, copy}), std::invalid_argument);
  EXPECT_THROW(fx.define({"test.nokernel", {}, nullptr}), std::invalid_argument);
  EXPECT_FALSE(fx.has("test.five"));
}

TEST(RenderEffects, BilinearSamplingBlendsNeighboursAndFadesOutside) {
  eng::Surface s = eng::makeSurface(2, 1);
  {
    eng::PixelView px(s.get());
    px.setPremultiplied(0, 0, {1, 0, 0, 1});
    px.setPremultiplied(1, 0, {0, 0, 1, 1});
  }
  eng::PixelView px(s.get());
  const auto mid = eng::sampleBilinear(px, 1.0, 0.5);
  EXPECT_NEAR(mid[0], 0.5, 0.01);
  EXPECT_NEAR(mid[2], 0.5, 0.01);
  EXPECT_NEAR(eng::sampleBilinear(px, 0.5, 0.5)[0], 1.0, 0.01);
  EXPECT_NEAR(eng::sampleBilinear(px, -0.5, 0.5)[3], 0.0, 0.01);
}

}  // namespace

namespace {

// A kernel may write colour without coverage (a glow's halo): drawn over something, it adds light.
TEST(RenderEffects, ColourAboveAlphaAddsLightWhereItIsDrawn) {
  eng::Surface halo = eng::makeSurface(2, 2);
  {
    eng::PixelView px(halo.get());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) px.setPremultiplied(x, y, {0.5f, 0, 0, 0.0f});
  }
  eng::Surface under = solid(0.2, 0.2, 0.2, 1);
  eng::Cairo cr(cairo_create(under.get()));
  cairo_set_source_surface(cr.get(), halo.get(), 0, 0);
  cairo_paint(cr.get());
  cr.reset();
  EXPECT_TRUE(rendertest::near(eng::PixelView(under.get()).straight(1, 1), 0.7, 0.2, 0.2, 1, 0.02));
}

}  // namespace
