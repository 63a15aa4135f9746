/*
 * Keeps a table of named vector drawings and paints one of them, on request, into a box the caller
 * gives. drawDrawing looks the name up, maps the unit square onto that box and calls the drawing,
 * which builds paths on the pen's cairo context and paints them in layers, later ones covering
 * earlier ones. The context's current path and colour are shared by the drawings and their
 * helpers, so a helper that only adds to the path leaves the painting to its caller. The query
 * functions read the same table, so a caller can learn a drawing's proportions and its need of
 * text before drawing it.
 */
#include "tools/art/landmark.hpp"

#include <functional>
#include <map>

#include "tools/art/glyph.hpp"

namespace art {

namespace {

using Pts = std::vector<std::array<double, 2>>;

// A shape mirrored about x = 0.5: the points of its left half, top to bottom.
Pts mirrored(const Pts& left) {
  Pts all = left;
  // Walking back from the last point keeps the outline in order: down the left side, across the
  // foot, up the right. A last left point {0.3, 1} is followed at once by {0.7, 1}, which makes
  // the base edge; in forward order the outline would cross itself.
  for (auto it = left.rbegin(); it != left.rend(); ++it) all.push_back({1 - (*it)[0], (*it)[1]});
  return all;
}

// Paints all that was added to the path since the last fill or stroke, in one colour. cairo_fill
// also empties the path, so the next shape starts a new layer.
void fill(Pen& p, const C& c) {
  p.set(c);
  cairo_fill(p.cr);
}

// Runs clockwise on the screen. Under cairo's default winding rule, outlines that overlap within
// one fill must turn the same way, or the overlap cancels out and leaves a hole.
void rect(Pen& p, double x, double y, double w, double h) { cairo_rectangle(p.cr, x, y, w, h); }

void taipei101(Pen& p, const Picture& pic) {
  rect(p, 0.49, 0.0, 0.02, 0.12);  // the spire
  rect(p, 0.4, 0.08, 0.2, 0.06);
  for (int i = 0; i < 8; ++i) {  // eight flared sections, stacked like bamboo joints
    // The sections are 0.075 high and start at 0.14, so the eighth ends at 0.14 + 8 * 0.075 =
    // 0.74, where the base begins. Changing the count or the step means moving the base too.
    const double top = 0.14 + i * 0.075;
    p.poly({{0.38, top}, {0.62, top}, {0.58, top + 0.075}, {0.42, top + 0.075}});
  }
  p.poly({{0.38, 0.74}, {0.62, 0.74}, {0.66, 1}, {0.34, 1}});
  fill(p, pic.ink);
  for (int i = 0; i < 8; ++i) rect(p, 0.44, 0.165 + i * 0.075, 0.12, 0.012);
  fill(p, pic.accent);
}

void pagoda(Pen& p, const Picture& pic) {
  rect(p, 0.485, 0.0, 0.03, 0.16);  // the finial with its rings
  for (int i = 0; i < 5; ++i) {
    // Each storey is wider than the one above. The lowest roof has half = 0.2 + 4 * 0.06 = 0.44,
    // and its eaves add 0.06, so they reach exactly from 0 to 1; a sixth storey would leave the
    // box.
    const double y = 0.18 + i * 0.16, half = 0.2 + i * 0.06, wall = half * 0.55;
    rect(p, 0.5 - wall, y, 2 * wall, 0.16);
    cairo_move_to(p.cr, 0.5 - half - 0.06, y + 0.02);  // the roof, its eaves turned up
    cairo_curve_to(p.cr, 0.5 - half * 0.6, y + 0.06, 0.5 - half * 0.4, y - 0.02, 0.5, y - 0.06);
    cairo_curve_to(p.cr, 0.5 + half * 0.4, y - 0.02, 0.5 + half * 0.6, y + 0.06, 0.5 + half + 0.06, y + 0.02);
    cairo_line_to(p.cr, 0.5 + half * 0.8, y + 0.07);
    cairo_line_to(p.cr, 0.5 - half * 0.8, y + 0.07);
    cairo_close_path(p.cr);
  }
  fill(p, pic.ink);
  for (int i = 0; i < 5; ++i) rect(p, 0.47, 0.1 + i * 0.16 + 0.14, 0.06, 0.05);  // lit doors
  for (int i = 0; i < 4; ++i) p.circle(0.5, 0.03 + i * 0.035, 0.022);
  fill(p, pic.accent);
}

void liberty(Pen& p, const Picture& pic) {
  p.poly({{0.3, 1}, {0.33, 0.72}, {0.67, 0.72}, {0.7, 1}});  // the pedestal
  p.poly({{0.37, 0.72}, {0.4, 0.34}, {0.47, 0.3}, {0.55, 0.3}, {0.62, 0.36}, {0.64, 0.72}});  // the robe
  p.circle(0.51, 0.25, 0.055);  // the head
  p.poly({{0.56, 0.33}, {0.6, 0.12}, {0.65, 0.12}, {0.62, 0.36}});  // the raised arm
  p.poly({{0.6, 0.12}, {0.58, 0.05}, {0.67, 0.05}, {0.65, 0.12}});  // the torch
  p.poly({{0.38, 0.42}, {0.46, 0.42}, {0.45, 0.52}, {0.36, 0.5}});  // the tablet
  for (int i = 0; i < 7; ++i) {  // the crown's rays
    // y grows downwards, so angles between pi and 2 pi point up. The rays fan from 1.1 pi to 1.9
    // pi, and the middle one (i = 3, 1.5 pi) stands upright with its tip at (0.51, 0.11).
    const double a = kPi * (1.1 + i * 0.8 / 6);
    p.poly({{0.51 + 0.04 * std::cos(a - 0.12), 0.22 + 0.04 * std::sin(a - 0.12)},
            {0.51 + 0.11 * std::cos(a), 0.22 + 0.11 * std::sin(a)},
            {0.51 + 0.04 * std::cos(a + 0.12), 0.22 + 0.04 * std::sin(a + 0.12)}});
  }
  fill(p, pic.ink);
  cairo_move_to(p.cr, 0.625, 0.05);  // the flame
  // The flame's tip lies at y = -0.04, above the box: in a box 300 high it needs 12 units of room
  // over the top edge.
  cairo_curve_to(p.cr, 0.58, 0.02, 0.61, -0.02, 0.625, -0.04);
  cairo_curve_to(p.cr, 0.64, -0.02, 0.67, 0.02, 0.625, 0.05);
  fill(p, pic.accent);
}

void eiffel(Pen& p, const Picture& pic) {
  cairo_move_to(p.cr, 0.49, 0.0);
  cairo_line_to(p.cr, 0.51, 0.0);
  cairo_curve_to(p.cr, 0.52, 0.35, 0.6, 0.7, 0.8, 1);  // the right leg's curve
  cairo_line_to(p.cr, 0.66, 1);
  cairo_curve_to(p.cr, 0.62, 0.86, 0.56, 0.8, 0.5, 0.8);  // the arch between the legs
  cairo_curve_to(p.cr, 0.44, 0.8, 0.38, 0.86, 0.34, 1);
  cairo_line_to(p.cr, 0.2, 1);
  cairo_curve_to(p.cr, 0.4, 0.7, 0.48, 0.35, 0.49, 0.0);
  cairo_close_path(p.cr);
  rect(p, 0.33, 0.68, 0.34, 0.035);  // the platforms
  rect(p, 0.41, 0.42, 0.18, 0.03);
  rect(p, 0.46, 0.16, 0.08, 0.025);
  fill(p, pic.ink);
  for (int i = 0; i < 6; ++i) {  // the lattice's cross braces, in light
    // Each cross is as high as the step between them, 0.035, so they join into one lattice. The
    // last ends at 0.46 + 6 * 0.035 = 0.67, just above the lower platform at 0.68.
    const double y = 0.46 + i * 0.035, half = 0.04 + i * 0.012;
    cairo_move_to(p.cr, 0.5 - half, y);
    cairo_line_to(p.cr, 0.5 + half, y + 0.035);
    cairo_move_to(p.cr, 0.5 + half, y);
    cairo_line_to(p.cr, 0.5 - half, y + 0.035);
  }
  cairo_set_line_width(p.cr, 0.006);
  p.set(pic.accent, 0.7);
  cairo_stroke(p.cr);
}

void parthenon(Pen& p, const Picture& pic) {
  p.poly({{0.04, 0.44}, {0.5, 0.26}, {0.96, 0.44}});  // the pediment
  rect(p, 0.04, 0.44, 0.92, 0.07);  // the entablature
  for (int i = 0; i < 8; ++i) rect(p, 0.08 + i * 0.112, 0.53, 0.06, 0.33);  // the columns
  rect(p, 0.02, 0.86, 0.96, 0.05);
  rect(p, 0.0, 0.91, 1.0, 0.09);  // the steps
  fill(p, pic.ink);
  // A smaller triangle inside the pediment, painted after the ink so that a rim of ink stays
  // around it.
  p.poly({{0.14, 0.42}, {0.5, 0.3}, {0.86, 0.42}});
  fill(p, shade(pic.ink, 1.25));
}

void bigBen(Pen& p, const Picture& pic) {
  p.poly({{0.5, 0.0}, {0.57, 0.2}, {0.43, 0.2}});  // the spire
  p.poly({{0.41, 0.2}, {0.59, 0.2}, {0.61, 0.26}, {0.39, 0.26}});
  rect(p, 0.38, 0.26, 0.24, 0.16);  // the clock stage
  rect(p, 0.4, 0.42, 0.2, 0.58);  // the shaft
  rect(p, 0.18, 0.7, 0.22, 0.3);  // the palace beside it
  rect(p, 0.6, 0.74, 0.3, 0.26);
  for (int i = 0; i < 5; ++i) p.poly({{0.62 + i * 0.06, 0.74}, {0.65 + i * 0.06, 0.69}, {0.68 + i * 0.06, 0.74}});
  fill(p, pic.ink);
  p.circle(0.5, 0.34, 0.075);  // the clock face
  fill(p, pic.accent);
  // The hands go on after the clock face has been filled, since they share its area and would be
  // covered otherwise. Each starts with its own move to the centre, so the two are separate lines.
  cairo_move_to(p.cr, 0.5, 0.34);
  cairo_line_to(p.cr, 0.5, 0.285);
  cairo_move_to(p.cr, 0.5, 0.34);
  cairo_line_to(p.cr, 0.54, 0.35);
  cairo_set_line_width(p.cr, 0.012);
  p.set(pic.ink);
  cairo_stroke(p.cr);
  for (int i = 0; i < 6; ++i) rect(p, 0.44, 0.48 + i * 0.08, 0.12, 0.02);
  fill(p, pic.accent);
}

// Only adds one tower to the path, centred on cx; petronas fills both towers and the bridge
// together. The five steps run from 0.08 to 0.33, where the shaft takes over and reaches the foot
// at 1.
void petronasTower(Pen& p, double cx) {
  rect(p, cx - 0.005, 0.0, 0.01, 0.1);  // the pinnacle
  for (int i = 0; i < 5; ++i) {  // the stepped top, narrowing
    const double half = 0.03 + i * 0.012;
    rect(p, cx - half, 0.08 + i * 0.05, 2 * half, 0.05);
  }
  rect(p, cx - 0.09, 0.33, 0.18, 0.67);
}

void petronas(Pen& p, const Picture& pic) {
  petronasTower(p, 0.3);
  petronasTower(p, 0.7);
  // The shafts' inner edges are at 0.39 and 0.61, so the bridge runs 0.01 into each and leaves no
  // seam.
  rect(p, 0.38, 0.5, 0.24, 0.035);  // the skybridge
  p.poly({{0.4, 0.535}, {0.5, 0.6}, {0.6, 0.535}});
  fill(p, pic.ink);
  for (double cx : {0.3, 0.7})
    for (int i = 0; i < 10; ++i) rect(p, cx - 0.07, 0.37 + i * 0.06, 0.14, 0.015);
  fill(p, pic.accent);
}

void sagrada(Pen& p, const Picture& pic) {
  // Spindle towers, the middle ones tallest, each with a round finial.
  const double xs[] = {0.12, 0.24, 0.36, 0.5, 0.64, 0.76, 0.88};
  // Read in step with xs: one entry for each tower, and the loops below count seven of them.
  const double tops[] = {0.3, 0.18, 0.1, 0.0, 0.1, 0.18, 0.3};
  for (int i = 0; i < 7; ++i) {
    // The extra 0.05 leaves room for the finial above the spindle. The middle tower starts at 0.05
    // with its finial centred at 0.03, radius 0.027, which still fits under the box's top edge.
    const double x = xs[i], t = tops[i] + 0.05, hw = i == 3 ? 0.06 : 0.045;
    cairo_move_to(p.cr, x, t);
    cairo_curve_to(p.cr, x + hw * 0.6, t + 0.1, x + hw, t + 0.3, x + hw, 0.75);
    cairo_line_to(p.cr, x - hw, 0.75);
    cairo_curve_to(p.cr, x - hw, t + 0.3, x - hw * 0.6, t + 0.1, x, t);
    cairo_close_path(p.cr);
    p.circle(x, t - 0.02, hw * 0.45);
  }
  rect(p, 0.04, 0.7, 0.92, 0.3);  // the nave
  fill(p, pic.ink);
  for (int i = 0; i < 3; ++i) {  // the portals
    // Without a new sub-path, cairo_arc would first draw a line from the current point to the
    // start of the arc. The arc from pi to 2 pi is the upper half of the circle, and the two lines
    // below it make the door's sides.
    cairo_new_sub_path(p.cr);
    cairo_arc(p.cr, 0.3 + i * 0.2, 0.86, 0.05, kPi, 2 * kPi);
    cairo_line_to(p.cr, 0.35 + i * 0.2, 0.98);
    cairo_line_to(p.cr, 0.25 + i * 0.2, 0.98);
    cairo_close_path(p.cr);
  }
  for (int i = 0; i < 7; ++i)
    for (int k = 0; k < 4; ++k) p.circle(xs[i], tops[i] + 0.2 + k * 0.1, 0.01);
  fill(p, pic.accent);
}

void tokyoTower(Pen& p, const Picture& pic) {
  p.poly(mirrored({{0.495, 0.0}, {0.48, 0.3}, {0.44, 0.55}, {0.3, 1}}));
  fill(p, pic.ink);
  p.poly({{0.38, 1}, {0.5, 0.82}, {0.62, 1}});  // the arch between the legs
  // The arch is no hole: it is painted over the legs in a tone of bg2, so it passes for an opening
  // only where the ground behind the tower has a similar colour.
  fill(p, shade(pic.bg2, 0.9));
  for (int i = 0; i < 5; ++i) {  // the white bands of the red and white paint
    // The bands widen downwards, from a half width of 0.03 at y = 0.1 to 0.166 at y = 0.78. The
    // lowest ends at 0.82, level with the arch's tip.
    const double y = 0.1 + i * 0.17, half = 0.01 + y * 0.2;
    rect(p, 0.5 - half, y, 2 * half, 0.04);
  }
  fill(p, pic.accent);
  // The decks come last because the second and fourth bands (0.27 to 0.31 and 0.61 to 0.65) reach
  // into them and would otherwise show on top.
  rect(p, 0.42, 0.3, 0.16, 0.05);  // the two observation decks
  rect(p, 0.36, 0.55, 0.28, 0.07);
  fill(p, shade(pic.ink, 0.75));
}

void pyramids(Pen& p, const Picture& pic) {
  p.poly({{0.0, 1}, {0.34, 0.3}, {0.68, 1}});
  p.poly({{0.42, 1}, {0.7, 0.42}, {0.98, 1}});
  fill(p, pic.ink);
  // Each shaded face shares its pyramid's tip and right foot. As the left one is painted after
  // both pyramids, the left pyramid appears in front where they overlap.
  p.poly({{0.34, 0.3}, {0.68, 1}, {0.44, 1}});  // the shaded faces
  p.poly({{0.7, 0.42}, {0.98, 1}, {0.78, 1}});
  fill(p, shade(pic.ink, 0.75));
  p.poly({{0.34, 0.3}, {0.38, 0.38}, {0.3, 0.38}});  // the capstone in the sun
  fill(p, pic.accent);
}

void colosseum(Pen& p, const Picture& pic) {
  cairo_move_to(p.cr, 0.02, 1);  // the outer wall, its top broken away on the right
  cairo_line_to(p.cr, 0.02, 0.3);
  cairo_curve_to(p.cr, 0.3, 0.24, 0.6, 0.24, 0.8, 0.28);
  cairo_line_to(p.cr, 0.86, 0.42);
  cairo_line_to(p.cr, 0.98, 0.5);
  cairo_line_to(p.cr, 0.98, 1);
  cairo_close_path(p.cr);
  fill(p, pic.ink);
  for (int row = 0; row < 3; ++row)  // three tiers of arches
    for (int i = 0; i < 8; ++i) {
      const double x = 0.06 + i * 0.115, y = 0.42 + row * 0.19;
      // Leaves out the arches of the top tier where the wall has broken away. With x = 0.06 + i *
      // 0.115, the seventh arch is at 0.75 and stays; the eighth, at 0.865, is dropped.
      if (row == 0 && x > 0.78) continue;
      cairo_new_sub_path(p.cr);
      cairo_arc(p.cr, x + 0.035, y + 0.035, 0.035, kPi, 2 * kPi);
      cairo_line_to(p.cr, x + 0.07, y + 0.13);
      cairo_line_to(p.cr, x, y + 0.13);
      cairo_close_path(p.cr);
    }
  fill(p, pic.accent);
  rect(p, 0.02, 0.36, 0.8, 0.02);  // the cornices
  rect(p, 0.02, 0.56, 0.96, 0.02);
  rect(p, 0.02, 0.75, 0.96, 0.02);
  fill(p, shade(pic.ink, 0.75));
}

void burjKhalifa(Pen& p, const Picture& pic) {
  p.poly(mirrored({{0.497, 0.0}, {0.49, 0.12}, {0.475, 0.2}, {0.46, 0.35}, {0.44, 0.45}, {0.42, 0.6},
                   {0.39, 0.72}, {0.36, 0.85}, {0.33, 1}}));
  fill(p, pic.ink);
  for (int i = 0; i < 7; ++i) rect(p, 0.485, 0.24 + i * 0.1, 0.03, 0.06);  // the lit core
  fill(p, pic.accent);
  // The two groups end at 0.3 and begin again at 0.7, clear of the tower's foot, which spans 0.33
  // to 0.67.
  p.poly({{0.0, 1}, {0.08, 0.84}, {0.16, 0.84}, {0.2, 0.9}, {0.26, 0.78}, {0.3, 1}});  // a low skyline
  p.poly({{0.7, 1}, {0.74, 0.8}, {0.82, 0.8}, {0.86, 0.88}, {0.94, 0.86}, {1.0, 1}});
  fill(p, shade(pic.ink, 1.3));
}

void terraces(Pen& p, const Picture& pic) {
  cairo_move_to(p.cr, 0.0, 1);  // the sharp peak behind the ruins
  cairo_line_to(p.cr, 0.0, 0.6);
  cairo_curve_to(p.cr, 0.3, 0.5, 0.55, 0.3, 0.66, 0.02);
  cairo_curve_to(p.cr, 0.72, 0.1, 0.8, 0.28, 0.84, 0.36);
  cairo_curve_to(p.cr, 0.9, 0.48, 0.96, 0.55, 1, 0.58);
  cairo_line_to(p.cr, 1, 1);
  cairo_close_path(p.cr);
  fill(p, pic.ink);
  for (int i = 0; i < 6; ++i) {  // the terraces, stepping down the slope
    const double y = 0.62 + i * 0.065;
    cairo_move_to(p.cr, 0.02 + i * 0.02, y);
    // Each line falls by 0.02 to the right and is shorter than the one above: the first runs from
    // 0.02 to 0.62, the sixth from 0.12 to 0.47.
    cairo_line_to(p.cr, 0.62 - i * 0.03, y + 0.02);
  }
  cairo_set_line_width(p.cr, 0.018);
  p.set(pic.accent);
  cairo_stroke(p.cr);
  for (int i = 0; i < 5; ++i) {  // the stone houses with their gables
    const double x = 0.58 + i * 0.075, y = 0.62 + (i % 2) * 0.04;
    p.poly({{x, y + 0.08}, {x, y + 0.03}, {x + 0.03, y}, {x + 0.06, y + 0.03}, {x + 0.06, y + 0.08}});
  }
  fill(p, shade(pic.accent, 1.2));
}

void goldenGate(Pen& p, const Picture& pic) {
  for (double x : {0.24, 0.76}) {  // the two towers
    rect(p, x - 0.04, 0.05, 0.025, 0.95);
    rect(p, x + 0.015, 0.05, 0.025, 0.95);
    for (double y : {0.1, 0.28, 0.46}) rect(p, x - 0.04, y, 0.08, 0.03);
  }
  rect(p, 0.0, 0.62, 1.0, 0.04);  // the deck
  fill(p, pic.ink);
  cairo_move_to(p.cr, 0.0, 0.5);  // the main cables' curves
  cairo_curve_to(p.cr, 0.1, 0.35, 0.18, 0.1, 0.24, 0.07);
  // The curve does not reach its control points: at mid-span the cable hangs at 0.25 * 0.07 + 0.75
  // * 0.55 = 0.43, well above the deck at 0.62.
  cairo_curve_to(p.cr, 0.4, 0.55, 0.6, 0.55, 0.76, 0.07);
  cairo_curve_to(p.cr, 0.82, 0.1, 0.9, 0.35, 1.0, 0.5);
  cairo_set_line_width(p.cr, 0.014);
  p.set(pic.ink);
  cairo_stroke(p.cr);
  for (int i = 1; i < 20; ++i) {  // the hangers
    const double x = 0.26 + i * 0.024, t = (x - 0.5) / 0.26;
    cairo_move_to(p.cr, x, 0.36 + 0.3 * (t * t - 1) + 0.3 - 0.01);
    cairo_line_to(p.cr, x, 0.62);
  }
  // The ink set for the cables is still the current colour; only the line gets thinner.
  cairo_set_line_width(p.cr, 0.004);
  cairo_stroke(p.cr);
  // Wider than the box by one box width on either side, so what lies beyond is left to the edge of
  // the surface or a clip. Painted last, it also hides the towers' legs below the deck.
  rect(p, -1.0, 0.66, 3.0, 0.34);  // the water, out to the picture's edges
  fill(p, pic.accent);
}

void brandenburg(Pen& p, const Picture& pic) {
  rect(p, 0.44, 0.1, 0.12, 0.1);  // the quadriga on its plinth
  p.poly({{0.4, 0.2}, {0.42, 0.05}, {0.48, 0.02}, {0.52, 0.08}, {0.58, 0.02}, {0.6, 0.2}});
  rect(p, 0.3, 0.2, 0.4, 0.06);  // the stepped attic
  rect(p, 0.06, 0.26, 0.88, 0.14);
  rect(p, 0.04, 0.4, 0.92, 0.04);
  for (int i = 0; i < 6; ++i) rect(p, 0.07 + i * 0.163, 0.44, 0.06, 0.5);  // six columns, five passages
  rect(p, 0.02, 0.94, 0.96, 0.06);
  fill(p, pic.ink);
  // Panels on the attic with the same 0.163 step as the columns, so each sits over a passage: the
  // first spans 0.14 to 0.22, over the gap from 0.13 to 0.233.
  for (int i = 0; i < 5; ++i) rect(p, 0.14 + i * 0.163, 0.3, 0.08, 0.03);
  fill(p, pic.accent);
}

void longship(Pen& p, const Picture& pic) {
  rect(p, 0.49, 0.08, 0.025, 0.62);  // the mast
  p.poly({{0.28, 0.14}, {0.74, 0.14}, {0.78, 0.56}, {0.24, 0.56}});  // the square sail
  fill(p, pic.ink);
  for (int i = 0; i < 3; ++i)  // its stripes
    p.poly({{0.3 + i * 0.16, 0.15}, {0.38 + i * 0.16, 0.15}, {0.39 + i * 0.17, 0.55}, {0.31 + i * 0.17, 0.55}});
  fill(p, pic.accent);
  // The hull is painted after the sail and covers the mast's foot, which reaches down to 0.70,
  // below the deck line at 0.66.
  cairo_move_to(p.cr, 0.02, 0.36);  // the hull, from the dragon's head at the prow to the curled stern
  cairo_curve_to(p.cr, 0.06, 0.3, 0.12, 0.32, 0.12, 0.4);
  cairo_curve_to(p.cr, 0.12, 0.5, 0.14, 0.62, 0.2, 0.66);
  cairo_line_to(p.cr, 0.8, 0.66);
  cairo_curve_to(p.cr, 0.88, 0.6, 0.9, 0.5, 0.92, 0.36);
  cairo_curve_to(p.cr, 0.94, 0.3, 1.0, 0.3, 0.98, 0.38);
  cairo_curve_to(p.cr, 0.97, 0.42, 0.94, 0.4, 0.95, 0.36);
  cairo_curve_to(p.cr, 0.95, 0.6, 0.9, 0.8, 0.74, 0.84);
  cairo_line_to(p.cr, 0.26, 0.84);
  cairo_curve_to(p.cr, 0.12, 0.8, 0.06, 0.6, 0.06, 0.42);
  cairo_line_to(p.cr, 0.0, 0.4);
  cairo_close_path(p.cr);
  fill(p, pic.ink);
  for (int i = 0; i < 7; ++i) p.circle(0.26 + i * 0.08, 0.7, 0.032);  // the shields along the side
  fill(p, pic.accent);
  for (int i = 0; i < 5; ++i) {  // the waves under her
    // Every wave is an open curve with its own start. The fifth runs from 0.88 to 1.08, a little
    // past the box's right edge.
    cairo_move_to(p.cr, i * 0.22, 0.92);
    cairo_curve_to(p.cr, i * 0.22 + 0.06, 0.86, i * 0.22 + 0.12, 0.86, i * 0.22 + 0.2, 0.92);
  }
  cairo_set_line_width(p.cr, 0.025);
  p.set(shade(pic.accent, 1.3));
  cairo_stroke(p.cr);
}

// Only adds a tree to the path, and palms fills all three at once. x is the left of the trunk's
// foot and h the height of the crown over the ground: h = 0.9 puts the crown at y = 0.1. The trunk
// leans right, so the crown is centred at x + 0.06.
void palm(Pen& p, double x, double h) {
  cairo_move_to(p.cr, x, 1);
  cairo_curve_to(p.cr, x + 0.02, 1 - h * 0.5, x + 0.06, 1 - h * 0.8, x + 0.05, 1 - h);
  cairo_line_to(p.cr, x + 0.07, 1 - h);
  cairo_curve_to(p.cr, x + 0.08, 1 - h * 0.8, x + 0.05, 1 - h * 0.5, x + 0.03, 1);
  cairo_close_path(p.cr);
  for (int i = 0; i < 6; ++i) {  // the fronds
    // Six fronds from 1.05 pi to 1.95 pi, all in the upper half. The 0.04 added to each tip's y
    // makes it droop.
    const double a = kPi * (1.05 + i * 0.18), cx = x + 0.06, cy = 1 - h;
    cairo_move_to(p.cr, cx, cy);
    cairo_curve_to(p.cr, cx + 0.08 * std::cos(a - 0.3), cy + 0.08 * std::sin(a - 0.3) - 0.02,
                   cx + 0.14 * std::cos(a), cy + 0.14 * std::sin(a), cx + 0.16 * std::cos(a),
                   cy + 0.16 * std::sin(a) + 0.04);
    cairo_curve_to(p.cr, cx + 0.12 * std::cos(a), cy + 0.12 * std::sin(a) + 0.02, cx + 0.06 * std::cos(a + 0.3),
                   cy + 0.06 * std::sin(a + 0.3), cx, cy);
  }
}

void palms(Pen& p, const Picture& pic) {
  cairo_move_to(p.cr, 0, 1);  // the hills
  cairo_curve_to(p.cr, 0.2, 0.5, 0.45, 0.55, 0.6, 0.65);
  cairo_curve_to(p.cr, 0.75, 0.5, 0.9, 0.55, 1, 0.7);
  cairo_line_to(p.cr, 1, 1);
  cairo_close_path(p.cr);
  fill(p, shade(pic.ink, 1.35));
  palm(p, 0.18, 0.9);
  palm(p, 0.34, 0.7);
  palm(p, 0.72, 0.8);
  fill(p, pic.ink);
}

// Layers from back to front: headdress, its stripes, the head with its ears as a single path, then
// the ears' inside, eye, nose and collar. The stripes' blue and the collar's gold are fixed; the
// rest follows the picture's colours or kInk.
void jackal(Pen& p, const Picture& pic) {
  // The striped headdress falling to the shoulders, behind the head.
  p.poly({{0.22, 0.42}, {0.78, 0.42}, {0.86, 0.98}, {0.14, 0.98}});
  p.fillStroke(pic.accent, 0.02);
  for (int i = 0; i < 5; ++i) {
    p.poly({{0.2 + i * 0.005, 0.52 + i * 0.1}, {0.8 - i * 0.005, 0.52 + i * 0.1},
            {0.81, 0.56 + i * 0.1}, {0.19, 0.56 + i * 0.1}});
  }
  p.set({0.2, 0.35, 0.75, 1});
  cairo_fill(p.cr);
  // Tall pointed ears, the long muzzle to the left, the head itself.
  p.poly({{0.36, 0.32}, {0.38, 0.0}, {0.5, 0.28}});
  p.poly({{0.56, 0.3}, {0.66, 0.02}, {0.7, 0.36}});
  cairo_move_to(p.cr, 0.34, 0.3);
  cairo_curve_to(p.cr, 0.5, 0.2, 0.72, 0.24, 0.74, 0.44);
  cairo_curve_to(p.cr, 0.76, 0.62, 0.66, 0.76, 0.56, 0.78);
  cairo_line_to(p.cr, 0.5, 0.62);
  cairo_line_to(p.cr, 0.12, 0.6);
  cairo_curve_to(p.cr, 0.08, 0.56, 0.1, 0.5, 0.14, 0.48);
  cairo_line_to(p.cr, 0.32, 0.4);
  cairo_close_path(p.cr);
  p.fillStroke(pic.ink, 0.02);
  p.poly({{0.4, 0.3}, {0.39, 0.08}, {0.47, 0.27}});  // the ears' inside
  p.poly({{0.6, 0.29}, {0.65, 0.1}, {0.67, 0.33}});
  p.set(shade(pic.accent, 0.8));
  cairo_fill(p.cr);
  // The circle is added while y is squeezed to 0.55, giving an ellipse 0.055 by about 0.03 in half
  // axes. cairo_restore resets the matrix but not the path, whose points are already transformed,
  // so the fill after it paints the ellipse.
  cairo_save(p.cr);  // the eye, lined in gold
  cairo_translate(p.cr, 0.46, 0.42);
  cairo_scale(p.cr, 1, 0.55);
  p.circle(0, 0, 0.055);
  cairo_restore(p.cr);
  p.set(pic.accent);
  cairo_fill(p.cr);
  p.circle(0.45, 0.42, 0.018);
  p.set(kInk);
  cairo_fill(p.cr);
  p.circle(0.13, 0.535, 0.025);  // the nose
  // Uses the kInk colour still set from the pupil.
  cairo_fill(p.cr);
  p.rrect(0.38, 0.78, 0.24, 0.06, 0.02);  // the gold collar
  p.fillStroke(kGold, 0.015);
}

// ---- game pieces and paper signs: a shape with the row's text on it ----

void signText(Pen& p, const Picture& pic, double cx, double cy, double size, const C& c) {
  // The text becomes an outline on the current path, so the path must be empty here, or older
  // shapes would be filled in the text's colour. The size is a fraction of the unit box.
  drawText(p.cr, pic.text, cx, cy, size);
  p.set(c);
  cairo_fill(p.cr);
}

void xiangqi(Pen& p, const Picture& pic) {  // a round wooden disc, its character in a ring
  // The same disc 0.06 lower and in another tone, drawn first: what stays visible under the upper
  // disc looks like the piece's thickness.
  p.circle(0.5, 0.56, 0.42);
  p.fillStroke(shade(pic.bg, 0.7), 0.03);
  p.circle(0.5, 0.5, 0.42);
  p.fillStroke({0.93, 0.8, 0.58, 1}, 0.03);
  p.circle(0.5, 0.5, 0.33);
  cairo_set_line_width(p.cr, 0.025);
  p.set(pic.ink);
  cairo_stroke(p.cr);
  signText(p, pic, 0.5, 0.5, 0.4, pic.ink);
}

void shogi(Pen& p, const Picture& pic) {  // the pointed five-sided piece, its character written down it
  p.poly({{0.5, 0.06}, {0.76, 0.2}, {0.86, 0.94}, {0.14, 0.94}, {0.24, 0.2}});
  p.fillStroke({0.93, 0.8, 0.55, 1}, 0.03);
  // Follows the piece's outline down to 0.46. It reaches into the character's area, so it has to
  // come before the text.
  p.poly({{0.5, 0.06}, {0.76, 0.2}, {0.8, 0.46}, {0.2, 0.46}, {0.24, 0.2}});
  p.set(kWhite, 0.25);
  cairo_fill(p.cr);
  signText(p, pic, 0.5, 0.56, 0.46, pic.ink);
}

void chess(Pen& p, const Picture& pic) {  // a chessman with a light rim on a round board square
  p.rrect(0.08, 0.08, 0.84, 0.84, 0.12);
  p.fillStroke(shade(pic.bg, 1.1), 0.025);
  drawText(p.cr, pic.text, 0.5, 0.52, 0.72);
  cairo_set_line_width(p.cr, 0.04);
  p.set(kWhite);
  // Keeps the path so that the same outline can be filled next. The ink then covers the inner half
  // of the 0.04 line, and a white rim of 0.02 remains outside the figure; filling first would let
  // the rim eat into it.
  cairo_stroke_preserve(p.cr);
  p.set(pic.ink);
  cairo_fill(p.cr);
}

void card(Pen& p, const Picture& pic) {  // a playing card, its sign in the middle and a corner
  p.rrect(0.18, 0.06, 0.64, 0.88, 0.07);
  p.fillStroke(kWhite, 0.025);
  signText(p, pic, 0.5, 0.52, 0.42, pic.ink);
  cairo_save(p.cr);
  signText(p, pic, 0.3, 0.17, 0.1, pic.ink);
  cairo_restore(p.cr);
}

void diamond(Pen& p, const Picture& pic) {  // a red paper square set on its corner, as hung at the New Year
  p.poly({{0.5, 0.04}, {0.96, 0.5}, {0.5, 0.96}, {0.04, 0.5}});
  p.fillStroke(pic.bg2, 0.03);
  p.poly({{0.5, 0.12}, {0.88, 0.5}, {0.5, 0.88}, {0.12, 0.5}});
  cairo_set_line_width(p.cr, 0.015);
  p.set(pic.accent);
  cairo_stroke(p.cr);
  signText(p, pic, 0.5, 0.5, 0.42, pic.ink);
}

using Drawing = void (*)(Pen&, const Picture&);
// One row of the table. Rows that give two values leave needsText false.
struct Entry {
  Drawing draw;
  double aspect;  // width over height of the box the drawing is made for
  bool needsText = false;
};

// Built on the first call, which C++ makes safe when several threads draw at once, and only read
// afterwards. A new drawing needs just its function above and a row here.
const std::map<std::string, Entry>& drawings() {
  static const std::map<std::string, Entry> m = {
      {"jackal", {jackal, 1}},           {"taipei_101", {taipei101, 0.45}}, {"pagoda", {pagoda, 0.7}},
      {"liberty", {liberty, 0.6}},       {"eiffel", {eiffel, 0.7}},         {"parthenon", {parthenon, 1.7}},
      {"big_ben", {bigBen, 0.9}},        {"petronas", {petronas, 0.8}},     {"sagrada", {sagrada, 1.1}},
      {"tokyo_tower", {tokyoTower, 0.55}}, {"pyramids", {pyramids, 1.6}},   {"colosseum", {colosseum, 1.8}},
      {"burj_khalifa", {burjKhalifa, 0.45}}, {"terraces", {terraces, 1.6}}, {"golden_gate", {goldenGate, 2.2}},
      {"brandenburg", {brandenburg, 1.5}}, {"longship", {longship, 1.3}}, {"palms", {palms, 1.4}},
      {"xiangqi", {xiangqi, 1, true}}, {"shogi", {shogi, 1, true}}, {"chess", {chess, 1, true}},
      {"card", {card, 1, true}}, {"diamond", {diamond, 1, true}}};
  return m;
}

}  // namespace

bool knownDrawing(const std::string& name) { return drawings().count(name) > 0; }

// False for an unknown name too, so it does not tell whether the drawing exists. The drawings do
// not check their text themselves: with an empty one, a piece or card comes out blank.
bool drawingNeedsText(const std::string& name) {
  const auto it = drawings().find(name);
  return it != drawings().end() && it->second.needsText;
}

// An unknown name counts as square. drawDrawing does not apply the aspect, so the caller has to
// choose w and h by it: 0.45 in a box 200 high means 90 across. Other proportions stretch the
// drawing.
double drawingAspect(const std::string& name) {
  const auto it = drawings().find(name);
  return it == drawings().end() ? 1 : it->second.aspect;
}

bool drawDrawing(Pen& p, const std::string& name, const Picture& pic, double x, double y, double w, double h) {
  const auto it = drawings().find(name);
  if (it == drawings().end()) return false;
  // Translating before scaling sends the unit point (1, 1) to (x + w, y + h). Line widths scale as
  // well: 0.02 in a box of 200 by 200 is 4 wide. Neither w nor h may be 0, as cairo then puts the
  // context into an error state that cairo_restore does not undo.
  cairo_save(p.cr);
  cairo_translate(p.cr, x, y);
  cairo_scale(p.cr, w, h);
  cairo_set_line_join(p.cr, CAIRO_LINE_JOIN_ROUND);
  // The path is not part of what cairo_save keeps, so anything the caller left on it would be
  // painted with the drawing's first layer.
  cairo_new_path(p.cr);
  it->second.draw(p, pic);
  cairo_restore(p.cr);
  return true;
}

}  // namespace art
