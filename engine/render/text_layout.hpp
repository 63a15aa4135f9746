// Text layout with pango: one layout per (text, font, size, wrap width, alignment), cached, measured
// in content units and drawn at any scale. Layouts are made without hinting, so that a text measures
// the same at every scale factor and its drawn glyphs line up with its measured box.
#pragma once

#include <pango/pangocairo.h>

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/display/context.hpp"

namespace eng {

// A laid-out text (the style's font as the game names it, resolved through resolveFontFamily; its
// size in content units; wrap width 0 for lines broken only at "\n"). Its box is `width` x `height` content units, top-left at (0, 0).
class TextLayout {
 public:
  TextLayout(PangoContext* ctx, const TextStyle& style);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  double width() const { return width_; }
  double height() const { return height_; }
  // Characters that the resolved font cannot draw (they would show as boxes).
  int missingGlyphs() const { return pango_layout_get_unknown_glyphs_count(layout_); }
  // Draws the text with its box's top-left at the current point's origin (0, 0) of `cr`, in the
  // current source colour.
  void draw(cairo_t* cr) const;

 private:
  PangoLayout* layout_;
  double width_ = 0;
  double height_ = 0;
};

// Least-recently-used cache of layouts.
class TextLayoutCache {
 public:
  explicit TextLayoutCache(std::size_t capacity = 1024);
  ~TextLayoutCache();
  TextLayoutCache(const TextLayoutCache&) = delete;
  TextLayoutCache& operator=(const TextLayoutCache&) = delete;

  std::shared_ptr<const TextLayout> get(const TextStyle& style);
  std::size_t size() const { return entries_.size(); }
  std::size_t misses() const { return misses_; }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const TextLayout> layout;
  };
  PangoContext* ctx_;
  std::size_t capacity_;
  std::size_t misses_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace eng
