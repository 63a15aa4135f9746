// Pictures drawn with the emoji font (fonts-noto-color-emoji) through pango, in colour.
#pragma once

#include <cairo.h>

#include <string>

namespace art {

// Draws a glyph sequence of the emoji font with its ink box's centre at (cx, cy), scaled so that the
// longer side of the ink is `size`. Nothing is drawn, and false returned, when the font lacks one of
// its characters (no other font stands in).
bool drawGlyph(cairo_t* cr, const std::string& text, double cx, double cy, double size);

// Adds the outline of a short text in the game's bold face (a symbol it lacks from another font) to
// the path, its ink centred at (cx, cy) and its longer side `size`.
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size);

// Whether the emoji font draws every character of `text` as one picture.
bool fontDrawsGlyph(const std::string& text);

}  // namespace art
