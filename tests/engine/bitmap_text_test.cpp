/*
 * Bitmap text is checked here in two ways: by numbers, where widths and piece positions are
 * compared with sums of glyph advances, and by pixels, where the stage is rendered and a cut of
 * the frame is inspected. The tests share a fixture that owns the engine, and the helpers reach it
 * through free functions such as stage(), device() and currentDisplayContext(), so an engine must
 * exist before any text is made. The rendering fixture sets the screen and background first, then
 * installs the renderer's hooks, and the tests build their text after that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/io/files.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/text/utf8.hpp"
#include "render_support.hpp"

namespace {

using namespace eng;
namespace fs = std::filesystem;

struct BitmapTextTest : ::testing::Test {
  Engine engine;

  // Advances are stored in units of the font's base size, so one of 16 in a font of base size 32
  // becomes 8 at size 16. The glyph is dereferenced unchecked: pass only characters the font has.
  static double advance(const BitmapFont& f, char32_t c, double size) { return f.glyph(c)->advance * size / f.baseSize(); }
  // Asks the engine's current measurer, so the expected width of a fallback character follows the
  // same metrics as the text under test.
  static double vectorWidth(const std::string& text, double size) {
    return currentDisplayContext()->measurer->measure({.text = text, .size = size}).width;
  }
};

TEST_F(BitmapTextTest, WidthsScaleWithTheSizeAndLetterSpacingAddsBetweenCharacters) {
  const auto number = BitmapFonts::load("number");
  ASSERT_TRUE(number);
  ASSERT_TRUE(number->glyph(U'@'));  // the coin
  auto small = std::make_shared<BitmapText>("@123", "number", 16);
  auto big = std::make_shared<BitmapText>("@123", "number", 32);
  double sum = 0;
  for (char32_t c : std::u32string_view(U"@123")) sum += advance(*number, c, 16);
  EXPECT_NEAR(small->width(), sum, 1e-9);
  EXPECT_NEAR(big->width(), 2 * small->width(), 1e-9);
  EXPECT_NEAR(big->height(), 2 * small->height(), 1e-9);
  EXPECT_EQ(small->pieces().size(), 4u);

  // Four characters have three gaps, so spacing 3 adds 9. The next call replaces the value instead
  // of adding to it: the width becomes the sum minus 6.
  small->setSpacing(3);
  EXPECT_NEAR(small->width(), sum + 3 * 3, 1e-9);
  small->setSpacing(-2);
  EXPECT_NEAR(small->width(), sum - 3 * 2, 1e-9);
  small->setText("7");
  EXPECT_NEAR(small->width(), advance(*number, U'7', 16), 1e-9);  // one character: no spacing
  small->setSize(48);
  EXPECT_NEAR(small->width(), advance(*number, U'7', 48), 1e-9);

  // The anchor places the measured box; lines of a block align within it.
  big->setAnchor(0, 1);
  // Anchor (0, 1) puts the origin at the bottom left corner, so the box runs upwards from y =
  // -height to 0.
  EXPECT_EQ(big->localBox(), (Bounds{0, -big->height(), big->width(), 0}));
  auto lines = std::make_shared<BitmapText>("1\n111", "number", 16);
  const double one = advance(*number, U'1', 16);
  // The longest line sets the width. The line break makes no piece of its own: piece 0 is the
  // first line, pieces 1 to 3 are the second.
  EXPECT_NEAR(lines->width(), 3 * one, 1e-9);
  EXPECT_NEAR(lines->pieces()[0].x, lines->pieces()[2].x, 1e-9);  // centred over the middle "1"
  lines->setAlign(TextAlign::Right);
  EXPECT_NEAR(lines->pieces()[0].x, lines->pieces()[3].x, 1e-9);
  lines->setAlign(TextAlign::Left);
  EXPECT_NEAR(lines->pieces()[0].x, lines->pieces()[1].x, 1e-9);
}

TEST_F(BitmapTextTest, MissingGlyphsAndUnknownOrDamagedFontsDrawThroughTheVectorFont) {
  const auto number = BitmapFonts::load("number");
  ASSERT_TRUE(number);
  auto mixed = std::make_shared<BitmapText>("1金2", "number", 20);
  ASSERT_EQ(mixed->pieces().size(), 3u);
  // Frame 0 marks a piece drawn by the vector font, and such a piece carries its text; bitmap
  // glyphs have frames above 0.
  EXPECT_GT(mixed->pieces()[0].frame, 0);
  EXPECT_EQ(mixed->pieces()[1].frame, 0);
  EXPECT_EQ(mixed->pieces()[1].text, "金");
  EXPECT_NEAR(mixed->width(), advance(*number, U'1', 20) + vectorWidth("金", 20) + advance(*number, U'2', 20), 1e-9);

  auto unknown = std::make_shared<BitmapText>("12:34", "no such font", 20);
  EXPECT_EQ(unknown->font(), nullptr);
  // Without a font the text is not split by character: five characters stay one vector piece.
  ASSERT_EQ(unknown->pieces().size(), 1u);
  EXPECT_EQ(unknown->pieces()[0].text, "12:34");
  EXPECT_NEAR(unknown->width(), vectorWidth("12:34", 20), 1e-9);
  EXPECT_EQ(BitmapFonts::load("../number"), nullptr);  // names are bare

  const fs::path root = fs::temp_directory_path() / "morvane_bmfont_damaged";
  fs::create_directories(root / "fonts/bitmap");
  // Each body breaks one thing: JSON that stops midway, no size, a string as character code, a
  // page path that climbs out of the folder, and a coordinate far beyond any picture.
  const std::pair<const char*, const char*> damaged[] = {
      {"cut", R"({"size": 32, "lineHeight": 40, "page": "cut.png", "glyphs": [{"c": 49, "x": 1)"},
      {"nosize", R"({"lineHeight": 40, "page": "p.png", "glyphs": []})"},
      {"badglyph", R"({"size": 32, "lineHeight": 40, "page": "p.png", "glyphs": [{"c": "one"}]})"},
      {"escape", R"({"size": 32, "lineHeight": 40, "page": "../../secret.png", "glyphs": []})"},
      {"huge", R"({"size": 32, "lineHeight": 40, "page": "p.png", "glyphs": [{"c": 49, "x": 1e300, "y": 0, "w": 1, "h": 1, "xo": 0, "yo": 0, "adv": 1}]})"},
  };
  for (const auto& [name, body] : damaged) std::ofstream(root / "fonts/bitmap" / (std::string(name) + ".bmf")) << body;
  // The files are written before the root moves to them. The change belongs to this test's engine,
  // so the next test finds the usual resources again.
  io::setRoots({.resources = root.string()});
  for (const auto& [name, body] : damaged) {
    EXPECT_EQ(BitmapFonts::load(name), nullptr) << name;
    // A rejected font must still leave usable text: "12" gives one vector piece, where a working
    // bitmap font would give two.
    auto t = std::make_shared<BitmapText>("12", name, 10);
    EXPECT_EQ(t->pieces().size(), 1u) << name;
  }
  fs::remove_all(root);
}

TEST_F(BitmapTextTest, ASheetHookBuildsThePageWithThePagePathAsName) {
  std::vector<std::pair<std::string, std::size_t>> asked;
  // The hook has to be set before the font's first load, because a repeated load does not ask for
  // the sheet again. It writes into a local vector by reference, so the loads must happen while
  // that vector lives.
  BitmapFonts::setSheetHook([&](const std::string& page, const std::vector<SheetFrame>& frames) {
    asked.emplace_back(page, frames.size());
    return std::make_shared<const ImageSheet>(page, io::root(io::Dir::Resources), frames);
  });
  const auto safe = BitmapFonts::load("safe");
  ASSERT_TRUE(safe);
  BitmapFonts::load("safe");  // parsed once
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "fonts/bitmap/safe.png");
  EXPECT_EQ(asked[0].second, 21u);  // the digits, the sum's signs and the money units
  // Characters come back in code point order. There are 22 of them for 21 frames, so the two
  // counts need not agree.
  EXPECT_EQ(safe->characters(), U" +,./0123456789=\u4EAC\u5104\u5146\u5343\u767E\u842C");
}

// Renders on a dark 320 x 480 screen and returns the 200 x 60 cut around the stage's origin.
struct BitmapTextRender : BitmapTextTest {
  Renderer renderer;
  void SetUp() override {
    device().setPixelSize(320, 480);
    device().setBackgroundColor(0.1, 0.1, 0.15);
    renderer.installHooks();
  }
  // At 320 x 480 one content unit is one pixel and the stage's origin is at (160, 240). Shifting
  // the frame by (-60, -210) brings it to (100, 30), the middle of the cut. The result has pixels
  // of its own, so a later render does not change an earlier cut.
  Surface cut() {
    renderer.render(stage(), true);
    Surface out = makeSurface(200, 60);
    Cairo cr(cairo_create(out.get()));
    cairo_set_source_surface(cr.get(), renderer.frame(), -60, -210);
    cairo_paint(cr.get());
    // The context is released and the surface flushed before the caller reads the pixels directly.
    cr.reset();
    cairo_surface_flush(out.get());
    return out;
  }
};

TEST_F(BitmapTextRender, TintColoursTheGlyphsAndTheVectorFallback) {
  auto text = std::make_shared<BitmapText>("88金", "flat", 40);
  stage().insert(text);
  Surface white = cut();
  text->setTint({1, 0.2, 0.2, 1});
  Surface red = cut();
  const rendertest::Ink ink = rendertest::inkOf(white.get(), 0.6f, true);
  ASSERT_GT(ink.count, 200);
  PixelView w(white.get()), r(red.get());
  int checked = 0, vectorInk = 0;
  // Only pixels that were nearly white are compared, since white times the tint is the tint
  // itself. Edge pixels are mixed with the dark background and would miss the tolerance.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x)
      if (const Rgba c = w.straight(x, y); c.r > 0.9 && c.g > 0.9 && c.b > 0.9) {
        const Rgba t = r.straight(x, y);
        EXPECT_NEAR(t.r, 1, 0.1);
        EXPECT_NEAR(t.g, 0.2, 0.1);
        ++checked;
        // The text is centred on x = 100, so its right edge is at 100 + width / 2. Taking the last
        // character as 40 wide, pixels beyond that edge minus 40 belong to the fallback character.
        vectorInk += x > 100 + text->width() / 2 - 40;
      }
  EXPECT_GT(checked, 100);
  EXPECT_GT(vectorInk, 20);  // the fallback character is drawn, and tinted too
}

TEST_F(BitmapTextRender, ClockMatchesItsReferencePicture) {
  auto text = std::make_shared<BitmapText>("12:34", "number", 40);
  stage().insert(text);
  Surface shot = cut();
  const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(screens);
  // The picture is written before any comparison, so a failing run still leaves it on disk to look
  // at.
  writePng(shot.get(), (screens / "bitmap-text-12-34.png").string());
  Surface reference = decodeImageFile(MORVANE_TEST_SOURCE_DIR "/engine/data/bitmap_text_12_34.png");
  ASSERT_TRUE(reference) << "the reference picture is missing";
  EXPECT_LT(rendertest::differingShare(shot.get(), reference.get()), 0.02);
  // And it is not a blank picture: digits cover part of the middle.
  EXPECT_GT(rendertest::inkOf(shot.get(), 0.6f, true).count, 300);
}

}  // namespace
