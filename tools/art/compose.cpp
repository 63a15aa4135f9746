#include "tools/art/compose.hpp"

#include <string>

#include "engine/render/fonts.hpp"

#include "tools/art/glyph.hpp"
#include "tools/art/landmark.hpp"
#include "tools/art/plain.hpp"

namespace art {

namespace {

const C kShadow{0.08, 0.06, 0.12, 1};

// The subject alone, centred at (cx, cy), `size` long (a drawing fills a square of that side).
void bareSubject(Pen& p, const Picture& pic, double cx, double cy, double size) {
  if (!pic.glyph.empty()) drawGlyph(p.cr, pic.glyph, cx, cy, size);
  else drawDrawing(p, pic.draw, pic, cx - size / 2, cy - size / 2, size, size);
}

// A picture drawn by `paint`, with a soft shadow of its own shape below it.
template <class F>
void withShadow(Pen& p, double drop, F paint) {
  cairo_push_group(p.cr);
  paint();
  cairo_pattern_t* shape = cairo_pop_group(p.cr);
  cairo_save(p.cr);
  cairo_translate(p.cr, drop * 0.3, drop);
  p.set(kShadow, 0.32);
  cairo_mask(p.cr, shape);
  cairo_restore(p.cr);
  cairo_set_source(p.cr, shape);
  cairo_paint(p.cr);
  cairo_pattern_destroy(shape);
}

void subject(Pen& p, const Picture& pic, double cx, double cy, double size) {
  withShadow(p, size * 0.05, [&] { bareSubject(p, pic, cx, cy, size); });
}

void prop(Pen& p, const Picture& pic, double cx, double cy, double size) {
  if (pic.prop.empty()) return;
  withShadow(p, size * 0.06, [&] { drawGlyph(p.cr, pic.prop, cx, cy, size); });
}

// The house tile: a rounded body in the row's colours, a dark outline, a glow behind the subject
// and a light band along the top edge.
void tileBody(Pen& p, double x, double y, double w, double h, double radius, const Picture& pic, double glow) {
  p.rrect(x, y, w, h, radius);
  p.vgradient(y, y + h, shade(pic.bg, 1.2), pic.bg2);
  cairo_fill_preserve(p.cr);
  cairo_save(p.cr);
  cairo_clip_preserve(p.cr);
  p.radial(x + w / 2, y + h * 0.45, std::max(w, h) * 0.55, kWhite, glow, 0);
  cairo_paint(p.cr);
  cairo_restore(p.cr);
  cairo_set_line_width(p.cr, std::max(2.0, std::min(w, h) * 0.03));
  p.set(shade(pic.bg2, 0.45));
  cairo_stroke(p.cr);
  const double inset = std::min(w, h) * 0.06;
  p.rrect(x + inset, y + inset * 0.7, w - 2 * inset, std::max(2.0, h * 0.14), radius * 0.6);
  p.set(kWhite, 0.35);
  cairo_fill(p.cr);
}

// The landmark standing on `foot`, centred at cx, at most `maxW` wide and `height` tall.
void landmark(Pen& p, const Picture& pic, double cx, double foot, double height, double maxW) {
  if (pic.draw.empty()) {  // a place shown by a glyph stands it on the ground
    const double size = std::min(height, maxW * 0.6);
    drawGlyph(p.cr, pic.glyph, cx, foot - size / 2, size);
    return;
  }
  double lw = height * drawingAspect(pic.draw), lh = height;
  if (lw > maxW) {
    lh *= maxW / lw;
    lw = maxW;
  }
  drawDrawing(p, pic.draw, pic, cx - lw / 2, foot - lh, lw, lh);
}

}  // namespace

void glyphTile(Pen& p, double w, double h, const Picture& pic) {
  const double m = w * 0.04;
  tileBody(p, m, m, w - 2 * m, h - 2 * m, w * 0.2, pic, 0.55);
  subject(p, pic, w / 2, h * 0.5, std::min(w, h) * 0.68);
  prop(p, pic, w * 0.76, h * 0.76, w * 0.32);
}

void glyphIcon(Pen& p, double w, double h, const Picture& pic) {
  subject(p, pic, w / 2, h * 0.47, std::min(w, h) * 0.86);
}

void skillCard(Pen& p, double w, double h, const Picture& pic) {
  const double m = w * 0.03;
  p.rrect(m, m, w - 2 * m, h - 2 * m, w * 0.1);
  p.vgradient(0, h, shade(pic.bg2, 1.1), shade(pic.bg2, 0.7));
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, w * 0.035);
  p.set(kGold);
  cairo_stroke_preserve(p.cr);
  cairo_set_line_width(p.cr, w * 0.008);
  p.set(kGoldDark);
  cairo_stroke(p.cr);
  tileBody(p, w * 0.1, h * 0.09, w * 0.8, w * 0.8, w * 0.1, pic, 0.7);
  subject(p, pic, w / 2, h * 0.09 + w * 0.4, w * 0.58);
  p.rrect(w * 0.14, h * 0.8, w * 0.72, h * 0.1, h * 0.05);  // the ribbon under the window
  p.vgradient(h * 0.8, h * 0.9, shade(kGold, 1.2), kGoldDark);
  cairo_fill(p.cr);
  for (int i = -1; i <= 1; ++i) p.star(w / 2 + i * w * 0.14, h * 0.85, h * 0.032, h * 0.014);
  p.set(kWhite, 0.9);
  cairo_fill(p.cr);
}

void menuTile(Pen& p, double w, double h, const Picture& pic, bool glow) {
  cairo_rectangle(p.cr, 0, 0, w, h);
  p.vgradient(0, h, shade(pic.bg, glow ? 1.45 : 1.15), glow ? shade(pic.bg2, 1.2) : pic.bg2);
  cairo_fill(p.cr);
  p.rays(w * 0.5, h * 0.55, w, w * 0.12, 12);  // light rays fanning from behind the subject
  p.set(kWhite, glow ? 0.2 : 0.1);
  cairo_fill(p.cr);
  p.radial(w * 0.5, h * 0.55, h * 0.6, kWhite, glow ? 0.75 : 0.45, 0);
  cairo_paint(p.cr);
  subject(p, pic, w * 0.5, h * 0.56, h * 0.66);
  prop(p, pic, w * 0.7, h * 0.72, h * 0.3);
}

void character(Pen& p, double w, double h, const Picture& pic) {
  if (h <= w * 1.2) {
    tileBody(p, 0, 0, w, h, w * 0.16, pic, 0.6);
    subject(p, pic, w / 2, h * 0.54, w * 0.76);
    prop(p, pic, w * 0.8, h * 0.8, w * 0.34);
    return;
  }
  // Standing: the ground shadow, a robe in the character's colour, the subject as head and
  // shoulders above it, and what it holds at its side.
  cairo_save(p.cr);
  cairo_translate(p.cr, w / 2, h * 0.95);
  cairo_scale(p.cr, 1, 0.18);
  p.circle(0, 0, w * 0.38);
  cairo_restore(p.cr);
  p.set(kShadow, 0.3);
  cairo_fill(p.cr);
  cairo_move_to(p.cr, w * 0.2, h * 0.5);  // broad shoulders under the bust, widening to the hem
  cairo_curve_to(p.cr, w * 0.34, h * 0.44, w * 0.66, h * 0.44, w * 0.8, h * 0.5);
  cairo_curve_to(p.cr, w * 0.86, h * 0.62, w * 0.88, h * 0.8, w * 0.9, h * 0.94);
  cairo_line_to(p.cr, w * 0.1, h * 0.94);
  cairo_curve_to(p.cr, w * 0.12, h * 0.8, w * 0.14, h * 0.62, w * 0.2, h * 0.5);
  cairo_close_path(p.cr);
  p.vgradient(h * 0.45, h * 0.94, shade(pic.bg2, 1.1), shade(pic.bg2, 0.7));
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, w * 0.015);
  p.set(kInk);
  cairo_stroke(p.cr);
  cairo_move_to(p.cr, w * 0.5, h * 0.5);  // the robe's fold
  cairo_line_to(p.cr, w * 0.5, h * 0.92);
  cairo_set_line_width(p.cr, w * 0.01);
  p.set(shade(pic.bg2, 0.5));
  cairo_stroke(p.cr);
  subject(p, pic, w / 2, h * 0.3, w * 0.84);
  prop(p, pic, w * 0.78, h * 0.66, w * 0.46);
}

void comboIcon(Pen& p, double w, double h, int count) {
  const double s = std::min(w, h);
  const double k = 0.75 + 0.25 * std::min(1.0, count / 17.0);  // the flame grows with the streak
  cairo_save(p.cr);
  cairo_translate(p.cr, w / 2, h * 0.96);
  cairo_scale(p.cr, s * k, s * k);
  cairo_move_to(p.cr, 0, 0);
  cairo_curve_to(p.cr, -0.55, 0, -0.45, -0.55, 0, -0.95);
  cairo_curve_to(p.cr, 0.05, -0.65, 0.45, -0.55, 0.42, -0.3);
  cairo_curve_to(p.cr, 0.44, -0.1, 0.3, 0, 0, 0);
  cairo_restore(p.cr);
  p.vgradient(h * 0.1, h, {1, 0.85, 0.3, 1}, {0.95, 0.3, 0.1, 1});
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, s * 0.04);
  p.set(shade({0.95, 0.3, 0.1, 1}, 0.55));
  cairo_stroke(p.cr);
  const std::string digits = std::to_string(count);
  cairo_select_font_face(p.cr, eng::resolveFontFamily("SystemFont").c_str(), CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(p.cr, s * (digits.size() > 1 ? 0.46 : 0.56));
  cairo_text_extents_t e;
  cairo_text_extents(p.cr, digits.c_str(), &e);
  cairo_move_to(p.cr, w / 2 - e.width / 2 - e.x_bearing, h * 0.66 - e.height / 2 - e.y_bearing);
  cairo_text_path(p.cr, digits.c_str());
  cairo_set_line_width(p.cr, s * 0.08);
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
  p.set(shade({0.95, 0.3, 0.1, 1}, 0.45));
  cairo_stroke_preserve(p.cr);
  p.set(kWhite);
  cairo_fill(p.cr);
}

void cityScene(Pen& p, double w, double h, const Picture& pic, bool banner) {
  cairo_rectangle(p.cr, 0, 0, w, h);
  p.vgradient(0, h, pic.bg, pic.bg2);
  cairo_fill(p.cr);
  const double foot = h * 0.8;
  p.circle(w * 0.78, banner ? h * 0.28 : h * 0.2, std::min(w, h) * (banner ? 0.12 : 0.08));  // the sun
  p.set({1, 0.96, 0.82, 1}, 0.85);
  cairo_fill(p.cr);
  const double scale = banner ? h / 260.0 : w / 640.0;
  // The city behind in the haze of the sky's foot, low, so that the landmark stands out.
  skyline(p, w, foot, foot, hashText(pic.draw + pic.glyph), shade(pic.bg2, 0.92), scale * 1.4, false);
  landmark(p, pic, w / 2, foot, banner ? h * 0.74 : h * 0.5, w * 0.92);
  cairo_rectangle(p.cr, 0, foot, w, h - foot);  // the ground
  p.set(shade(pic.ink, 0.8));
  cairo_fill(p.cr);
  if (banner) {  // the band the city's name is written on
    cairo_rectangle(p.cr, 0, h * 0.8, w, h * 0.2);
    p.set(shade(pic.bg2, 0.5), 0.85);
    cairo_fill(p.cr);
  }
}

void cityMap(Pen& p, double w, double h, const Picture& pic) {
  cairo_rectangle(p.cr, 0, 0, w, h);
  p.set({0.95, 0.92, 0.84, 1});
  cairo_fill(p.cr);
  std::uint32_t s = hashText(pic.draw + pic.glyph);
  cairo_move_to(p.cr, 0, h * (0.6 + (s % 20) / 100.0));  // the river
  cairo_curve_to(p.cr, w * 0.3, h * 0.45, w * 0.6, h * 0.95, w, h * 0.62);
  cairo_set_line_width(p.cr, h * 0.07);
  p.set({0.55, 0.75, 0.9, 1});
  cairo_stroke(p.cr);
  for (int i = 0; i < 14; ++i) {  // the parks and blocks
    s = s * 1103515245u + 12345u;
    p.rrect(w * ((s >> 8) % 90) / 100.0, h * ((s >> 16) % 90) / 100.0, w * 0.1, h * 0.08, 5);
    p.set(i % 3 ? C{0.86, 0.82, 0.74, 1} : C{0.68, 0.84, 0.58, 1});
    cairo_fill(p.cr);
  }
  for (int i = 1; i < 6; ++i) {  // the streets
    cairo_move_to(p.cr, w * i / 6.0, 0);
    cairo_line_to(p.cr, w * i / 6.0 + 24, h);
    cairo_move_to(p.cr, 0, h * i / 6.0);
    cairo_line_to(p.cr, w, h * i / 6.0 - 16);
  }
  cairo_set_line_width(p.cr, 5);
  p.set(kWhite);
  cairo_stroke(p.cr);
  // The landmark on a round plate in the middle, with a pin over it.
  const double r = h * 0.26, cx = w / 2, cy = h * 0.5;
  p.circle(cx, cy + 4, r);
  p.set(kShadow, 0.25);
  cairo_fill(p.cr);
  p.circle(cx, cy, r);
  p.vgradient(cy - r, cy + r, shade(pic.bg, 1.1), pic.bg2);
  cairo_fill_preserve(p.cr);
  cairo_set_line_width(p.cr, 5);
  p.set(kWhite);
  cairo_stroke(p.cr);
  cairo_save(p.cr);
  p.circle(cx, cy, r - 3);
  cairo_clip(p.cr);
  landmark(p, pic, cx, cy + r * 0.7, r * 1.3, r * 1.7);
  cairo_rectangle(p.cr, cx - r, cy + r * 0.7, 2 * r, r);
  p.set(shade(pic.ink, 0.8));
  cairo_fill(p.cr);
  cairo_restore(p.cr);
  cairo_move_to(p.cr, cx + r * 0.7, cy - r * 0.5);  // the pin
  cairo_arc(p.cr, cx + r * 0.7, cy - r * 0.85, r * 0.2, kPi * 0.75, kPi * 2.25);
  cairo_close_path(p.cr);
  p.fillStroke({0.9, 0.3, 0.3, 1}, 3);
  p.circle(cx + r * 0.7, cy - r * 0.85, r * 0.07);
  p.set(kWhite);
  cairo_fill(p.cr);
}

void cityStamp(Pen& p, double w, double h, const Picture& pic) {
  const C c = shade(pic.bg2, 0.7);
  const double R = std::min(w, h) / 2 - 6, cx = w / 2, cy = h / 2;
  cairo_set_line_width(p.cr, 6);
  p.circle(cx, cy, R);
  p.set(c);
  cairo_stroke(p.cr);
  cairo_set_line_width(p.cr, 2.5);
  p.circle(cx, cy, R * 0.8);
  cairo_stroke(p.cr);
  Picture flat = pic;  // a stamp is inked in one colour, its details left as paper
  flat.ink = c;
  flat.accent = {1, 1, 1, 0.9};
  cairo_save(p.cr);
  p.circle(cx, cy, R * 0.78);
  cairo_clip(p.cr);
  landmark(p, flat, cx, cy + R * 0.42, R * 1.05, R * 1.3);
  cairo_restore(p.cr);
  cairo_rectangle(p.cr, cx - R * 0.6, cy + R * 0.46, R * 1.2, R * 0.05);
  p.set(c);
  cairo_fill(p.cr);
  for (int i = -1; i <= 1; ++i) p.star(cx + i * R * 0.22, cy + R * 0.62, R * 0.07, R * 0.03);
  cairo_fill(p.cr);
}

}  // namespace art
