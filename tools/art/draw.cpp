/*
 * Turns one resource description into a finished Cairo surface. drawResource offers the resource
 * to the widget drawings first, then to a matching row of the picture table, and last picks a
 * drawing by kind, with a hashed icon as the fallback. In that last stage colours, props and
 * pictograms come from hashes of the path, so a path keeps its picture from run to run and related
 * paths can share a look. Pictograms draw in a unit box and leave position and size to their
 * caller, who sets the transform first; scenes, faces and portraits work in pixels. Colour, line
 * width, fill rule and transform are state of the one shared Cairo context, so the order of the
 * calls matters.
 */
#include "tools/art/draw.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "lib/color.hpp"
#include "tools/art/compose.hpp"
#include "tools/art/pen.hpp"
#include "tools/art/plain.hpp"
#include "tools/art/widget_art.hpp"

namespace art {

namespace {


// ---- icons: pictograms in a unit box of side 1 (scaled to the picture) ----

// Shine on the upper left of a disc's rim, so a turning coin shows it turns.
void rimShine(Pen& p, double alpha) {
  // An arc is joined by a line to the current point if there is one; starting a new sub-path
  // prevents that. The outer arc then runs forward and the inner one back, so closing them gives a
  // band 0.1 thick from 189 to 261 degrees, which is the upper left because y grows downward.
  cairo_new_sub_path(p.cr);
  cairo_arc(p.cr, 0.5, 0.5, 0.4, kPi * 1.05, kPi * 1.45);
  cairo_arc_negative(p.cr, 0.5, 0.5, 0.3, kPi * 1.45, kPi * 1.05);
  cairo_close_path(p.cr);
  p.set(kWhite, alpha);
  cairo_fill(p.cr);
}

// Depth comes from offsets: the inner face sits 0.02 higher than the disc, so the rim looks
// thicker below, and the star is drawn twice, first dark and then light and 0.02 higher, so the
// dark one shows as its shadow.
void coin(Pen& p) {
  p.circle(0.5, 0.5, 0.44);
  p.fillStroke(kGoldDark, 0.04);
  for (int i = 0; i < 20; ++i) {  // the milled rim
    // Twenty ticks, 18 degrees apart, gathered into one path and stroked together after the loop.
    const double a = i * kPi / 10;
    cairo_move_to(p.cr, 0.5 + 0.37 * std::cos(a), 0.5 + 0.37 * std::sin(a));
    cairo_line_to(p.cr, 0.5 + 0.43 * std::cos(a), 0.5 + 0.43 * std::sin(a));
  }
  cairo_set_line_width(p.cr, 0.035);
  p.set(shade(kGold, 1.3));
  cairo_stroke(p.cr);
  p.circle(0.5, 0.48, 0.34);
  p.set(kGold);
  cairo_fill(p.cr);
  p.star(0.5, 0.5, 0.26, 0.11);
  p.set(kGoldDark);
  cairo_fill(p.cr);
  p.star(0.5, 0.48, 0.26, 0.11);
  p.set(shade(kGold, 1.5));
  cairo_fill(p.cr);
  rimShine(p, 0.75);
}

// The room token: a teal disc with a raised ring and a diamond, shaded like the coin.
void token(Pen& p) {
  const C teal{0.2, 0.72, 0.78, 1};
  p.circle(0.5, 0.5, 0.44);
  p.fillStroke(shade(teal, 0.6), 0.04);
  p.circle(0.5, 0.48, 0.34);
  p.set(teal);
  cairo_fill(p.cr);
  p.circle(0.5, 0.48, 0.3);
  cairo_set_line_width(p.cr, 0.03);
  p.set(shade(teal, 1.4));
  cairo_stroke(p.cr);
  p.poly({{0.5, 0.28}, {0.66, 0.48}, {0.5, 0.68}, {0.34, 0.48}});
  p.fillStroke(shade(teal, 1.6), 0.03, shade(teal, 0.5));
  rimShine(p, 0.6);
}

// Facets are laid over the full outline from large to small: the darker lower part, the light
// middle wedge, then the brightest top. The order matters, since the wedge lies wholly inside the
// lower part and would vanish if painted first.
void gem(Pen& p, const C& c) {
  p.poly({{0.2, 0.35}, {0.35, 0.15}, {0.65, 0.15}, {0.8, 0.35}, {0.5, 0.88}});
  p.fillStroke(c, 0.04);
  p.poly({{0.2, 0.35}, {0.8, 0.35}, {0.5, 0.88}});
  p.set(shade(c, 0.75));
  cairo_fill(p.cr);
  p.poly({{0.35, 0.35}, {0.65, 0.35}, {0.5, 0.88}});
  p.set(shade(c, 1.3));
  cairo_fill(p.cr);
  p.poly({{0.35, 0.15}, {0.42, 0.35}, {0.58, 0.35}, {0.65, 0.15}});
  p.set(shade(c, 1.6));
  cairo_fill(p.cr);
}

// Painted from back to front: body, door, dial, then eight dial marks 45 degrees apart that stay
// within the dial's radius of 0.15. The feet start at 0.84, exactly where the body ends (0.14 +
// 0.7).
void safeBox(Pen& p, const C& c) {
  p.rrect(0.12, 0.14, 0.76, 0.7, 0.08);
  p.fillStroke(c, 0.04);
  p.rrect(0.2, 0.22, 0.6, 0.54, 0.05);
  p.fillStroke(shade(c, 0.8), 0.025);
  p.circle(0.5, 0.49, 0.15);
  p.fillStroke(shade(c, 1.4), 0.03);
  for (int i = 0; i < 8; ++i) {
    const double a = i * kPi / 4;
    cairo_move_to(p.cr, 0.5 + 0.09 * std::cos(a), 0.49 + 0.09 * std::sin(a));
    cairo_line_to(p.cr, 0.5 + 0.14 * std::cos(a), 0.49 + 0.14 * std::sin(a));
  }
  cairo_set_line_width(p.cr, 0.02);
  p.set(kInk);
  cairo_stroke(p.cr);
  p.rrect(0.2, 0.84, 0.12, 0.06, 0.02);
  p.rrect(0.68, 0.84, 0.12, 0.06, 0.02);
  p.set(kInk);
  cairo_fill(p.cr);
}

void gear(Pen& p, const C& c) {
  std::vector<std::array<double, 2>> pts;
  const int teeth = 8;
  for (int i = 0; i < teeth * 4; ++i) {
    // Four points make one tooth: two on the outer radius, then two on the inner. With 8 teeth
    // that is 32 points, 11.25 degrees apart; points 0 and 1 lie at 0.44, points 2 and 3 at 0.34.
    const double a = i * 2 * kPi / (teeth * 4), r = (i % 4 < 2) ? 0.44 : 0.34;
    pts.push_back({0.5 + r * std::cos(a), 0.5 + r * std::sin(a)});
  }
  p.poly(pts);
  p.circle(0.5, 0.5, 0.14);
  // Under the even-odd rule the inner circle, part of the same path, becomes a hole that shows
  // whatever lies behind the gear.
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
  p.fillStroke(c, 0.035);
  // The rule stays set in the context, so it must go back: glyphs that fill overlapping shapes as
  // one path, such as the two bars of the plus, would otherwise get a hole where they cross.
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
}

void plus(Pen& p, const C& c) {
  p.circle(0.5, 0.5, 0.42);
  p.fillStroke(c, 0.04);
  // The bars overlap in the middle and are filled as one path; the winding rule makes them a
  // single solid cross.
  p.rrect(0.44, 0.24, 0.12, 0.52, 0.03);
  p.rrect(0.24, 0.44, 0.52, 0.12, 0.03);
  p.set(kWhite);
  cairo_fill(p.cr);
}

void alert(Pen& p, const C& c) {
  p.poly({{0.5, 0.1}, {0.92, 0.86}, {0.08, 0.86}});
  p.fillStroke(c, 0.04);
  p.rrect(0.455, 0.32, 0.09, 0.3, 0.04);
  p.circle(0.5, 0.73, 0.055);
  p.set(kInk);
  cairo_fill(p.cr);
}

void archive(Pen& p, const C& c) {
  p.rrect(0.14, 0.38, 0.72, 0.48, 0.05);
  p.fillStroke(c, 0.04);
  p.rrect(0.08, 0.2, 0.84, 0.2, 0.05);
  p.fillStroke(shade(c, 1.3), 0.04);
  p.rrect(0.38, 0.5, 0.24, 0.08, 0.03);
  p.set(kInk);
  cairo_fill(p.cr);
}

// Generic pictograms, picked by hash for names without their own.
void heart(Pen& p, const C& c) {
  // Starts at the bottom tip, runs up the left side to the notch at (0.5, 0.3) and back down the
  // right side as its mirror image.
  cairo_move_to(p.cr, 0.5, 0.85);
  cairo_curve_to(p.cr, 0.0, 0.5, 0.15, 0.05, 0.5, 0.3);
  cairo_curve_to(p.cr, 0.85, 0.05, 1.0, 0.5, 0.5, 0.85);
  cairo_close_path(p.cr);
  p.fillStroke(c, 0.04);
}
void bolt(Pen& p, const C& c) {
  p.poly({{0.58, 0.06}, {0.22, 0.55}, {0.46, 0.55}, {0.38, 0.94}, {0.78, 0.4}, {0.54, 0.4}});
  p.fillStroke(c, 0.04);
}
void shield(Pen& p, const C& c) {
  cairo_move_to(p.cr, 0.5, 0.08);
  cairo_line_to(p.cr, 0.86, 0.2);
  cairo_curve_to(p.cr, 0.86, 0.6, 0.7, 0.8, 0.5, 0.92);
  cairo_curve_to(p.cr, 0.3, 0.8, 0.14, 0.6, 0.14, 0.2);
  cairo_close_path(p.cr);
  p.fillStroke(c, 0.04);
  p.poly({{0.5, 0.2}, {0.5, 0.8}, {0.24, 0.3}});
  p.set(shade(c, 1.35));
  cairo_fill(p.cr);
}
void drop(Pen& p, const C& c) {
  cairo_move_to(p.cr, 0.5, 0.08);
  cairo_curve_to(p.cr, 0.7, 0.4, 0.82, 0.5, 0.82, 0.62);
  // The curve before ends at (0.82, 0.62), exactly where this arc starts, and the next one leaves
  // from its end at (0.18, 0.62). Moving the centre or radius without the curves would put
  // straight kinks in the outline.
  cairo_arc(p.cr, 0.5, 0.62, 0.32, 0, kPi);
  cairo_curve_to(p.cr, 0.18, 0.5, 0.3, 0.4, 0.5, 0.08);
  cairo_close_path(p.cr);
  p.fillStroke(c, 0.04);
  p.circle(0.38, 0.62, 0.07);
  p.set(kWhite, 0.7);
  cairo_fill(p.cr);
}
void book(Pen& p, const C& c) {
  p.rrect(0.16, 0.12, 0.68, 0.76, 0.06);
  p.fillStroke(c, 0.04);
  p.rrect(0.16, 0.12, 0.12, 0.76, 0.04);
  p.set(shade(c, 0.7));
  cairo_fill(p.cr);
  p.rrect(0.38, 0.26, 0.36, 0.12, 0.03);
  p.set(kWhite, 0.85);
  cairo_fill(p.cr);
}
void crown(Pen& p, const C& c) {
  p.poly({{0.12, 0.78}, {0.12, 0.3}, {0.32, 0.52}, {0.5, 0.2}, {0.68, 0.52}, {0.88, 0.3}, {0.88, 0.78}});
  p.fillStroke(c, 0.04);
  for (double x : {0.3, 0.5, 0.7}) p.circle(x, 0.66, 0.05);
  p.set(kWhite);
  cairo_fill(p.cr);
}
// The glass stays white whatever the colour; c tints the liquid alone.
void flask(Pen& p, const C& c) {
  p.poly({{0.4, 0.1}, {0.6, 0.1}, {0.6, 0.38}, {0.86, 0.86}, {0.14, 0.86}, {0.4, 0.38}});
  p.fillStroke(kWhite, 0.04);
  p.poly({{0.27, 0.6}, {0.73, 0.6}, {0.84, 0.82}, {0.16, 0.82}});
  p.set(c);
  cairo_fill(p.cr);
}
void note(Pen& p, const C& c) {
  p.circle(0.3, 0.74, 0.13);
  p.circle(0.72, 0.64, 0.13);
  p.fillStroke(c, 0.035);
  p.poly({{0.4, 0.74}, {0.4, 0.2}, {0.82, 0.1}, {0.82, 0.64}, {0.78, 0.64}, {0.78, 0.24}, {0.44, 0.32}, {0.44, 0.74}});
  p.fillStroke(c, 0.03);
}
void flag(Pen& p, const C& c) {
  p.rrect(0.18, 0.1, 0.06, 0.82, 0.02);
  p.set(kInk);
  cairo_fill(p.cr);
  cairo_move_to(p.cr, 0.24, 0.14);
  cairo_curve_to(p.cr, 0.5, 0.04, 0.6, 0.28, 0.86, 0.18);
  cairo_line_to(p.cr, 0.86, 0.54);
  cairo_curve_to(p.cr, 0.6, 0.64, 0.5, 0.4, 0.24, 0.5);
  cairo_close_path(p.cr);
  p.fillStroke(c, 0.035);
}
void key(Pen& p, const C& c) {
  p.circle(0.32, 0.34, 0.18);
  // The smaller circle is the hole in the key's bow, cut by the even-odd rule; the winding rule is
  // back before the shaft is drawn.
  p.circle(0.32, 0.34, 0.07);
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_EVEN_ODD);
  p.fillStroke(c, 0.035);
  cairo_set_fill_rule(p.cr, CAIRO_FILL_RULE_WINDING);
  p.poly({{0.42, 0.44}, {0.86, 0.82}, {0.8, 0.9}, {0.7, 0.8}, {0.64, 0.86}, {0.58, 0.8}, {0.64, 0.72}, {0.36, 0.5}});
  p.fillStroke(c, 0.035);
}
void leaf(Pen& p, const C& c) {
  cairo_move_to(p.cr, 0.14, 0.86);
  cairo_curve_to(p.cr, 0.1, 0.3, 0.5, 0.1, 0.9, 0.1);
  cairo_curve_to(p.cr, 0.9, 0.5, 0.7, 0.9, 0.14, 0.86);
  cairo_close_path(p.cr);
  p.fillStroke(c, 0.04);
  cairo_move_to(p.cr, 0.14, 0.86);
  cairo_line_to(p.cr, 0.7, 0.3);
  cairo_set_line_width(p.cr, 0.03);
  p.set(shade(c, 0.6));
  cairo_stroke(p.cr);
}
void bell(Pen& p, const C& c) {
  cairo_move_to(p.cr, 0.14, 0.74);
  cairo_curve_to(p.cr, 0.28, 0.6, 0.2, 0.14, 0.5, 0.14);
  cairo_curve_to(p.cr, 0.8, 0.14, 0.72, 0.6, 0.86, 0.74);
  cairo_close_path(p.cr);
  p.fillStroke(c, 0.04);
  p.circle(0.5, 0.82, 0.08);
  p.fillStroke(kGoldDark, 0.03);
}
void chest(Pen& p, const C& c) {
  p.rrect(0.1, 0.42, 0.8, 0.44, 0.05);
  p.fillStroke(c, 0.04);
  cairo_move_to(p.cr, 0.1, 0.42);
  cairo_curve_to(p.cr, 0.1, 0.12, 0.9, 0.12, 0.9, 0.42);
  cairo_close_path(p.cr);
  p.fillStroke(shade(c, 1.25), 0.04);
  p.rrect(0.44, 0.36, 0.12, 0.18, 0.03);
  p.fillStroke(kGold, 0.025);
}
void check(Pen& p, const C& c) {
  p.circle(0.5, 0.5, 0.42);
  p.fillStroke(c, 0.04);
  cairo_move_to(p.cr, 0.28, 0.52);
  cairo_line_to(p.cr, 0.44, 0.68);
  cairo_line_to(p.cr, 0.74, 0.34);
  cairo_set_line_width(p.cr, 0.1);
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  p.set(kWhite);
  cairo_stroke(p.cr);
}
void cross(Pen& p, const C& c) {
  p.circle(0.5, 0.5, 0.42);
  p.fillStroke(c, 0.04);
  cairo_move_to(p.cr, 0.32, 0.32);
  cairo_line_to(p.cr, 0.68, 0.68);
  cairo_move_to(p.cr, 0.68, 0.32);
  cairo_line_to(p.cr, 0.32, 0.68);
  cairo_set_line_width(p.cr, 0.1);
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  p.set(kWhite);
  cairo_stroke(p.cr);
}
void arrow(Pen& p, const C& c, bool left) {
  // Mirrors the x offsets about the middle: the tip lies at 0.88 for a right arrow and at 0.12 for
  // a left one.
  const double s = left ? -1 : 1;
  p.poly({{0.5 - 0.34 * s, 0.4}, {0.5, 0.4}, {0.5, 0.18}, {0.5 + 0.38 * s, 0.5}, {0.5, 0.82}, {0.5, 0.6}, {0.5 - 0.34 * s, 0.6}});
  p.fillStroke(c, 0.04);
}
void bubble(Pen& p, const C& c) {
  p.rrect(0.08, 0.14, 0.84, 0.56, 0.16);
  p.fillStroke(c, 0.04);
  // The tail begins at 0.66, above the body's lower edge at 0.70, and is filled without an
  // outline, so it covers the body's outline where the two meet and they read as one shape.
  p.poly({{0.26, 0.66}, {0.22, 0.9}, {0.46, 0.68}});
  p.set(c);
  cairo_fill(p.cr);
  for (double x : {0.3, 0.5, 0.7}) p.circle(x, 0.42, 0.055);
  p.set(kWhite);
  cairo_fill(p.cr);
}
void question(Pen& p, const C& c) {
  p.circle(0.5, 0.5, 0.42);
  p.fillStroke(c, 0.04);
  // Runs from the left over the top and on to 36 degrees below the right side; the line that
  // follows leads from there back to the middle as the stem.
  cairo_arc(p.cr, 0.5, 0.38, 0.14, kPi, 2.2 * kPi);
  cairo_line_to(p.cr, 0.5, 0.6);
  cairo_set_line_width(p.cr, 0.09);
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  p.set(kWhite);
  cairo_stroke(p.cr);
  // The dot takes the white still set from the stroke above.
  p.circle(0.5, 0.75, 0.05);
  cairo_fill(p.cr);
}

using Glyph = std::function<void(Pen&, const C&)>;

// Pictograms for known file stems. Entries that leave the colour parameter unnamed have fixed
// colours, so a tick stays green wherever it appears; the others take the colour hashed from the
// path. The map is built on the first call and shared afterwards. The "lock" entry has to stay,
// because icon() fetches it with at(), which throws when the key is absent.
const std::map<std::string, Glyph>& namedGlyphs() {
  static const std::map<std::string, Glyph> m = {
      {"coin", [](Pen& p, const C&) { coin(p); }},
      {"token", [](Pen& p, const C&) { token(p); }},
      {"gem", [](Pen& p, const C&) { gem(p, {0.3, 0.8, 0.95, 1}); }},
      {"gem_2", [](Pen& p, const C&) { gem(p, {0.9, 0.3, 0.5, 1}); }},
      {"exp", [](Pen& p, const C&) { p.star(0.5, 0.53, 0.44, 0.2); p.fillStroke({0.55, 0.85, 0.35, 1}, 0.04); }},
      {"safe", [](Pen& p, const C&) { safeBox(p, {0.55, 0.6, 0.68, 1}); }},
      {"gear", [](Pen& p, const C&) { gear(p, {0.62, 0.66, 0.72, 1}); }},
      {"config", [](Pen& p, const C&) { gear(p, {0.62, 0.66, 0.72, 1}); }},
      {"add", [](Pen& p, const C&) { plus(p, {0.3, 0.75, 0.4, 1}); }},
      {"alert", [](Pen& p, const C&) { alert(p, kGold); }},
      {"archive", [](Pen& p, const C&) { archive(p, {0.75, 0.55, 0.35, 1}); }},
      {"yes", [](Pen& p, const C&) { check(p, {0.3, 0.75, 0.4, 1}); }},
      {"check", [](Pen& p, const C&) { check(p, {0.3, 0.75, 0.4, 1}); }},
      {"check_2", [](Pen& p, const C&) { check(p, {0.2, 0.6, 0.85, 1}); }},
      {"pictureCorrect", [](Pen& p, const C&) { check(p, {0.3, 0.75, 0.4, 1}); }},
      {"button_icon_right", [](Pen& p, const C&) { check(p, {0.3, 0.75, 0.4, 1}); }},
      {"no", [](Pen& p, const C&) { cross(p, {0.9, 0.3, 0.3, 1}); }},
      {"close", [](Pen& p, const C&) { cross(p, {0.9, 0.3, 0.3, 1}); }},
      {"pictureWrong", [](Pen& p, const C&) { cross(p, {0.9, 0.3, 0.3, 1}); }},
      {"button_icon_wrong", [](Pen& p, const C&) { cross(p, {0.9, 0.3, 0.3, 1}); }},
      {"question", [](Pen& p, const C&) { question(p, {0.35, 0.5, 0.85, 1}); }},
      {"pictureUnknow", [](Pen& p, const C&) { question(p, {0.55, 0.55, 0.6, 1}); }},
      {"button_icon_unknow", [](Pen& p, const C&) { question(p, {0.55, 0.55, 0.6, 1}); }},
      {"back", [](Pen& p, const C& c) { arrow(p, c, true); }},
      {"leave", [](Pen& p, const C& c) { arrow(p, c, true); }},
      {"play", [](Pen& p, const C& c) { p.poly({{0.28, 0.14}, {0.84, 0.5}, {0.28, 0.86}}); p.fillStroke(c, 0.04); }},
      {"up", [](Pen& p, const C& c) { p.poly({{0.5, 0.1}, {0.88, 0.52}, {0.64, 0.52}, {0.64, 0.9}, {0.36, 0.9}, {0.36, 0.52}, {0.12, 0.52}}); p.fillStroke(c, 0.04); }},
      {"chat", [](Pen& p, const C& c) { bubble(p, c); }},
      {"barr", [](Pen& p, const C& c) { bubble(p, c); }},
      {"book", [](Pen& p, const C& c) { book(p, c); }},
      {"tiara", [](Pen& p, const C&) { crown(p, kGold); }},
      {"gift", [](Pen& p, const C& c) { p.rrect(0.14, 0.38, 0.72, 0.5, 0.05); p.fillStroke(c, 0.04); p.rrect(0.44, 0.38, 0.12, 0.5, 0); p.set(kGold); cairo_fill(p.cr); p.rrect(0.1, 0.26, 0.8, 0.16, 0.04); p.fillStroke(shade(c, 1.2), 0.04); }},
      {"chest_1", [](Pen& p, const C&) { chest(p, {0.7, 0.45, 0.25, 1}); }},
      {"chest_2", [](Pen& p, const C&) { chest(p, {0.45, 0.35, 0.75, 1}); }},
      {"lock", [](Pen& p, const C& c) { cairo_arc(p.cr, 0.5, 0.42, 0.2, kPi, 2 * kPi); cairo_set_line_width(p.cr, 0.08); p.set(kInk); cairo_stroke(p.cr); p.rrect(0.2, 0.42, 0.6, 0.46, 0.06); p.fillStroke(c, 0.04); }},
  };
  return m;
}

// The position in this list is part of the result: icon() picks entry (h >> 8) % size, with 16
// entries now. Inserting, removing or reordering entries gives unnamed icons other pictograms.
const std::vector<Glyph>& genericGlyphs() {
  static const std::vector<Glyph> g = {
      heart, bolt, shield, drop, book, crown, flask, note, flag, key, leaf, bell, gem,
      [](Pen& p, const C& c) { p.star(0.5, 0.53, 0.44, 0.2); p.fillStroke(c, 0.04); },
      [](Pen& p, const C& c) { gear(p, c); },
      [](Pen& p, const C& c) { chest(p, c); },
  };
  return g;
}

// An animation strip of square frames side by side: the pictogram turning about its upright axis,
// a half turn over the strip, never edge-on, so that every frame shows it.
void spinStrip(Pen& p, const Resource& r, const Glyph& glyph, const C& col) {
  // Whole frames only: a strip of 400 by 100 has four. The caller has checked that the height is
  // above zero and that there is room for at least two frames.
  const int n = r.w / r.h;
  const double s = r.h * 0.92;
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
  for (int i = 0; i < n; ++i) {
    // Each frame starts from the caller's transform; without the save and restore the moves and
    // squeezes would add up from frame to frame, and state a glyph changes, such as the line cap,
    // would carry over.
    cairo_save(p.cr);
    cairo_translate(p.cr, r.h * (i + 0.5), r.h / 2.0);
    // The width follows the cosine of the turn. Four frames give 1, 0.71, 0.15 and 0.71: the third
    // would be edge-on, so it is held at 0.15. The absolute value keeps the glyph from being
    // mirrored, and as the step after the last frame would be full width again, the strip loops
    // without a jump.
    cairo_scale(p.cr, std::max(0.15, std::abs(std::cos(kPi * i / n))) * s, s);
    // Puts the middle of the unit box on the origin, so the squeeze above works about the glyph's
    // own axis and leaves it centred in its frame.
    cairo_translate(p.cr, -0.5, -0.5);
    glyph(p, col);
    cairo_restore(p.cr);
  }
}

void icon(Pen& p, const Resource& r, std::uint32_t h) {
  const C col = palette().pick(h).first;
  // A sheet is spun only if it is at least two frames wide and its stem has a named glyph;
  // otherwise it goes on below as a single picture. The height test also protects the division in
  // spinStrip.
  if (r.path.rfind("img/sheet/", 0) == 0 && r.h > 0 && r.w >= 2 * r.h)
    if (auto it = namedGlyphs().find(stem(r.path)); it != namedGlyphs().end()) return spinStrip(p, r, it->second, col);
  // The largest centred square, less a margin. A picture of 200 by 100 gets a side of 92, moved in
  // by 54 and 4.
  const double s = std::min(r.w, r.h) * 0.92;
  cairo_translate(p.cr, (r.w - s) / 2, (r.h - s) / 2);
  cairo_scale(p.cr, s, s);
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
  const std::string name = stem(r.path);
  const auto& named = namedGlyphs();
  // An exact name wins over the folder rules below, so a "close" under a lock folder is still a
  // cross.
  if (auto it = named.find(name); it != named.end()) return it->second(p, col);
  if (r.path.find("/lock/") != std::string::npos) return named.at("lock")(p, col);
  if (r.path.find("/gear/") != std::string::npos) return gear(p, shade(col, 1.2));
  if (r.path.find("/think/") != std::string::npos) {  // a thought bubble with rising dots
    // A name that does not start with a number counts as 0. The largest dot moves with the number:
    // frame 0 has radii 0.09, 0.12 and 0.15, frame 1 has 0.12, 0.15 and 0.09, so the frames in
    // turn look like a wave.
    const int n = std::atoi(name.c_str());
    for (int i = 0; i < 3; ++i) {
      p.circle(0.25 + 0.25 * i, 0.5, 0.09 + 0.03 * ((n + i) % 3));
      p.fillStroke(kWhite, 0.04);
    }
    return;
  }
  if (r.path.find("/combo/") != std::string::npos && std::isdigit(static_cast<unsigned char>(name[0]))) {
    // comboIcon is given its size in pixels, so the unit-box transform has to go first.
    cairo_identity_matrix(p.cr);
    return comboIcon(p, r.w, r.h, std::atoi(name.c_str()));
  }
  // Anything else: a tile of the palette with a pictogram picked by the name.
  const auto& gen = genericGlyphs();
  // Plain icons under img/icon/ stay bare; skill icons and paths from elsewhere get a tile behind
  // the pictogram.
  if (r.path.rfind("img/icon/", 0) != 0 || r.path.find("/skill/") != std::string::npos) {
    p.rrect(0.02, 0.02, 0.96, 0.96, 0.2);
    p.vgradient(0, 1, shade(col, 1.25), palette().pick(h).second);
    cairo_fill_preserve(p.cr);
    cairo_set_line_width(p.cr, 0.03);
    p.set(kInk);
    cairo_stroke(p.cr);
    // Shrinks the unit box to 0.15 to 0.85 of the tile, centred. The glyph's colour is picked from
    // the hash shifted by 3, separately from the tile's, so the two may still turn out alike.
    cairo_translate(p.cr, 0.15, 0.15);
    cairo_scale(p.cr, 0.7, 0.7);
    gen[(h >> 8) % gen.size()](p, palette().pick(h >> 3).first);
    return;
  }
  gen[(h >> 8) % gen.size()](p, col);
}

// ---- scenes ----

void scene(Pen& p, const Resource& r, std::uint32_t h, std::uint32_t cityHash) {
  // Colours, hills and skyline come from cityHash, so pictures of one city match; h, the hash of
  // the whole path, moves just the sun or moon, between 0.20 and 0.79 of the width.
  const auto& [a, b] = palette().pick(cityHash);
  const double w = r.w, ht = r.h;
  cairo_rectangle(p.cr, 0, 0, w, ht);
  p.vgradient(0, ht, shade(b, 0.7), shade(a, 1.35));
  cairo_fill(p.cr);
  // Sun or moon.
  p.circle(w * (0.2 + (h % 60) / 100.0), ht * 0.28, std::min(w, ht) * 0.09);
  p.set(kWhite, 0.8);
  cairo_fill(p.cr);
  if ((cityHash >> 5) % 2) {  // hills
    cairo_move_to(p.cr, 0, ht * 0.7);
    cairo_curve_to(p.cr, w * 0.3, ht * 0.5, w * 0.6, ht * 0.8, w, ht * 0.6);
    cairo_line_to(p.cr, w, ht);
    cairo_line_to(p.cr, 0, ht);
    cairo_close_path(p.cr);
    p.set(shade(a, 0.8), 0.8);
    cairo_fill(p.cr);
  }
  // Buildings scale with the height, taking 400 pixels as 1, but no lower than 0.5: a scene 100
  // high uses 0.5, not 0.25.
  const double sc = std::max(0.5, ht / 400.0);
  skyline(p, w, ht, ht * 0.82, cityHash, shade(b, 0.55), sc, true);
  // The nearer row is drawn second so that it covers the far one: lower, darker and at 0.8 of the
  // scale. The changed seed gives it other buildings; the product may wrap around, which is well
  // defined for an unsigned value.
  skyline(p, w, ht, ht * 0.92, cityHash * 7 + 3, shade(b, 0.3), sc * 0.8, true);
}

// ---- characters ----

struct Look {
  // Choices made by lookOf and read by face, hair and prop: head 0 to 2, hair 0 to 5, eyes and
  // mouth 0 to 3, prop 0 to 7. The eyes and mouth choices count only for a face drawn without a
  // mood.
  int head, hair, eyes, mouth, prop;
  C skin, hairColor, cloth;
};

// Takes each feature from its own shift of the hash, so one hash gives one look. Changing a shift
// or a count redraws existing characters. The divisor for the hair colour must match the six
// entries of the table.
Look lookOf(std::uint32_t h) {
  static const C hairs[] = {{0.15, 0.12, 0.1, 1}, {0.45, 0.28, 0.15, 1}, {0.85, 0.7, 0.35, 1},
                            {0.7, 0.25, 0.15, 1}, {0.85, 0.85, 0.88, 1}, {0.3, 0.4, 0.75, 1}};
  Look l{};
  l.head = h % 3;
  l.hair = (h >> 2) % 6;
  l.eyes = (h >> 5) % 4;
  // One value in eight gives mouth 2, the frown. Otherwise the top byte decides: remainder 0 gives
  // the smile, 1 the open mouth, and 2 is moved to 3, the wavy line, so that the frown stays rare.
  l.mouth = (h >> 7) % 8 == 0 ? 2 : int((h >> 24) % 3 == 2 ? 3 : (h >> 24) % 3);
  l.prop = (h >> 9) % 8;
  l.skin = kSkin[(h >> 12) % 4];
  l.hairColor = hairs[(h >> 14) % 6];
  l.cloth = palette().pick(h >> 17).first;
  return l;
}

// Eyes, brows and mouth each test the mood on their own. An empty mood means a character, whose
// eyes and mouth come from the look; a mood that no branch names gets plain round eyes and a
// gentle smile. Sizes are fractions of R, so the face scales as a whole.
void face(Pen& p, const std::string& mood, double cx, double cy, double R, const Look& l) {
  // Head.
  if (l.head == 0) p.circle(cx, cy, R);
  else if (l.head == 1) p.rrect(cx - R, cy - R * 1.02, 2 * R, 2.04 * R, R * 0.6);
  else {
    // The stretch applies just while the path is built. Cairo keeps the path across the restore,
    // so the outline stroked afterwards has an even width.
    cairo_save(p.cr);
    cairo_translate(p.cr, cx, cy);
    cairo_scale(p.cr, 0.9, 1.08);
    p.circle(0, 0, R);
    cairo_restore(p.cr);
  }
  p.fillStroke(l.skin, R * 0.06);
  const double ey = cy - R * 0.05, ex = R * 0.38, er = R * 0.12;
  cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(p.cr, R * 0.08);
  p.set(kInk);
  for (int s : {-1, 1}) {
    const double x = cx + s * ex;
    if (mood == "happy" || mood == "smile" || mood == "winning" || (mood.empty() && l.eyes == 1)) {
      cairo_arc(p.cr, x, ey + er * 0.5, er, kPi * 1.1, kPi * 1.9);
      cairo_stroke(p.cr);
    } else if (mood == "dizzy") {
      cairo_move_to(p.cr, x - er, ey - er);
      cairo_line_to(p.cr, x + er, ey + er);
      cairo_move_to(p.cr, x + er, ey - er);
      cairo_line_to(p.cr, x - er, ey + er);
      cairo_stroke(p.cr);
    } else if (mood == "love") {
      cairo_save(p.cr);
      // Fits the heart's unit box around the eye: a side of 2.8 er, moved back by half of it. With
      // R = 100, er is 12 and the heart is 33.6 wide.
      cairo_translate(p.cr, x - er * 1.4, ey - er * 1.4);
      cairo_scale(p.cr, er * 2.8, er * 2.8);
      heart(p, {0.95, 0.3, 0.45, 1});
      cairo_restore(p.cr);
      cairo_set_line_width(p.cr, R * 0.08);
      p.set(kInk);
    } else {
      const double rr = mood == "wow" ? er * 1.4 : (mood.empty() && l.eyes == 2 ? er * 0.7 : er);
      p.circle(x, ey, rr);
      cairo_fill(p.cr);
      p.circle(x - rr * 0.3, ey - rr * 0.3, rr * 0.35);
      p.set(kWhite);
      cairo_fill(p.cr);
      // The highlight left white as the colour; the glasses, the other eye and the mouth all
      // expect ink.
      p.set(kInk);
      if (mood.empty() && l.eyes == 3) {  // glasses
        cairo_set_line_width(p.cr, R * 0.05);
        p.circle(x, ey, er * 2);
        cairo_stroke(p.cr);
        // Back to the width used for the other lines of the face, which the glasses had thinned.
        cairo_set_line_width(p.cr, R * 0.08);
      }
    }
    if (mood == "anger" || mood == "fury" || mood == "doubt" || mood == "sad") {  // brows
      const double tilt = (mood == "sad" ? -1 : 1) * (mood == "doubt" && s > 0 ? -0.5 : 1);
      cairo_move_to(p.cr, x - s * er * 1.5, ey - er * 2.6 - tilt * er * 0.8);
      cairo_line_to(p.cr, x + s * er * 1.3, ey - er * 2.0 + tilt * er * 0.8);
      cairo_stroke(p.cr);
    }
  }
  const double my = cy + R * 0.45, mw = R * 0.35;
  if (mood == "wow") {
    p.circle(cx, my, R * 0.14);
    cairo_fill(p.cr);
  } else if (mood == "sad" || mood == "anger" || mood == "fury" || (mood.empty() && l.mouth == 2)) {
    // The centre lies below the mouth line and the upper part of the circle is drawn, so the
    // corners point down.
    cairo_arc(p.cr, cx, my + mw * 0.8, mw, kPi * 1.2, kPi * 1.8);
    cairo_stroke(p.cr);
  } else if (mood == "doubt" || mood == "dizzy" || (mood.empty() && l.mouth == 3)) {
    cairo_move_to(p.cr, cx - mw * 0.7, my);
    cairo_curve_to(p.cr, cx - mw * 0.2, my - mw * 0.3, cx + mw * 0.2, my + mw * 0.3, cx + mw * 0.7, my);
    cairo_stroke(p.cr);
  } else if (mood == "happy" || mood == "winning" || mood == "good" || (mood.empty() && l.mouth == 1)) {
    cairo_move_to(p.cr, cx - mw, my - mw * 0.2);
    // Going backward from pi to 0 passes the bottom of the circle, since y grows downward; closing
    // the path adds the straight upper lip.
    cairo_arc_negative(p.cr, cx, my - mw * 0.2, mw, kPi, 0);
    cairo_close_path(p.cr);
    p.fillStroke({0.85, 0.3, 0.35, 1}, R * 0.06);
  } else {
    cairo_arc(p.cr, cx, my - mw * 0.6, mw, kPi * 0.2, kPi * 0.8);
    cairo_stroke(p.cr);
  }
  if (mood == "fury" || mood == "anger") {  // cheeks flushed
    for (int s : {-1, 1}) p.circle(cx + s * R * 0.6, cy + R * 0.3, R * 0.13);
    p.set({0.95, 0.3, 0.3, 1}, 0.5);
    cairo_fill(p.cr);
  }
}

// Each case leaves its path open for the shared fillStroke at the end, so a new style has only to
// build an outline around the head's centre and radius.
void hair(Pen& p, double cx, double cy, double R, const Look& l) {
  p.set(l.hairColor);
  switch (l.hair) {
    case 0:  // short cap
      cairo_arc(p.cr, cx, cy - R * 0.1, R * 1.02, kPi * 1.05, kPi * 1.95);
      cairo_close_path(p.cr);
      break;
    case 1:  // spikes
      p.poly({{cx - R, cy - R * 0.2}, {cx - R * 0.8, cy - R * 1.3}, {cx - R * 0.4, cy - R * 0.9},
              {cx, cy - R * 1.4}, {cx + R * 0.4, cy - R * 0.9}, {cx + R * 0.8, cy - R * 1.3}, {cx + R, cy - R * 0.2}});
      break;
    case 2:  // long, down both sides
      // Over the top, then down and up each side, leaving the middle open below cy - 0.3 R. The
      // upper part covers the forehead, which is why portrait() paints this style before the face.
      cairo_arc(p.cr, cx, cy - R * 0.1, R * 1.08, kPi, 2 * kPi);
      cairo_line_to(p.cr, cx + R * 1.1, cy + R * 0.9);
      cairo_line_to(p.cr, cx + R * 0.8, cy + R * 0.9);
      cairo_line_to(p.cr, cx + R * 0.8, cy - R * 0.3);
      cairo_line_to(p.cr, cx - R * 0.8, cy - R * 0.3);
      cairo_line_to(p.cr, cx - R * 0.8, cy + R * 0.9);
      cairo_line_to(p.cr, cx - R * 1.1, cy + R * 0.9);
      cairo_close_path(p.cr);
      break;
    case 3:  // bun on top
      p.circle(cx, cy - R * 1.15, R * 0.35);
      cairo_arc(p.cr, cx, cy - R * 0.1, R * 1.0, kPi * 1.05, kPi * 1.95);
      cairo_close_path(p.cr);
      break;
    case 4:  // side parting
      cairo_move_to(p.cr, cx - R, cy - R * 0.1);
      cairo_curve_to(p.cr, cx - R, cy - R * 1.4, cx + R, cy - R * 1.4, cx + R, cy - R * 0.1);
      cairo_curve_to(p.cr, cx + R * 0.4, cy - R * 0.7, cx - R * 0.2, cy - R * 0.4, cx - R, cy - R * 0.1);
      break;
    default:  // bald with a hat band
      cairo_rectangle(p.cr, cx - R * 0.9, cy - R * 1.25, R * 1.8, R * 0.5);
      // The hat's crown is painted here in the clothing colour; the brim built next is left to the
      // shared fillStroke and so takes the hair colour.
      p.fillStroke(l.cloth, R * 0.05);
      cairo_rectangle(p.cr, cx - R * 1.2, cy - R * 0.8, R * 2.4, R * 0.16);
      break;
  }
  p.fillStroke(l.hairColor, R * 0.05);
}

void prop(Pen& p, double x, double y, double s, const Look& l) {
  cairo_save(p.cr);
  cairo_translate(p.cr, x - s / 2, y - s / 2);
  cairo_scale(p.cr, s, s);
  // Depends on the kind of prop and not on the character, so two characters with a book hold books
  // of the same colour.
  const C c = palette().pick(l.prop * 5 + 1).first;
  switch (l.prop) {
    case 0: note(p, c); break;
    case 1: p.star(0.5, 0.5, 0.45, 0.2); p.fillStroke(kGold, 0.05); break;
    case 2: heart(p, {0.95, 0.35, 0.45, 1}); break;
    case 3: bolt(p, kGold); break;
    case 4: shield(p, c); break;
    case 5: book(p, c); break;
    case 6: flask(p, c); break;
    default: key(p, kGold); break;
  }
  cairo_restore(p.cr);
}

void portrait(Pen& p, const Resource& r, std::uint32_t h) {
  const Look l = lookOf(h);
  const double w = r.w, ht = r.h;
  // Clearly taller than wide means a standing figure: 200 by 300 is one, 200 by 220 is a portrait.
  // A figure gets no backdrop, so its ground stays unpainted.
  const bool figure = ht > w * 1.2;
  if (!figure) {  // a round backdrop in a light tint of the clothing
    p.rrect(0, 0, w, ht, w * 0.16);
    p.vgradient(0, ht, shade(palette().pick(h >> 3).second, 1.6), shade(palette().pick(h >> 3).second, 1.2));
    cairo_fill(p.cr);
  }
  const double R = figure ? w * 0.22 : w * 0.27, cx = w / 2, cy = figure ? ht * 0.2 : ht * 0.42;
  // Shoulders and body.
  if (figure) {
    p.rrect(cx - w * 0.3, cy + R * 0.9, w * 0.6, ht * 0.45, w * 0.12);
    p.fillStroke(l.cloth, 3);
    // The legs start 0.42 of the height below the top of the body, which is 0.45 tall, so they
    // overlap it and leave no gap at the waist.
    p.rrect(cx - w * 0.22, cy + R * 0.9 + ht * 0.42, w * 0.16, ht * 0.28, 6);
    p.rrect(cx + w * 0.06, cy + R * 0.9 + ht * 0.42, w * 0.16, ht * 0.28, 6);
    p.fillStroke(shade(l.cloth, 0.5), 3);
  } else {
    // The shoulders start and end on the lower edge of the picture, so the bust looks cut off by
    // it.
    cairo_move_to(p.cr, cx - R * 1.7, ht);
    cairo_curve_to(p.cr, cx - R * 1.7, cy + R * 1.1, cx + R * 1.7, cy + R * 1.1, cx + R * 1.7, ht);
    cairo_close_path(p.cr);
    p.fillStroke(l.cloth, w * 0.025);
  }
  // The other styles lie on the forehead and must follow the face, which would otherwise cover
  // them.
  if (l.hair == 2) {  // long hair falls behind the head
    hair(p, cx, cy, R, l);
    face(p, "", cx, cy, R, l);
  } else {
    face(p, "", cx, cy, R, l);
    hair(p, cx, cy, R, l);
  }
  prop(p, figure ? cx + w * 0.32 : w * 0.8, figure ? ht * 0.5 : ht * 0.8, figure ? w * 0.3 : w * 0.3, l);
}

void face(Pen& p, const Resource& r) {
  // The file stem is the mood, so "sad.png" gives the sad face. The look merely supplies a valid
  // start: head and skin are replaced, and hair and prop are not drawn here.
  const std::string mood = stem(r.path);
  Look l = lookOf(0);
  l.head = 0;
  l.skin = {0.99, 0.82, 0.3, 1};
  face(p, mood, r.w / 2.0, r.h / 2.0, std::min(r.w, r.h) * 0.44, l);
}

void card(Pen& p, const Resource& r, std::uint32_t h) {
  frame(p, r, h, false);
  // Keeps the path, so the name and folder rules of icon() still apply, but gives it a square of
  // 0.7 of the card's width. On a card of 200 by 300 that is 140 pixels, placed at (30, 66).
  Resource inner{r.path, "icon", int(r.w * 0.7), int(r.w * 0.7)};
  // icon() moves and scales the context without undoing it; the restore gives the caller its
  // transform back.
  cairo_save(p.cr);
  cairo_translate(p.cr, r.w * 0.15, r.h * 0.22);
  icon(p, inner, h);
  cairo_restore(p.cr);
}

// A city the table does not know: a city glyph.
const Picture& anyCity() {
  static const Picture city = [] {
    Picture c;
    c.glyph = "🏙️";
    return c;
  }();
  return city;
}

// The city code of a stage path ("img/stage/<code>/b.jpg"), or the whole path.
std::uint32_t cityHash(const std::string& path) {
  // The search starts past "img/". In "img/stage/rome/b.jpg" the slashes found are at 9 and 14, so
  // "rome" is hashed and the files of that folder share one seed. In "img/avatar/x.png" both
  // searches find the same slash, and the whole path is hashed.
  const auto a = path.find('/', 4), b = path.rfind('/');
  return hashText(b > a ? path.substr(a + 1, b - a - 1) : path);
}

// A picture of a table row, composed by what kind of picture its path names; false for a kind the
// table does not serve.
bool tablePicture(Pen& p, const Resource& r, const Picture& pic) {
  // Tests for the start of the path. The order of the branches counts: the specific folders come
  // before the general icon test, so a skill icon under img/icon/skill/ ends as a tile and other
  // img/icon/ icons as a bare glyph. When false is returned nothing has been drawn, so the caller
  // can go on with the same surface.
  const auto under = [&](const char* dir) { return r.path.rfind(dir, 0) == 0; };
  if (under("img/avatar/")) character(p, r.w, r.h, pic);
  else if (under("img/stage/") && r.kind == "banner") cityScene(p, r.w, r.h, pic, true);
  else if ((under("img/stage/") || under("img/theme/")) && r.kind == "background")
    cityScene(p, r.w, r.h, pic, false);
  else if (under("img/stage/") && r.kind == "map") cityMap(p, r.w, r.h, pic);
  else if (under("img/stage/") && r.kind == "stamp") cityStamp(p, r.w, r.h, pic);
  else if (under("img/skill/")) skillCard(p, r.w, r.h, pic);
  else if (under("img/tile/")) menuTile(p, r.w, r.h, pic, r.path.find("glow") != std::string::npos);
  else if (r.kind == "icon" && (under("img/ui/") || (under("img/icon/") && !under("img/icon/skill/")) ||
                                 under("language/")))
    glyphIcon(p, r.w, r.h, pic);
  else if (r.kind == "icon" || under("img/item/")) glyphTile(p, r.w, r.h, pic);
  else return false;
  return true;
}

}  // namespace

eng::Surface drawResource(const Resource& r, const PictureTable& table) {
  eng::Surface s = eng::makeSurface(r.w, r.h);
  eng::Cairo cr(cairo_create(s.get()));
  // The pen merely borrows the context that cr holds, so it must not be used after cr is gone.
  Pen p{cr.get()};
  if (widgetPicture(p, r)) {
    // Cairo may hold drawing back; the flush completes it before anyone reads the surface's pixels
    // directly.
    cairo_surface_flush(s.get());
    return s;
  }
  // Both a missing row and a row whose kind the table does not serve lead on to the drawings by
  // kind below.
  if (const Picture* pic = table.find(PictureTable::rowOf(r.path)); pic && tablePicture(p, r, *pic)) {
    cairo_surface_flush(s.get());
    return s;
  }
  const std::uint32_t h = hashText(r.path);
  const std::string& k = r.kind;
  // Portraits, backgrounds and banners are seeded with cityHash, so files in one folder show the
  // same character or city. A kind not named in this chain is drawn as an icon.
  if (k == "mask") mask(p, r);
  else if (k == "face") face(p, r);
  else if (k == "portrait") portrait(p, r, cityHash(r.path));
  else if (k == "background") scene(p, r, h, cityHash(r.path));
  else if (k == "banner") {
    scene(p, r, h, cityHash(r.path));
    // A band over the lowest 22 percent, let through slightly at 0.85 opacity: on a banner 400
    // high it starts at 312 and is 88 tall. It has to follow the scene, which paints the full
    // area.
    cairo_rectangle(cr.get(), 0, r.h * 0.78, r.w, r.h * 0.22);
    p.set(shade(palette().pick(cityHash(r.path)).first, 0.6), 0.85);
    cairo_fill(cr.get());
  } else if (k == "map") cityMap(p, r.w, r.h, anyCity());
  else if (k == "stamp") cityStamp(p, r.w, r.h, anyCity());
  else if (k == "button") frame(p, r, h, true);
  else if (k == "panel") frame(p, r, h, false);
  else if (k == "border") border(p, r);
  else if (k == "bubble_piece") bubblePiece(p, r);
  else if (k == "texture") texture(p, r, h);
  else if (k == "card") card(p, r, h);
  else if (k == "logo") logo(p, r);
  else icon(p, r, h);
  cairo_surface_flush(s.get());
  return s;
}

}  // namespace art
