/*
 * Draws the pictures that need no glyph or character: stretchable frames, borders, bubble pieces,
 * masks, textures, skylines and the logo. Each function takes its size from the resource or its
 * arguments, builds a path on the pen's cairo context, then sets a source and fills or strokes,
 * which clears the path for the next shape. Where variety is wanted it comes from a hash or seed
 * passed in, so the same input gives the same picture. Bubble pieces, masks and textures choose
 * their shape from words in the resource's path, which makes file names part of the contract.
 */
#include "tools/art/plain.hpp"

#include "tools/art/glyph.hpp"

#include <string>

namespace art {

// ---- frames: rounded body, border, light top edge; stretchable (flat middle) ----

void frame(Pen& p, const Resource& r, std::uint32_t h, bool button) {
  const auto& [a, b] = palette().pick(h);
  // A 220x60 button gets a radius of 27, just under half of its 56 pixel body, so the ends are
  // nearly round and a flat middle is left to stretch. A 200x120 panel gets 14.4.
  const double w = r.w, ht = r.h, rad = std::min({w, ht} ) * (button ? 0.45 : 0.12);
  // The 3 pixel border is centred on the path, so half of it, 1.5 pixels, reaches outwards and
  // must fit in this margin.
  const double inset = 2;
  p.rrect(inset, inset, w - 2 * inset, ht - 2 * inset, rad);
  p.vgradient(0, ht, button ? shade(a, 1.15) : C{0.97, 0.96, 0.93, 1}, button ? b : C{0.88, 0.86, 0.82, 1});
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, 3);
  p.set(button ? shade(b, 0.6) : shade(a, 0.8));
  cairo_stroke(p.cr);
  p.rrect(inset + 4, inset + 3, w - 2 * inset - 8, std::max(2.0, ht * 0.18), rad * 0.6);  // light top edge
  p.set(kWhite, 0.45);
  cairo_fill(p.cr);
}

// ---- a hollow frame that goes around a picture: gold border, clear inside ----

void border(Pen& p, const Resource& r) {
  // 5% of the shorter side but at least 4 pixels: a 200x120 picture gets 6.
  const double w = r.w, ht = r.h, t = std::max(4.0, std::min(w, ht) * 0.05);
  // A stroke lies half on each side of its path, so an offset of t / 2 puts the outer edge of the
  // gold on the picture's edge. With t = 6 the gold covers 0 to 6 and the light line below runs at
  // 9.
  p.rrect(t / 2, t / 2, w - t, ht - t, t * 2);
  cairo_set_line_width(p.cr, t);
  p.set(kGold);
  cairo_stroke(p.cr);
  p.rrect(t * 1.5, t * 1.5, w - 3 * t, ht - 3 * t, t * 1.5);  // a thin light inner edge
  cairo_set_line_width(p.cr, 1.5);
  p.set(kWhite, 0.5);
  cairo_stroke(p.cr);
}

// ---- the pieces of a bullet bubble: a round left end, a round right end, a flat middle; white,
// so that the bubble's colour tints them ----

void bubblePiece(Pen& p, const Resource& r) {
  const std::string name = stem(r.path);
  const auto endsWith = [&](const char* tail) {
    const std::string t(tail);
    // The length test must come first: for a shorter name the subtraction would wrap and compare()
    // would throw.
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  // All three pieces take the same top and bottom from their height, so they line up when set side
  // by side. At 60 pixels high the body runs from 6 to 54, with a radius of 24.
  const double w = r.w, ht = r.h, top = ht * 0.1, bottom = ht * 0.9, rad = (bottom - top) / 2;
  const C edge{0.55, 0.56, 0.62, 1};
  cairo_set_line_width(p.cr, 2);
  if (endsWith("_l") || endsWith("_r")) {
    const bool left = endsWith("_l");
    // The arc's centre sits on the edge that touches the middle piece: the right edge for the left
    // end, the left edge for the right end. With y pointing down, pi/2 to 3pi/2 sweeps from the
    // bottom over the left side to the top.
    const double cx = left ? w : 0, from = left ? kPi / 2 : -kPi / 2, to = left ? 3 * kPi / 2 : kPi / 2;
    cairo_save(p.cr);
    cairo_translate(p.cr, cx, ht / 2);
    cairo_scale(p.cr, w / rad, 1);  // the end fills the piece's width
    cairo_arc(p.cr, 0, 0, rad, from, to);
    // The scale is undone before painting, because a stroke made under it would have a line of
    // uneven width.
    cairo_restore(p.cr);
    cairo_close_path(p.cr);
    p.set(kWhite);
    cairo_fill(p.cr);
    cairo_save(p.cr);
    cairo_translate(p.cr, cx, ht / 2);
    cairo_scale(p.cr, w / rad, 1);
    // One pixel further in, so that the 2 pixel line stays inside the white and meets the lines of
    // the middle piece at top + 1 and bottom - 1. This arc is left open, so no line appears at the
    // seam.
    cairo_arc(p.cr, 0, 0, rad - 1, from, to);
    cairo_restore(p.cr);
    p.set(edge);
    cairo_stroke(p.cr);
    return;
  }
  cairo_rectangle(p.cr, 0, top, w, bottom - top);
  p.set(kWhite);
  cairo_fill(p.cr);
  for (double y : {top + 1, bottom - 1}) {
    cairo_move_to(p.cr, 0, y);
    cairo_line_to(p.cr, w, y);
  }
  p.set(edge);
  cairo_stroke(p.cr);
}

// ---- textures and masks ----

void mask(Pen& p, const Resource& r) {
  const double w = r.w, ht = r.h, m = 4;
  // Black covers everything first; each branch below then leaves a path and a source for the
  // shared fill at the end.
  cairo_set_source_rgb(p.cr, 0, 0, 0);
  cairo_paint(p.cr);
  const std::string n = stem(r.path);
  // The marker's mask cuts round portraits.
  if (n.find("circle") != std::string::npos || r.path == "img/ui/marker/mask.png") {
    p.circle(w / 2, ht / 2, std::min(w, ht) / 2 - m);
    p.set(kWhite);
  } else if (n == "half") {
    // Uncovers the lower half; shifted up or down it uncovers more or less.
    cairo_set_source_rgb(p.cr, 1, 1, 1);
    cairo_rectangle(p.cr, 0, ht / 2, w, ht / 2);
  } else if (n.find("scanline") != std::string::npos) {
    // Black to white and back over the middle third: at 200 pixels high the band runs from 66.7 to
    // 133.3 and is brightest at 100.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, ht / 3, 0, 2 * ht / 3);
    cairo_pattern_add_color_stop_rgb(g, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0, 0, 0);
    cairo_set_source(p.cr, g);
    cairo_pattern_destroy(g);
    cairo_rectangle(p.cr, m, ht / 3, w - 2 * m, ht / 3);
  } else {
    p.rrect(m, m, w - 2 * m, ht - 2 * m, 0);
    p.set(kWhite);
  }
  cairo_fill(p.cr);
}

void texture(Pen& p, const Resource& r, std::uint32_t h) {
  const double w = r.w, ht = r.h;
  const std::string& path = r.path;
  // Searches the whole path, folders included, and the first matching branch below wins. A name
  // with both "hex" and "light" therefore becomes a honeycomb.
  auto has = [&](const char* s) { return path.find(s) != std::string::npos; };
  if (has("hex") || has("grid")) {
    // The side of a hexagon standing on its point. At 256 pixels it is 32, which puts columns 55.4
    // apart and rows 48 apart.
    const double s = std::min(w, ht) / 8;
    cairo_set_line_width(p.cr, 1.5);
    // Starting at -1 and running past the far side leaves no gap at the edges. In C++ -1 % 2 is
    // -1, which counts as true, so that row is shifted like the other odd ones.
    for (int row = -1; row < ht / (s * 1.5) + 1; ++row)
      for (int col = -1; col < w / (s * 1.732) + 1; ++col) {
        const double x = col * s * 1.732 + (row % 2 ? s * 0.866 : 0), y = row * s * 1.5;
        std::vector<std::array<double, 2>> pts;
        for (int i = 0; i < 6; ++i)
          pts.push_back({x + s * std::cos(kPi / 6 + i * kPi / 3), y + s * std::sin(kPi / 6 + i * kPi / 3)});
        p.poly(pts);
      }
    p.set(kWhite, 0.35);
    cairo_stroke(p.cr);
    return;
  }
  if (has("shadow") || has("reflect")) {
    const bool reflect = has("reflect");
    // The tiles' shadows fall from their top edge: the drop shadow under a tile, the shade over its picture.
    const bool fromTop = has("shadow/tile");
    cairo_rectangle(p.cr, 0, 0, w, ht);
    if (fromTop) p.vgradient(0, ht, C{0, 0, 0, 0.55}, C{0, 0, 0, 0});
    else p.vgradient(0, ht, reflect ? C{1, 1, 1, 0.55} : C{0, 0, 0, 0}, reflect ? C{1, 1, 1, 0} : C{0, 0, 0, 0.55});
    cairo_fill(p.cr);
    return;
  }
  if (has("cloud") || has("smoke")) {
    std::uint32_t s = h;
    for (int i = 0; i < 6; ++i) {
      // A generator step that wraps at 32 bits. Each puff takes different bits of it: centre x at
      // 25 to 74% of the width, y at 40 to 69% of the height, radius 20 to 34% of the shorter
      // side.
      s = s * 1103515245u + 12345u;
      const double x = w * (0.25 + ((s >> 8) % 50) / 100.0), y = ht * (0.4 + ((s >> 16) % 30) / 100.0);
      const double rr = std::min(w, ht) * (0.2 + ((s >> 4) % 15) / 100.0);
      p.radial(x, y, rr, has("smoke") ? C{0.8, 0.8, 0.82, 1} : kWhite, 0.8, 0);
      cairo_paint(p.cr);
    }
    return;
  }
  if (has("confetti")) {
    const C c = palette().pick(h).first;
    cairo_rectangle(p.cr, 0, 0, w, ht);
    p.set(c);
    cairo_fill(p.cr);
    return;
  }
  if (has("rain")) {
    cairo_move_to(p.cr, w * 0.5, 0);
    cairo_line_to(p.cr, w * 0.5, ht);
    cairo_set_line_width(p.cr, std::max(1.5, w * 0.06));
    p.set({0.8, 0.9, 1, 1}, 0.8);
    cairo_stroke(p.cr);
    return;
  }
  if (has("snow") || has("star")) {
    p.star(w / 2, ht / 2, std::min(w, ht) * 0.45, std::min(w, ht) * 0.15, has("snow") ? 6 : 4);
    p.set(kWhite);
    cairo_fill(p.cr);
    return;
  }
  if (has("wave")) {
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(p.cr, 0, ht * (0.2 + 0.2 * i));
      // Two full waves across the width, so the curve has the same height at the left and right
      // edges.
      for (double x = 0; x <= w; x += 4)
        cairo_line_to(p.cr, x, ht * (0.2 + 0.2 * i) + std::sin(x / w * 4 * kPi) * ht * 0.05);
    }
    cairo_set_line_width(p.cr, 3);
    p.set(kWhite, 0.6);
    cairo_stroke(p.cr);
    return;
  }
  // Light, glow, flare: a soft radial glow, with rays for the light textures.
  const double R = std::min(w, ht) / 2;
  if (has("ray_")) {  // sun rays that turn behind a card: spokes only
    // The glow is used as the fill of the spokes, so nothing is painted between them.
    p.rays(w / 2, ht / 2, R, R * 0.06, has("ray_2") ? 10 : 16);
    p.radial(w / 2, ht / 2, R, {1, 0.92, 0.6, 1}, 0.7, 0);
    cairo_fill(p.cr);
    return;
  }
  if (has("light") || has("flare") || has("fx_")) {
    p.rays(w / 2, ht / 2, R, R * 0.08, 12);
    p.radial(w / 2, ht / 2, R, {1, 0.95, 0.75, 1}, 0.6, 0);
    // There is no return here: the fill clears the path and the white glow below is painted over
    // the rays.
    cairo_fill(p.cr);
  }
  p.radial(w / 2, ht / 2, R, kWhite, 0.9, 0);
  cairo_paint(p.cr);
}

// Builds one closed outline from left to right. The generator steps once per building whether
// `tall` is set or not, so a seed gives the same widths for tall and low rows.
void skyline(Pen& p, double w, double bottom, double base, std::uint32_t seed, const C& c, double scale, bool tall) {
  std::uint32_t s = seed;
  cairo_move_to(p.cr, 0, bottom);
  for (double x = 0; x < w;) {
    s = s * 1103515245u + 12345u;
    // 20 to 69 units wide; tall buildings are 40 to 199 high and low ones 14 to 63. `scale` must
    // be positive, since the loop ends only when the widths have passed w.
    const double bw = (20 + (s >> 8) % 50) * scale;
    const double bh = (tall ? 40 + (s >> 16) % 160 : 14 + (s >> 16) % 50) * scale;
    cairo_line_to(p.cr, x, base - bh);
    if (tall && (s >> 4) % 4 == 0) cairo_line_to(p.cr, x + bw / 2, base - bh - 30 * scale);  // a spire
    cairo_line_to(p.cr, x + bw, base - bh);
    cairo_line_to(p.cr, x + bw, base);
    x += bw;
  }
  // The last building may reach beyond w, so the outline comes back to the right edge before it
  // closes.
  cairo_line_to(p.cr, w, bottom);
  cairo_close_path(p.cr);
  p.set(c);
  cairo_fill(p.cr);
}

void logo(Pen& p, const Resource& r) {
  const double w = r.w, h = r.h, line = h * 0.05;
  const C red{0.86, 0.24, 0.32, 1};
  p.rrect(h * 0.35, h * 0.12, w - h * 0.35 - line, h * 0.76, h * 0.22);
  p.vgradient(h * 0.12, h * 0.88, {0.99, 0.56, 0.22, 1}, red);
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, line);
  p.set(kGold);
  cairo_stroke(p.cr);
  p.circle(h * 0.48, h / 2, h * 0.42);
  p.fillStroke({0.2, 0.6, 0.95, 1}, line);
  // drawText must leave the letters as the current path, because the colour is set and filled only
  // afterwards.
  drawText(p.cr, "?", h * 0.48, h / 2, h * 0.5);
  p.set(kWhite);
  cairo_fill(p.cr);
  // Centres the name between the bubble, whose circle ends at 0.9 h, and the rim on the right. For
  // 600x150, cx is 367.5 and size 332.1. The banner must be wider than 1.3 h for size to be
  // positive.
  const double cx = h * 0.95 + (w - h * 0.95 - line) / 2, cy = h / 2, size = (w - h * 1.3) * 0.82;
  // A dark copy, shifted right and down, goes first so that the white one on top leaves it showing
  // as a shadow.
  drawText(p.cr, "MORVANE", cx + h * 0.03, cy + h * 0.035, size);
  p.set(shade(red, 0.5));
  cairo_fill(p.cr);
  drawText(p.cr, "MORVANE", cx, cy, size);
  p.set(kWhite);
  cairo_fill(p.cr);
}

}  // namespace art
