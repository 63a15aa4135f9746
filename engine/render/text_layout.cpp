/*
 * Turns a text style into a pango layout, measures it once and shares it through a cache. The
 * cache owns the pango context its layouts are made from; a list keeps the entries in order of use
 * and a map finds them by key. Layouts are handed out as shared pointers, so one that a caller
 * still holds outlives its eviction.
 */
#include "engine/render/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/fonts.hpp"

namespace eng {

namespace {

PangoAlignment pangoAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Left: return PANGO_ALIGN_LEFT;
    case TextAlign::Right: return PANGO_ALIGN_RIGHT;
    case TextAlign::Center: break;
  }
  return PANGO_ALIGN_CENTER;
}

// The caller owns the returned reference; TextLayoutCache releases it in its destructor.
PangoContext* makeContext() {
  PangoContext* ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(ctx, 72.0);  // one point is one content unit
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(ctx, fo);
  cairo_font_options_destroy(fo);
  return ctx;
}

// Sizes enter the key with three decimals, so styles that differ by less share one layout. The
// separator keeps font and text apart: font "A" with text "BC" must not match font "AB" with text
// "C".
std::string cacheKey(const TextStyle& s) {
  char head[96];
  std::snprintf(head, sizeof head, "%.3f|%.3f|%d|", s.size, s.wrapWidth, static_cast<int>(s.align));
  std::string key = head;
  key += s.font;
  key += '\x1f';
  key += s.text;
  return key;
}

}  // namespace

TextLayout::TextLayout(PangoContext* ctx, const TextStyle& style)
    : layout_(pango_layout_new(ctx)) {
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, resolveFontFamily(style.font).c_str());
  // Pango counts in units of 1/1024, so size 12 is passed as 12288. Sizes below 1 are laid out as
  // 1.
  pango_font_description_set_absolute_size(desc, std::max(1.0, style.size) * PANGO_SCALE);
  if (fontNameIsBold(style.font)) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout_, desc);
  pango_font_description_free(desc);
  pango_layout_set_alignment(layout_, pangoAlign(style.align));
  if (style.wrapWidth > 0) {
    pango_layout_set_width(layout_, static_cast<int>(style.wrapWidth * PANGO_SCALE));
    // Breaks between words where possible, and inside a word only when it is too long for a line
    // of its own.
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_text(layout_, style.text.c_str(), static_cast<int>(style.text.size()));
  PangoRectangle logical;
  pango_layout_get_extents(layout_, nullptr, &logical);
  // A wrapped text's box is its wrap width, so that its alignment is kept inside that box.
  width_ = style.wrapWidth > 0 ? style.wrapWidth : std::ceil(double(logical.width) / PANGO_SCALE);
  // Rounded up so that the box is never shorter than the text: 30.2 becomes 31.
  height_ = std::ceil(double(logical.height) / PANGO_SCALE);
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

void TextLayout::draw(cairo_t* cr) const {
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout_);
}

TextLayoutCache::TextLayoutCache(std::size_t capacity) : ctx_(makeContext()), capacity_(capacity) {}

TextLayoutCache::~TextLayoutCache() {
  index_.clear();
  entries_.clear();
  g_object_unref(ctx_);
}

std::shared_ptr<const TextLayout> TextLayoutCache::get(const TextStyle& style) {
  std::string key = cacheKey(style);
  if (auto it = index_.find(key); it != index_.end()) {
    // Moves the entry to the front without copying it. Splicing leaves list iterators valid, so
    // index_ needs no update.
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->layout;
  }
  ++misses_;
  auto layout = std::make_shared<const TextLayout>(ctx_, style);
  // The entry keeps its own copy of the key, because eviction must find the map's element from the
  // list's last entry.
  entries_.push_front({key, layout});
  index_[std::move(key)] = entries_.begin();
  if (entries_.size() > capacity_) {
    // The map's element goes first, while the entry that holds its key still exists.
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  return layout;
}

}  // namespace eng
