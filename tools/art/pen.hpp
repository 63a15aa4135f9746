// The pen the generator's pictures are drawn with: the palette taken from the game's named
// gradients, the outline ink and a few path and fill helpers shared by every kind of picture.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/surface.hpp"
#include "lib/color.hpp"

namespace art {

constexpr double kPi = 3.14159265358979323846;
using C = morvane::Color;

// FNV-1a: each byte is xored in before the multiply, and the 32-bit product wraps. Reading the
// text as unsigned char keeps bytes above 127 from being sign-extended, so a text hashes alike
// wherever char is signed or not.
inline std::uint32_t hashText(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// The palette: the start and end colours of a few of the game's named gradients.
struct Palette {
  std::vector<std::pair<C, C>> pairs;
  Palette() {
    const morvane::GradientTable table;
    for (const char* n : {"blue_2", "red_2", "orange_1", "green_3", "purple_3", "yellow_5", "blue_4",
                          "red_6", "fin", "yellow_1", "blue_red_1", "green_2"}) {
      // A name the table doesn't know is skipped, which shifts the later pairs down and so changes
      // what pick() gives for a hash.
      const auto g = table.get(n);
      if (g) pairs.emplace_back(g->start, g->end);
    }
  }
  // The hash is reduced modulo the number of pairs, so at least one name must have resolved. With
  // all 12 present, a hash of 29 picks index 5.
  const std::pair<C, C>& pick(std::uint32_t h) const { return pairs[h % pairs.size()]; }
};
inline const Palette& palette() {
  static const Palette p;
  return p;
}

inline const C kInk{0.16, 0.17, 0.24, 1}, kWhite{1, 1, 1, 1}, kGold{0.98, 0.78, 0.2, 1},
    kGoldDark{0.78, 0.52, 0.08, 1}, kSkin[] = {{0.98, 0.84, 0.7, 1}, {0.89, 0.7, 0.52, 1},
                                               {0.72, 0.52, 0.36, 1}, {0.52, 0.36, 0.24, 1}};

// Alpha is kept. With k = 1.15 a channel of 0.6 moves 15% of the way to white and becomes 0.66;
// from k = 2 on the result is white.
inline C shade(const C& c, double k) {  // k < 1 darker, > 1 lighter
  if (k <= 1) return {c.r * k, c.g * k, c.b * k, c.a};
  const double t = std::min(1.0, k - 1);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// Borrows the cairo context and doesn't free it. The shape helpers only add to the current path,
// so the caller sets a source and fills or strokes afterwards; set(), vgradient() and radial()
// each replace the source.
struct Pen {
  cairo_t* cr;
  void set(const C& c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha); }
  void fillStroke(const C& fill, double line, const C& ink = kInk) {
    set(fill);
    // The path has to survive the fill, because the stroke outlines the same path and then clears
    // it.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, line);
    set(ink);
    cairo_stroke(cr);
  }
  void circle(double x, double y, double r) {
    // Without a new sub-path cairo would join the previous point to the start of the arc with a
    // line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
  }
  void rrect(double x, double y, double w, double h, double r) {
    eng::roundedRectPath(cr, {x, y, x + w, y + h}, r);
  }
  void poly(const std::vector<std::array<double, 2>>& pts) {
    cairo_new_sub_path(cr);
    for (const auto& p : pts) cairo_line_to(cr, p[0], p[1]);
    cairo_close_path(cr);
  }
  void star(double x, double y, double ro, double ri, int n = 5) {
    std::vector<std::array<double, 2>> pts;
    for (int i = 0; i < 2 * n; ++i) {
      // Starts at the top, since y grows downwards, and alternates outer and inner corners: n = 5
      // gives 10 points 36 degrees apart.
      const double a = -kPi / 2 + i * kPi / n, r = i % 2 ? ri : ro;
      pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
    }
    poly(pts);
  }
  // n thin wedges of the given length fanning round (cx, cy), as one path.
  void rays(double cx, double cy, double length, double halfWidth, int n) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    for (int i = 0; i < n; ++i) {
      cairo_rotate(cr, 2 * kPi / n);
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, length, -halfWidth);
      cairo_line_to(cr, length, halfWidth);
      cairo_close_path(cr);
    }
    // Restoring undoes the move and the turns but not the path, so the wedges stay where they were
    // built, ready to be filled.
    cairo_restore(cr);
  }
  void vgradient(double y0, double y1, const C& a, const C& b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, a.a);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, b.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so this one can be dropped at once.
    cairo_pattern_destroy(p);
  }
  // The alpha of c is ignored in favour of a0 and a1. Beyond r the last stop carries on, so a1 = 0
  // leaves the surroundings untouched even under cairo_paint.
  void radial(double x, double y, double r, const C& c, double a0, double a1) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a0);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, a1);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
  }
};

inline std::string stem(const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole text.
  const auto slash = path.rfind('/');
  std::string s = path.substr(slash + 1);
  return s.substr(0, s.rfind('.'));
}

}  // namespace art
