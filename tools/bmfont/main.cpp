// Writes the game's bitmap fonts: for each font a page PNG of its glyphs and a ".bmf" file (JSON)
// with the base size, line height and per character its page rectangle, pen offset and advance.
// Glyphs are drawn with pango over the installed CJK families; "@" of "number" is a coin.
//
// usage: morvane_bmfont <output dir>   (writes <output dir>/fonts/bitmap/<name>.bmf and .png)
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/fonts.hpp"
#include "engine/render/image_io.hpp"
#include "engine/text/utf8.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Components run from 0 to 1, as cairo takes them.
struct Rgb {
  double r, g, b;
};

// Recipe for one font. writeFont() makes one glyph entry per code point of `characters` (UTF-8),
// in that order, and `name` becomes the stem of both output files.
struct FontStyle {
  std::string name;
  std::string family;
  std::string characters;
  double size;            // pixels
  PangoWeight weight;
  double outline;         // width of the dark outline, 0 for none
  double shadow;          // drop of the shadow below the glyph, 0 for none
  Rgb top, bottom;        // fill, a vertical gradient over the line
  bool coin = false;      // "@" is drawn as a coin
};

// Both ends are included. `to` must be below the largest char value, or the loop's condition could
// never become false.
std::string ascii(char from, char to) {
  std::string s;
  for (char c = from; c <= to; ++c) s += c;
  return s;
}

// The entries are filled by position, so they must follow the order of FontStyle's fields. Where
// the last value is left out, `coin` stays false, and the "@" in the printable sets is an ordinary
// character.
std::vector<FontStyle> fontStyles() {
  const std::string upper = ascii('A', 'Z'), lower = ascii('a', 'z'), digits = ascii('0', '9');
  const std::string printable = ascii(' ', '~');
  return {
      {"number", "Noto Sans CJK TC", digits + " +-x.,:/%@", 32, PANGO_WEIGHT_BOLD, 2.5, 2, {1, 1, 1}, {0.92, 0.92, 0.92}, true},
      {"title", "Noto Serif CJK TC", upper + digits + " !?.,:-+'&", 40, PANGO_WEIGHT_BOLD, 3, 3, {1, 1, 1}, {0.85, 0.85, 0.85}},
      {"droid", "Noto Sans CJK TC", printable, 24, PANGO_WEIGHT_NORMAL, 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"mono", "Noto Sans Mono CJK TC", printable, 24, PANGO_WEIGHT_NORMAL, 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"flat", "Noto Sans CJK TC", upper + digits + " +-x.,:/%", 28, PANGO_WEIGHT_BOLD, 0, 0, {1, 1, 1}, {1, 1, 1}},
      {"corpo", "Noto Serif CJK TC", upper + lower + digits + " .,:-&'", 28, PANGO_WEIGHT_NORMAL, 0, 1.5, {1, 1, 1}, {0.9, 0.9, 0.9}},
      {"safe", "Noto Sans CJK TC", digits + " +=,./萬百千億兆京", 36, PANGO_WEIGHT_BOLD, 2.5, 0, {1, 1, 1}, {0.62, 0.64, 0.68}},
  };
}

// Measurements of one character plus its cell on the page. `w` and `h` include padding and shadow;
// they stay 0 for a character without ink, such as the space, which takes no room on the page but
// still has an advance.
struct Glyph {
  char32_t code;
  double inkX, inkY, inkW, inkH;  // pixels from the pen's top-left
  double advance;
  int pageX = 0, pageY = 0, w = 0, h = 0;
};

// Used for both measuring and drawing, so that the two agree. The caller owns the layout and must
// release it with g_object_unref.
PangoLayout* layoutFor(cairo_t* cr, const FontStyle& style, const std::string& text) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, eng::resolveFontFamily(style.family).c_str());
  pango_font_description_set_weight(desc, style.weight);
  // An absolute size is in device units, here pixels times PANGO_SCALE, so the result doesn't
  // depend on a dots-per-inch setting as a size in points would.
  pango_font_description_set_absolute_size(desc, style.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  // The layout keeps its own copy of the description, so this one can go at once.
  pango_font_description_free(desc);
  pango_layout_set_text(layout, text.c_str(), -1);
  return layout;
}

// The coin: a gold disc with a rim, an inner ring and a raised bar, sitting on the digits' middle.
void drawCoin(cairo_t* cr, double cx, double cy, double r) {
  cairo_pattern_t* fill = cairo_pattern_create_linear(cx, cy - r, cx, cy + r);
  cairo_pattern_add_color_stop_rgb(fill, 0, 1.0, 0.9, 0.45);
  cairo_pattern_add_color_stop_rgb(fill, 1, 0.88, 0.58, 0.05);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_set_source(cr, fill);
  // Keeps the circle as the current path, so that the rim below strokes the same outline.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(fill);
  cairo_set_source_rgb(cr, 0.55, 0.33, 0.0);
  // The lower limit keeps the rim visible on a small coin; the radius term takes over above about
  // 10.7 pixels.
  cairo_set_line_width(cr, std::max(1.5, r * 0.14));
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.68, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0.65, 0.4, 0.0, 0.8);
  cairo_set_line_width(cr, std::max(1.0, r * 0.08));
  cairo_stroke(cr);
  cairo_rectangle(cr, cx - r * 0.12, cy - r * 0.42, r * 0.24, r * 0.84);
  cairo_set_source_rgb(cr, 0.75, 0.48, 0.02);
  cairo_fill(cr);
}

// Works in passes: measure the characters, pack their cells to learn the page's height, draw them,
// then write the PNG and the JSON. Packing must come before drawing because the page surface is
// created at its final size. Returns false as soon as the page can't be written, or if writing the
// JSON fails.
bool writeFont(const FontStyle& style, const fs::path& dir) {
  // Only gives pango a context to measure with; nothing is drawn on it, so its size doesn't
  // matter.
  eng::Surface scratch = eng::makeSurface(4, 4);
  eng::Cairo measureCr(cairo_create(scratch.get()));
  // One sample text sets the line height and baseline for the whole font, so these don't vary with
  // the character.
  PangoLayout* line = layoutFor(measureCr.get(), style, "0Ag");
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(line, &ink, &logical);
  const double lineHeight = logical.height;
  const double baseline = pango_layout_get_baseline(line) / double(PANGO_SCALE);
  g_object_unref(line);
  // Room on each side for the outline plus one pixel for smoothed edges: an outline of 2.5 gives
  // 4, none gives 1.
  const double pad = std::ceil(style.outline + 1);

  std::vector<Glyph> glyphs;
  for (const char32_t c : eng::utf8::codepoints(style.characters)) {
    Glyph g{c, 0, 0, 0, 0, 0};
    if (style.coin && c == U'@') {
      // The coin has no font metrics, so they are made up here. At size 32, r is 11.52 and the
      // advance round(26.88) = 27; the disc is centred in that advance and its lowest point
      // touches the baseline.
      const double r = style.size * 0.36;
      g.advance = std::round(2 * r + style.size * 0.12);
      g.inkX = g.advance / 2 - r;
      g.inkY = baseline - style.size * 0.36 - r;
      g.inkW = g.inkH = 2 * r;
    } else {
      PangoLayout* layout = layoutFor(measureCr.get(), style, eng::utf8::encode(c));
      pango_layout_get_pixel_extents(layout, &ink, &logical);
      g_object_unref(layout);
      // The logical width is how far the pen moves, side bearings included; the ink rectangle only
      // says where pixels fall and may start left of the pen.
      g.advance = logical.width;
      g.inkX = ink.x;
      g.inkY = ink.y;
      g.inkW = ink.width;
      g.inkH = ink.height;
    }
    // The shadow falls straight down, so it adds to the height only. With pad 4 and shadow 2, ink
    // of 15 × 24 gets a cell of 23 × 34.
    if (g.inkW > 0 && g.inkH > 0) {
      g.w = static_cast<int>(std::ceil(g.inkW + 2 * pad));
      g.h = static_cast<int>(std::ceil(g.inkH + 2 * pad + style.shadow));
    }
    glyphs.push_back(g);
  }

  // Shelf packing, one pixel apart.
  const int pageWidth = 512;
  int x = 1, y = 1, shelf = 0;
  for (Glyph& g : glyphs) {
    if (!g.w) continue;
    // Starts a new shelf when the cell and its one-pixel gap don't fit: a cell 23 wide still fits
    // at x = 488, since 488 + 23 + 1 = 512. The new shelf starts below the tallest cell of the
    // last one.
    if (x + g.w + 1 > pageWidth) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    g.pageX = x;
    g.pageY = y;
    x += g.w + 1;
    shelf = std::max(shelf, g.h);
  }
  const int pageHeight = y + shelf + 1;

  eng::Surface page = eng::makeSurface(pageWidth, pageHeight);
  eng::Cairo cr(cairo_create(page.get()));
  // The ordered JSON type keeps keys in the order they are added, which gives the files a stable
  // layout.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Glyph& g : glyphs) {
    // Offset from the pen to the cell's corner, rounded down to whole pixels so that the glyph
    // keeps the subpixel position it was measured at. With inkX 2 and pad 4, left is -2; a cell at
    // pageX 10 puts the pen at 12 and the ink at 14, four pixels inside.
    const double left = std::floor(g.inkX - pad), top = std::floor(g.inkY - pad);
    if (g.w) {
      // The pen's top-left on the page.
      const double ox = g.pageX - left, oy = g.pageY - top;
      cairo_save(cr.get());
      // The clip keeps strokes and smoothed edges from running into neighbouring cells.
      cairo_rectangle(cr.get(), g.pageX, g.pageY, g.w, g.h);
      cairo_clip(cr.get());
      if (style.coin && g.code == U'@') {
        drawCoin(cr.get(), ox + g.inkX + g.inkW / 2, oy + g.inkY + g.inkH / 2, g.inkW / 2);
      } else {
        PangoLayout* layout = layoutFor(cr.get(), style, eng::utf8::encode(g.code));
        if (style.shadow > 0) {
          cairo_move_to(cr.get(), ox, oy + style.shadow);
          pango_cairo_layout_path(cr.get(), layout);
          cairo_set_source_rgba(cr.get(), 0, 0, 0, 0.45);
          if (style.outline > 0) {
            cairo_set_line_width(cr.get(), 2 * style.outline);
            cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr.get());
          }
          cairo_fill(cr.get());
        }
        // The shadow's fill used up the path, so it is built again at the unshifted position;
        // pango places the layout's top-left at the current point.
        cairo_move_to(cr.get(), ox, oy);
        pango_cairo_layout_path(cr.get(), layout);
        if (style.outline > 0) {
          cairo_set_source_rgb(cr.get(), 0.1, 0.08, 0.12);
          // A stroke lies half on each side of the path, hence twice the width. The fill that
          // follows covers the inner half, so it must come after the stroke.
          cairo_set_line_width(cr.get(), 2 * style.outline);
          cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
          cairo_stroke_preserve(cr.get());
        }
        // The gradient spans the whole line, not the glyph's own box, so a comma gets the shade
        // that a digit has at the same height.
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, oy, 0, oy + lineHeight);
        cairo_pattern_add_color_stop_rgb(fill, 0, style.top.r, style.top.g, style.top.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, style.bottom.r, style.bottom.g, style.bottom.b);
        cairo_set_source(cr.get(), fill);
        cairo_fill(cr.get());
        cairo_pattern_destroy(fill);
        g_object_unref(layout);
      }
      cairo_restore(cr.get());
    }
    nlohmann::ordered_json e;
    // The character is stored as its code point number, not as text.
    e["c"] = static_cast<std::uint32_t>(g.code);
    e["x"] = g.w ? g.pageX : 0;
    e["y"] = g.w ? g.pageY : 0;
    e["w"] = g.w;
    e["h"] = g.h;
    e["xo"] = g.w ? left : 0;
    e["yo"] = g.w ? top : 0;
    e["adv"] = g.advance;
    list.push_back(std::move(e));
  }
  // Drawing has to be finished and flushed before the surface's pixels are read for the PNG.
  cr.reset();
  cairo_surface_flush(page.get());

  const std::string pageName = style.name + ".png";
  if (!eng::writePng(page.get(), (dir / pageName).string())) return false;
  nlohmann::ordered_json font;
  font["name"] = style.name;
  font["size"] = style.size;
  font["lineHeight"] = lineHeight;
  font["page"] = pageName;
  font["glyphs"] = std::move(list);
  // Binary mode keeps line endings the same on every platform. If the file can't be opened, the
  // write below does nothing and the stream's state reports the failure.
  std::ofstream out(dir / (style.name + ".bmf"), std::ios::binary);
  out << font.dump(1) << "\n";
  return bool(out);
}

}  // namespace

// Exits with 2 for wrong usage and 1 at the first font that can't be written; fonts written before
// it stay on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output dir>\n", argv[0]);
    return 2;
  }
  const fs::path dir = fs::path(argv[1]) / "fonts" / "bitmap";
  std::error_code ec;
  // The error code overload doesn't throw, and its result isn't checked here: if the folder is
  // unusable, writing the first page fails and is reported below.
  fs::create_directories(dir, ec);
  for (const FontStyle& style : fontStyles())
    if (!writeFont(style, dir)) {
      std::fprintf(stderr, "morvane_bmfont: cannot write the font %s in %s\n", style.name.c_str(), dir.c_str());
      return 1;
    }
  return 0;
}
