#include "tools/art/glyph.hpp"

#include <pango/pangocairo.h>

#include <algorithm>

#include "engine/render/fonts.hpp"

namespace art {

namespace {

constexpr const char* kEmojiFamily = "Noto Color Emoji";

// The layout is made under the identity matrix, so that its measures do not depend on where it is
// drawn; drawing it updates it to the context's matrix.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const std::string& family, bool bold,
                        bool fallback) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_restore(cr);
  PangoFontDescription* desc = pango_font_description_from_string(family.c_str());
  pango_font_description_set_absolute_size(desc, 100.0 * PANGO_SCALE);
  if (bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  PangoAttrList* attrs = pango_attr_list_new();
  pango_attr_list_insert(attrs, pango_attr_fallback_new(fallback));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  pango_layout_set_text(layout, text.c_str(), int(text.size()));
  return layout;
}

// A layout of `text` in the emoji font alone (no fallback), so that a missing character shows as
// an unknown glyph instead of another font's drawing.
PangoLayout* emojiLayout(cairo_t* cr, const std::string& text) {
  return makeLayout(cr, text, kEmojiFamily, false, false);
}

// Every character known and the whole text shaped into one glyph (a sequence the font joins).
bool usable(PangoLayout* layout) {
  if (pango_layout_get_unknown_glyphs_count(layout) != 0 || pango_layout_get_line_count(layout) != 1)
    return false;
  int glyphs = 0;
  for (GSList* run = pango_layout_get_line_readonly(layout, 0)->runs; run; run = run->next)
    for (int i = 0, n = static_cast<PangoGlyphItem*>(run->data)->glyphs->num_glyphs; i < n; ++i)
      glyphs += static_cast<PangoGlyphItem*>(run->data)->glyphs->glyphs[i].geometry.width > 0;
  return glyphs == 1;
}

// Moves and scales the context so that the layout's ink box is centred at (cx, cy), `size` long.
void place(cairo_t* cr, PangoLayout* layout, double cx, double cy, double size) {
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  const double w = double(ink.width) / PANGO_SCALE, h = double(ink.height) / PANGO_SCALE;
  const double k = size / std::max({w, h, 1.0});
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, k, k);
  cairo_translate(cr, -(double(ink.x) / PANGO_SCALE + w / 2), -(double(ink.y) / PANGO_SCALE + h / 2));
}

}  // namespace

bool drawGlyph(cairo_t* cr, const std::string& text, double cx, double cy, double size) {
  PangoLayout* layout = emojiLayout(cr, text);
  const bool ok = usable(layout);
  if (ok) {
    cairo_save(cr);
    place(cr, layout, cx, cy, size);
    pango_cairo_update_layout(cr, layout);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
  }
  g_object_unref(layout);
  return ok;
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, double size) {
  PangoLayout* layout = makeLayout(cr, text, eng::resolveFontFamily("SystemFont").c_str(), true, true);
  cairo_save(cr);
  place(cr, layout, cx, cy, size);
  pango_cairo_update_layout(cr, layout);
  pango_cairo_layout_path(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

bool fontDrawsGlyph(const std::string& text) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = emojiLayout(cr, text);
  const bool ok = usable(layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace art
