/*
 * Checks font name resolution, text measuring, drawing and layout caching against the fonts
 * installed on the machine. Since glyph shapes and metrics differ between fonts, sizes are
 * compared within tolerances and pictures by their share of ink. The tests get their layouts from
 * a TextLayoutCache through one helper, and the drawing tests then paint them onto an image
 * surface.
 */
#include <gtest/gtest.h>

#include "engine/render/fonts.hpp"
#include "engine/render/text_layout.hpp"
#include "render_support.hpp"

namespace {

using eng::TextLayoutCache;
using eng::TextStyle;

// The style is taken by value, so one style can serve many texts without the caller's copy
// changing.
std::shared_ptr<const eng::TextLayout> get(TextLayoutCache& cache, const std::string& text, TextStyle style) {
  style.text = text;
  return cache.get(style);
}

eng::Surface drawText(TextLayoutCache& cache, const std::string& text, double size, double scale) {
  auto layout = get(cache, text, TextStyle{.font = "Droid Sans Fallback", .size = size});
  // The product is truncated to whole pixels, so the two extra pixels keep the last partial column
  // and row on the surface.
  eng::Surface s = eng::makeSurface(static_cast<int>(layout->width() * scale) + 2,
                                    static_cast<int>(layout->height() * scale) + 2);
  eng::Cairo cr(cairo_create(s.get()));
  cairo_scale(cr.get(), scale, scale);
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  layout->draw(cr.get());
  return s;
}

TEST(RenderText, PlatformFontNamesResolveToOneInstalledCjkFamily) {
  const std::string cjk = eng::resolveFontFamily("");
  EXPECT_FALSE(cjk.empty());
  EXPECT_EQ(eng::resolveFontFamily("Droid Sans Fallback"), cjk);
  EXPECT_EQ(eng::resolveFontFamily("HelveticaNeue-Bold"), cjk);
  // Resolving a result again must give the same name, so callers may pass a resolved family back
  // in.
  EXPECT_EQ(eng::resolveFontFamily(cjk), cjk);  // an installed CJK family is kept
  EXPECT_TRUE(eng::fontNameIsBold("HelveticaNeue-Bold"));
  EXPECT_FALSE(eng::fontNameIsBold("Droid Sans Fallback"));
}

TEST(RenderText, ChineseWidthGrowsWithTheTextAndFollowsTheFontSize) {
  TextLayoutCache cache;
  TextStyle style{.text = {}, .font = "Droid Sans Fallback", .size = 20};
  const double two = get(cache, "歡迎", style)->width();
  const double four = get(cache, "歡迎來到", style)->width();
  const double more = get(cache, "歡迎來到 Morvane", style)->width();
  EXPECT_NEAR(four, 80, 8);  // CJK glyphs are one em wide
  EXPECT_EQ(get(cache, "歡迎來到 Morvane", style)->missingGlyphs(), 0);
  // Two more glyphs at size 20 add about 40 units, so 30 leaves room for font differences.
  EXPECT_GT(four, two + 30);
  EXPECT_GT(more, four + 40);
  EXPECT_NEAR(get(cache, "歡迎", style)->height(), 29, 6);
  style.size = 40;
  EXPECT_NEAR(get(cache, "歡迎", style)->width(), 2 * two, 2);
}

TEST(RenderText, WrappedTextTakesTheWrapWidthAndGrowsInLines) {
  TextLayoutCache cache;
  const TextStyle one{.text = {}, .font = {}, .size = 16};
  const TextStyle wrapped{.text = {}, .font = {}, .size = 16, .wrapWidth = 50, .align = eng::TextAlign::Left};
  const std::string text = "歡迎來到問答遊戲";  // 8 glyphs: 3 lines in 50 units
  EXPECT_EQ(get(cache, text, wrapped)->width(), 50);
  // Three glyphs of 16 units take 48 of the 50, so the lines hold 3, 3 and 2 glyphs. Two lines
  // would stay below the factor 2.5.
  EXPECT_GT(get(cache, text, wrapped)->height(), 2.5 * get(cache, text, one)->height());
}

TEST(RenderText, GlyphsCoverPixelsAndDistinctGlyphsDiffer) {
  TextLayoutCache cache;
  eng::Surface a = drawText(cache, "歡", 40, 1);
  eng::Surface b = drawText(cache, "迎", 40, 1);
  eng::Surface box = drawText(cache, "口", 40, 1);
  const auto inkA = rendertest::inkOf(a.get());
  // The area is that of the whole surface, margin included, so the shares below are slightly lower
  // than for the bare glyph.
  const double area = double(cairo_image_surface_get_width(a.get())) * cairo_image_surface_get_height(a.get());
  // A real glyph inks a good part of its em box but far from all of it (an empty box inks little).
  EXPECT_GT(inkA.count / area, 0.12);
  EXPECT_LT(inkA.count / area, 0.6);
  EXPECT_GT(inkA.width(), 30);
  EXPECT_GT(rendertest::differingShare(a.get(), b.get()), 0.1);
  EXPECT_GT(rendertest::differingShare(a.get(), box.get()), 0.1);
  EXPECT_GT(rendertest::differingShare(b.get(), box.get()), 0.1);
}

TEST(RenderText, DrawingAtTwiceTheScaleInksTwiceTheWidth) {
  TextLayoutCache cache;
  eng::Surface one = drawText(cache, "歡迎來到", 20, 1);
  eng::Surface two = drawText(cache, "歡迎來到", 20, 2);
  // Antialiased edges may add or lose a pixel on either side, hence the tolerance of 4.
  EXPECT_NEAR(rendertest::inkOf(two.get()).width(), 2 * rendertest::inkOf(one.get()).width(), 4);
}

TEST(RenderText, CacheReusesLayoutsAndDropsTheLeastRecentlyUsed) {
  TextLayoutCache cache(2);
  const TextStyle s{.text = {}, .font = {}, .size = 12};
  auto first = get(cache, "一", s);
  EXPECT_EQ(get(cache, "一", s), first);
  get(cache, "二", s);
  get(cache, "一", s);  // "二" is now the least recently used
  get(cache, "三", s);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.misses(), 3u);
  // This hit also makes "一" the most recent again, so the next miss evicts "三" and not "一".
  EXPECT_EQ(get(cache, "一", s), first);
  get(cache, "二", s);
  EXPECT_EQ(cache.misses(), 4u);
  // Holding `first` keeps its layout alive, so a new layout can't reuse its address and the
  // pointer comparison stays meaningful.
  EXPECT_NE(get(cache, "一", TextStyle{.text = {}, .font = {}, .size = 13}), first);  // the style is part of the key
}

}  // namespace
