#include "tools/art/widget_art.hpp"

#include <array>
#include <initializer_list>
#include <cmath>
#include <string>

#include "tools/art/glyph.hpp"

namespace art {

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A linear source from (0, 0) to (x1, y1) in one colour, its alpha given at each stop (offset, alpha).
void fade(Pen& p, double x1, double y1, const C& c, std::initializer_list<std::array<double, 2>> stops) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, x1, y1);
  for (const auto& [at, alpha] : stops) cairo_pattern_add_color_stop_rgba(g, at, c.r, c.g, c.b, alpha);
  cairo_set_source(p.cr, g);
  cairo_pattern_destroy(g);
}

// A ring sector between radii r0 and r1, from angle a0 to a1 (radians, clockwise from +x).
void sector(Pen& p, double cx, double cy, double r0, double r1, double a0, double a1) {
  cairo_new_sub_path(p.cr);
  cairo_arc(p.cr, cx, cy, r1, a0, a1);
  cairo_arc_negative(p.cr, cx, cy, r0, a1, a0);
  cairo_close_path(p.cr);
}

// One of the clock's twenty segments: the clock draws it at the centre, turned 18° × i, tinted per
// ring (the lit rings additive), so it is white and fills the 18° just before twelve o'clock,
// leaving the middle clear for the seconds. Segment 1 then sits just after twelve and the ring runs
// down clockwise.
void clockSegment(Pen& p, const Resource& r) {
  const double c = r.w / 2.0, r1 = c - 3, r0 = r1 - 12, gap = 1.4 * kPi / 180;
  sector(p, c, c, r0, r1, -kPi * 0.6 + gap, -kPi / 2 - gap);
  cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r0, c, c, r1);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.72, 0.72, 0.72);
  cairo_pattern_add_color_stop_rgb(g, 0.6, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.9, 0.9);
  cairo_set_source(p.cr, g);
  cairo_pattern_destroy(g);
  cairo_fill(p.cr);
}

// A rain streak along x, the way the particles turn it along their motion: a faint tail at the left,
// the drop's head at the right; thin in a transparent band.
void rainStreak(Pen& p, const Resource& r) {
  const double w = r.w, y = r.h / 2.0, head = r.h * 0.22;
  cairo_move_to(p.cr, 2, y - head * 0.3);
  cairo_line_to(p.cr, w - 4, y - head);
  cairo_arc(p.cr, w - 4, y, head, -kPi / 2, kPi / 2);
  cairo_line_to(p.cr, 2, y + head * 0.3);
  cairo_close_path(p.cr);
  fade(p, w, 0, kWhite, {{0, 0}, {0.3, 0.35}, {0.75, 0.8}, {1, 0.95}});
  cairo_fill(p.cr);
}

// A snow flake for a particle drawn some four times its picture's size and added to the screen:
// a small six-armed flake with a soft halo, the rest of the picture clear.
void snowFlake(Pen& p, const Resource& r) {
  const double c = r.w / 2.0, arm = r.w * 0.045;
  p.radial(c, c, arm * 1.8, kWhite, 0.3, 0);
  p.circle(c, c, arm * 1.8);
  cairo_fill(p.cr);
  cairo_save(p.cr);
  cairo_translate(p.cr, c, c);
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(p.cr, arm * 0.26);
  for (int i = 0; i < 6; ++i) {
    cairo_move_to(p.cr, 0, 0);
    cairo_line_to(p.cr, arm, 0);
    for (int s : {-1, 1}) {  // the twigs
      cairo_move_to(p.cr, arm * 0.55, 0);
      cairo_line_to(p.cr, arm * 0.85, s * arm * 0.28);
    }
    cairo_rotate(p.cr, kPi / 3);
  }
  p.set(kWhite, 0.9);
  cairo_stroke(p.cr);
  cairo_restore(p.cr);
  p.radial(c, c, arm * 0.45, kWhite, 1, 0.6);
  p.circle(c, c, arm * 0.45);
  cairo_fill(p.cr);
}

// A bracket over (`upper`) or under the prize: a thin gold line whose ends turn towards the prize,
// with a small diamond at its middle.
void prizeBracket(Pen& p, const Resource& r, bool upper) {
  const double w = r.w, h = r.h;
  if (!upper) {  // the lower one is the upper one mirrored
    cairo_translate(p.cr, 0, h);
    cairo_scale(p.cr, 1, -1);
  }
  const double y = h * 0.3, end = h - 3, m = 4;
  cairo_move_to(p.cr, m, end);
  cairo_curve_to(p.cr, m, y + 2, m + 4, y, m + 14, y);
  cairo_line_to(p.cr, w - m - 14, y);
  cairo_curve_to(p.cr, w - m - 4, y, w - m, y + 2, w - m, end);
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(p.cr, 5);
  p.set(kGoldDark);
  cairo_stroke_preserve(p.cr);
  cairo_set_line_width(p.cr, 2.5);
  p.set(shade(kGold, 1.2));
  cairo_stroke(p.cr);
  const double d = h * 0.26;
  p.poly({{w / 2, y - d}, {w / 2 + d * 1.4, y}, {w / 2, y + d}, {w / 2 - d * 1.4, y}});
  p.fillStroke(kGold, 1.5, kGoldDark);
}

// A ring with a light inner edge, clear inside and out, shaded from `top` to `bottom`; `width` is
// the ring's share of the picture's width.
void ring(Pen& p, const Resource& r, const C& top, const C& bottom, double width) {
  const double c = r.w / 2.0, t = r.w * width, ro = c - 2;
  p.circle(c, c, ro);
  p.circle(c, c, ro - t);
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, r.h);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(p.cr, g);
  cairo_pattern_destroy(g);
  cairo_fill(p.cr);
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_line_width(p.cr, 2);
  p.circle(c, c, ro - 1);
  p.set(kInk, 0.8);
  cairo_stroke(p.cr);
  p.circle(c, c, ro - t + 1);
  p.set(kWhite, 0.7);
  cairo_stroke(p.cr);
}

// The round portrait's frame: a gold ring.
void portraitRing(Pen& p, const Resource& r) { ring(p, r, {1, 0.9, 0.5, 1}, kGoldDark, 0.05); }

// A beaten boss's marker frame: a grey-silver ring over the greyed disc.
void beatenMarkerRing(Pen& p, const Resource& r) { ring(p, r, {0.86, 0.87, 0.9, 1}, {0.45, 0.47, 0.52, 1}, 0.09); }

// The soft round shadow under a map marker: dark in the middle, fading out well inside the edge.
void markerShadow(Pen& p, const Resource& r) {
  const double c = r.w / 2.0;
  p.radial(c, c, c * 0.9, kInk, 0.55, 0);
  cairo_paint(p.cr);
}

// ---- the flip card: a front face the content's picture stands on, a frame laid over it (clear
// inside), a back face, and the gloss and shadow the card lays over and under them ----

C cardColour(const std::string& name) {
  if (endsWith(name, "_red")) return {0.84, 0.25, 0.3, 1};
  if (endsWith(name, "_gold")) return {0.93, 0.66, 0.16, 1};
  return {0.22, 0.48, 0.88, 1};
}

void cardOutline(Pen& p, double w, double h, double inset) {
  p.rrect(inset, inset, w - 2 * inset, h - 2 * inset, w * 0.1 - inset / 2);
}

// The border every face shares: a band of the colour with a dark outer edge and a thin gold line
// inside it, small diamonds in the corners.
void cardBorder(Pen& p, double w, double h, const C& c) {
  const double band = w * 0.07;
  cardOutline(p, w, h, 1);
  cardOutline(p, w, h, 1 + band);
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
  p.vgradient(0, h, shade(c, 1.25), shade(c, 0.7));
  cairo_fill(p.cr);
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
  cardOutline(p, w, h, 1.5);
  cairo_set_line_width(p.cr, 2);
  p.set(shade(c, 0.45));
  cairo_stroke(p.cr);
  cardOutline(p, w, h, 1 + band + 2);
  cairo_set_line_width(p.cr, 1.5);
  p.set(kGold);
  cairo_stroke(p.cr);
  const double d = band * 0.45, k = 1 + band / 2;
  for (double x : {k + band * 0.6, w - k - band * 0.6})
    for (double y : {k + band * 0.6, h - k - band * 0.6}) {
      p.poly({{x, y - d}, {x + d, y}, {x, y + d}, {x - d, y}});
      p.set(kGold);
      cairo_fill(p.cr);
    }
}

void cardFront(Pen& p, double w, double h, const C& c) {
  cardOutline(p, w, h, 1);
  p.vgradient(0, h, shade(c, 1.85), shade(c, 1.55));
  cairo_fill(p.cr);
  p.radial(w / 2, h * 0.45, w * 0.6, kWhite, 0.7, 0);  // light behind the content's picture
  cardOutline(p, w, h, 1);
  cairo_fill(p.cr);
}

void cardBack(Pen& p, double w, double h, const C& c) {
  cardOutline(p, w, h, 1);
  p.vgradient(0, h, shade(c, 1.1), shade(c, 0.65));
  cairo_fill_preserve(p.cr);
  cairo_save(p.cr);
  cairo_clip(p.cr);
  const double s = w / 6;  // a lattice of diamonds
  for (double x = -h; x < w + h; x += s) {
    cairo_move_to(p.cr, x, 0);
    cairo_line_to(p.cr, x + h, h);
    cairo_move_to(p.cr, x, 0);
    cairo_line_to(p.cr, x - h, h);
  }
  cairo_set_line_width(p.cr, 1.5);
  p.set(kWhite, 0.16);
  cairo_stroke(p.cr);
  cairo_restore(p.cr);
  cardBorder(p, w, h, c);
  const double R = w * 0.28;  // the emblem: a question mark in a gold ring
  p.circle(w / 2, h / 2, R);
  p.fillStroke(shade(c, 0.8), 4, kGold);
  drawText(p.cr, "?", w / 2, h / 2, R * 1.15);
  p.set(kWhite);
  cairo_fill(p.cr);
}

void cardGloss(Pen& p, double w, double h) {
  cardOutline(p, w, h, 1);
  fade(p, w, h * 0.6, kWhite, {{0, 0.75}, {0.45, 0.25}, {0.5, 0}, {1, 0}});
  cairo_fill(p.cr);
}

void cardShadow(Pen& p, double w, double h) {
  for (int i = 0; i < 8; ++i) {  // a soft edge: rounded rectangles of growing inset, each darker
    cardOutline(p, w, h, i * w * 0.012);
    p.set({0, 0, 0, 1}, 0.12);
    cairo_fill(p.cr);
  }
}

void card(Pen& p, const Resource& r) {
  const std::string name = stem(r.path);
  const double w = r.w, h = r.h;
  const C c = cardColour(name);
  if (name.starts_with("front_")) cardFront(p, w, h, c);
  else if (name.starts_with("frame_")) cardBorder(p, w, h, c);
  else if (name.starts_with("back_")) cardBack(p, w, h, c);
  else if (name == "reflect") cardGloss(p, w, h);
  else cardShadow(p, w, h);
}

// A streak banner's background, stretched from the screen's edge: a warm band, opaque at the edge
// and fading out towards the middle of the screen, with gold lines along its top and bottom.
void streakBanner(Pen& p, const Resource& r, const C& c) {
  const double w = r.w, h = r.h, line = h * 0.04;
  cairo_rectangle(p.cr, 0, line * 2, w, h - line * 4);
  fade(p, w, 0, c, {{0, 0.92}, {0.6, 0.7}, {1, 0}});
  cairo_fill(p.cr);
  cairo_rectangle(p.cr, 0, line * 0.5, w, line);
  cairo_rectangle(p.cr, 0, h - line * 1.5, w, line);
  fade(p, w, 0, kGold, {{0, 1}, {1, 0}});
  cairo_fill(p.cr);
}

// The score gauge's frame, added at low alpha over the track: a capsule outline round the track's
// place, a faint fill inside, clear outside. It hugs the track, which takes the middle 83 % of the
// frame's height, so that the score above it stays clear of the outline.
void gaugeFrame(Pen& p, const Resource& r) {
  const double w = r.w, h = r.h, line = w * 0.08, top = h * 0.055;
  p.rrect(line, top, w - 2 * line, h - 2 * top, (w - 2 * line) / 2);
  p.set(kWhite, 0.12);
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, line);
  p.set(kWhite);
  cairo_stroke(p.cr);
}

// A spirit-stone shard flying off a broken stone: an angular sliver of crystal filling the picture,
// pale violet darkening to its point, a bright facet line down its length.
void stoneShard(Pen& p, const Resource& r) {
  const double w = r.w, h = r.h;
  cairo_move_to(p.cr, w * 0.5, h * 0.04);
  cairo_line_to(p.cr, w * 0.86, h * 0.38);
  cairo_line_to(p.cr, w * 0.6, h * 0.96);
  cairo_line_to(p.cr, w * 0.18, h * 0.56);
  cairo_close_path(p.cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w * 0.3, h);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.93, 0.88, 1);
  cairo_pattern_add_color_stop_rgb(g, 0.55, 0.68, 0.52, 0.98);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.38, 0.22, 0.72);
  cairo_set_source(p.cr, g);
  cairo_pattern_destroy(g);
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, w * 0.05);
  p.set(kWhite, 0.8);
  cairo_stroke(p.cr);
  cairo_move_to(p.cr, w * 0.5, h * 0.1);
  cairo_line_to(p.cr, w * 0.5, h * 0.62);
  cairo_line_to(p.cr, w * 0.6, h * 0.9);
  cairo_set_line_width(p.cr, w * 0.04);
  p.set(kWhite, 0.6);
  cairo_stroke(p.cr);
}

// A store card's corner tag: a ribbon turned up to the left (the label over it is turned the same
// way), in the tag's colour with a lighter top edge and a white rim; clear round it so that it hides
// little of the card beneath.
void shopTag(Pen& p, const Resource& r, const C& c) {
  const double w = r.w, h = r.h, band = h * 0.42;
  cairo_save(p.cr);
  cairo_translate(p.cr, w / 2, h / 2);
  cairo_rotate(p.cr, -23 * kPi / 180);
  p.rrect(-w * 0.44, -band / 2, w * 0.88, band, band * 0.3);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -band / 2, 0, band / 2);
  const C top = shade(c, 1.35), bottom = shade(c, 0.8);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(p.cr, g);
  cairo_pattern_destroy(g);
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, h * 0.04);
  p.set(kWhite, 0.9);
  cairo_stroke(p.cr);
  cairo_restore(p.cr);
}

// The strongbox sheet: ten 256-px frames, closed, empty and open with coins for gold (1-3), iron
// (4-6) and silver (7-9), then the strongbox offered for sale (10), a shadowed box with a price tag.
void safeFrame(Pen& p, double x0, const C& metal, int look) {
  const double s = 256, bw = 176, bh = 168, bx = x0 + (s - bw) / 2, by = (s - bh) / 2 + 6;
  cairo_t* cr = p.cr;
  // Feet and body.
  p.set(shade(metal, 0.45));
  p.rrect(bx + 14, by + bh - 6, 26, 16, 4);
  p.rrect(bx + bw - 40, by + bh - 6, 26, 16, 4);
  cairo_fill(cr);
  p.rrect(bx, by, bw, bh, 16);
  p.vgradient(by, by + bh, shade(metal, 1.25), shade(metal, 0.7));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 5);
  p.set(kInk);
  cairo_stroke(cr);
  const double ix = bx + 16, iy = by + 16, iw = bw - 32, ih = bh - 32;
  if (look == 0 || look == 3) {
    // The door, closed: a panel, a dial and a handle.
    p.rrect(ix, iy, iw, ih, 10);
    p.vgradient(iy, iy + ih, shade(metal, 1.1), shade(metal, 0.8));
    p.fillStroke(shade(metal, 1), 3);
    const double cx = ix + iw * 0.42, cy = iy + ih / 2;
    p.circle(cx, cy, 34);
    p.fillStroke(shade(metal, 0.6), 3);
    p.circle(cx, cy, 22);
    p.fillStroke(shade(metal, 1.35), 2);
    p.rays(cx, cy, 30, 3, 8);
    p.set(kInk, 0.6);
    cairo_fill(cr);
    p.rrect(ix + iw - 30, cy - 26, 14, 52, 6);
    p.fillStroke(shade(metal, 0.55), 2);
  } else {
    // Open: the dark inside, the door swung out to the left.
    p.rrect(ix, iy, iw, ih, 8);
    p.vgradient(iy, iy + ih, {0.12, 0.1, 0.1, 1}, {0.28, 0.24, 0.22, 1});
    p.fillStroke({0.1, 0.1, 0.1, 1}, 3);
    p.set(shade(metal, 0.5));
    cairo_rectangle(cr, ix + 6, iy + ih * 0.55, iw - 12, 5);
    cairo_fill(cr);
    if (look == 2) {
      // Piled coins fill the inside, with a golden glow.
      p.radial(ix + iw / 2, iy + ih * 0.7, iw * 0.7, kGold, 0.55, 0);
      p.rrect(ix, iy, iw, ih, 8);
      cairo_fill(cr);
      for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 5 - (row % 2); ++i) {
          const double cx = ix + 20 + (row % 2) * 12 + i * 24, cy = iy + ih - 16 - row * 17;
          cairo_save(cr);
          cairo_translate(cr, cx, cy);
          cairo_scale(cr, 1, 0.6);
          p.circle(0, 0, 14);
          cairo_restore(cr);
          p.fillStroke(kGold, 2, kGoldDark);
        }
      for (int i = 0; i < 4; ++i) {
        p.circle(ix + 26 + i * 30, iy + ih * 0.55 - 13, 13);
        p.fillStroke(kGold, 2, kGoldDark);
      }
    }
    p.poly({{bx - 2, by + 8}, {bx - 34, by - 4}, {bx - 34, by + bh + 4}, {bx - 2, by + bh - 8}});
    p.vgradient(by, by + bh, shade(metal, 1.2), shade(metal, 0.75));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    p.set(kInk);
    cairo_stroke(cr);
  }
  if (look == 3) {
    // For sale: the box in shadow with a gold price tag and a plus.
    p.rrect(bx, by, bw, bh, 16);
    p.set({0.05, 0.08, 0.2, 1}, 0.45);
    cairo_fill(cr);
    const double tx = x0 + s * 0.7, ty = s * 0.28;
    p.poly({{tx - 34, ty - 22}, {tx + 20, ty - 22}, {tx + 40, ty}, {tx + 20, ty + 22}, {tx - 34, ty + 22}});
    p.fillStroke(kGold, 3, kGoldDark);
    p.set(kInk);
    cairo_set_line_width(cr, 7);
    cairo_move_to(cr, tx - 22, ty);
    cairo_line_to(cr, tx + 6, ty);
    cairo_move_to(cr, tx - 8, ty - 14);
    cairo_line_to(cr, tx - 8, ty + 14);
    cairo_stroke(cr);
  }
}

void safeSheet(Pen& p, const Resource& r) {
  const C gold{0.93, 0.72, 0.2, 1}, iron{0.42, 0.46, 0.52, 1}, silver{0.78, 0.8, 0.84, 1}, sale{0.4, 0.55, 0.8, 1};
  const C metals[] = {gold, iron, silver};
  const int frames = r.w / 256;
  for (int f = 0; f < frames; ++f) {
    // The box and its open door keep a margin round them, so that neighbouring tiles stay apart.
    cairo_save(p.cr);
    cairo_translate(p.cr, f * 256.0 + 128, 128);
    cairo_scale(p.cr, 0.72, 0.72);
    cairo_translate(p.cr, -(f * 256.0 + 128), -128);
    if (f < 9) safeFrame(p, f * 256.0, metals[f / 3], f % 3);
    else safeFrame(p, f * 256.0, sale, 3);
    cairo_restore(p.cr);
  }
}

}  // namespace

// The boss's speech bubble, a magenta band in three pieces: `side` -1 the rounded left end, +1 the
// right end, 0 the middle that is stretched between them. The ends carry on the band's colour, so
// that a line running onto them stays readable.
void bossBubble(Pen& p, const Resource& r, int side) {
  const double w = r.w, h = r.h, m = 2;
  const auto outline = [&] {
    cairo_new_path(p.cr);
    if (side == 0) {
      cairo_rectangle(p.cr, 0, m, w, h - 2 * m);
      return;
    }
    // Half an ellipse from the flat edge, closed along that edge.
    const double cx = side < 0 ? w : 0;
    cairo_save(p.cr);
    cairo_translate(p.cr, cx, h / 2);
    cairo_scale(p.cr, w - m, h / 2 - m);
    if (side < 0) cairo_arc(p.cr, 0, 0, 1, M_PI / 2, 3 * M_PI / 2);
    else cairo_arc(p.cr, 0, 0, 1, -M_PI / 2, M_PI / 2);
    cairo_restore(p.cr);
    cairo_close_path(p.cr);
  };
  outline();
  cairo_pattern_t* g = cairo_pattern_create_linear(0, m, 0, h - m);
  cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.62, 0.84);
  cairo_pattern_add_color_stop_rgb(g, 0.45, 0.9, 0.16, 0.55);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.62, 0.05, 0.36);
  cairo_set_source(p.cr, g);
  cairo_pattern_destroy(g);
  cairo_fill(p.cr);
  // The dark edge: top and bottom lines, and the round end's curve.
  p.set(kInk, 0.85);
  cairo_set_line_width(p.cr, 2);
  if (side == 0) {
    cairo_move_to(p.cr, 0, m);
    cairo_line_to(p.cr, w, m);
    cairo_move_to(p.cr, 0, h - m);
    cairo_line_to(p.cr, w, h - m);
  } else {
    cairo_save(p.cr);
    cairo_translate(p.cr, side < 0 ? w : 0, h / 2);
    cairo_scale(p.cr, w - m, h / 2 - m);
    if (side < 0) cairo_arc(p.cr, 0, 0, 1, M_PI / 2, 3 * M_PI / 2);
    else cairo_arc(p.cr, 0, 0, 1, -M_PI / 2, M_PI / 2);
    cairo_restore(p.cr);
  }
  cairo_stroke(p.cr);
}

bool widgetPicture(Pen& p, const Resource& r) {
  const std::string& path = r.path;
  if (path == "img/ui/room/clock.png") clockSegment(p, r);
  else if (path == "img/particle/rain.png") rainStreak(p, r);
  else if (path == "img/particle/stars3.png") snowFlake(p, r);
  else if (path == "img/particle/shard.png") stoneShard(p, r);
  else if (path == "img/ui/dialog/shop/tag_blue.png") shopTag(p, r, {0.16, 0.42, 0.86, 1});
  else if (path == "img/ui/dialog/shop/tag_red.png") shopTag(p, r, {0.84, 0.16, 0.16, 1});
  else if (path == "img/ui/dialog/shop/tag_orange.png") shopTag(p, r, {0.95, 0.5, 0.1, 1});
  else if (path == "img/ui/live/upper_bound.png" || path == "img/ui/live/lower_bound.png")
    prizeBracket(p, r, path == "img/ui/live/upper_bound.png");
  else if (path == "img/ui/pic_round.png") portraitRing(p, r);
  else if (path == "img/ui/marker/circle_2.png") beatenMarkerRing(p, r);
  else if (path == "img/ui/marker/shadow_back.png") markerShadow(p, r);
  else if (path == "img/ui/chat/chat_bubble_boss_l.png") bossBubble(p, r, -1);
  else if (path == "img/ui/chat/chat_bubble_boss_c.png") bossBubble(p, r, 0);
  else if (path == "img/ui/chat/chat_bubble_boss_r.png") bossBubble(p, r, 1);
  else if (path.starts_with("img/card/")) card(p, r);
  else if (path == "img/ui/combo/bg_combo.png") streakBanner(p, r, {0.62, 0.16, 0.1, 1});
  else if (path == "img/ui/combo/bg_combo_live.png") streakBanner(p, r, {0.45, 0.2, 0.08, 1});
  else if (path == "img/ui/scoreBarBorder.png") gaugeFrame(p, r);
  else if (path == "img/sheet/safe.png") safeSheet(p, r);
  else return false;
  return true;
}

}  // namespace art
