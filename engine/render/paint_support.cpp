/*
 * Turns display objects into cairo calls and cache keys for the painter. The path builders add to
 * the context's current path and setPaint sets its source, so a caller builds a path, sets a paint
 * and then fills, in whichever order suits it. The key functions append raw bytes to a string:
 * leafContent gathers what an object looks like, and the painter adds scale, pixel fraction and
 * alpha before looking up a kept picture. There is no state here beyond the caller's context,
 * whose clip clipToQuad narrows until the caller restores it.
 */
#include "engine/render/paint_support.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/quad_image.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/display/text.hpp"
#include "engine/display/texture.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/quad_draw.hpp"


namespace eng::paint {

// Affine keeps its linear part column by column, which is the order cairo_matrix_init takes: a, b,
// c, d become xx, yx, xy, yy. fromCairo is the inverse and must change together with it.
cairo_matrix_t toCairo(const Affine& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return c;
}

cairo_operator_t operatorOf(BlendMode mode) {
  switch (mode) {
    case BlendMode::Add: return CAIRO_OPERATOR_ADD;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Normal: break;
  }
  return CAIRO_OPERATOR_OVER;
}

// The context's matrix must already be the shape's own when this is called, because the gradient's
// ends are worked out through it. On false the caller skips the fill and has to drop the path
// itself.
bool setPaint(cairo_t* cr, const Paint& paint, const Bounds& box, double alpha) {
  switch (paint.kind) {
    case Paint::Kind::None: return false;
    case Paint::Kind::Solid: {
      const Color& c = paint.color;
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
      // A fully transparent colour counts as no paint, though the source has been set.
      return c.a * alpha > 0;
    }
    case Paint::Kind::Image: return false;  // shapes only, through fillWithImage
    case Paint::Kind::Gradient: break;
  }
  // The gradient is given to cairo in device space: a gradient pattern under a turned or scaled
  // user space makes pixman transform every pixel, which is several times slower.
  const LinearGradient& g = paint.gradient;
  // Gradient points are fractions of the box: 0.5, 0 on a box from 10 to 30 across lies at x = 20
  // on its top edge.
  auto at = [&box](Point p) {
    return Point{box.xMin + p.x * box.width(), box.yMin + p.y * box.height()};
  };
  const Point a = at(g.p1), b = at(g.p2);
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double det = m.xx * m.yy - m.xy * m.yx;
  // Both values are divisors below. A gradient without length, or a matrix that flattens the
  // plane, becomes one flat colour: the first stop's, or color1 without stops.
  if (len2 <= 0 || std::abs(det) < 1e-12) {
    const Color& c = g.stops.empty() ? g.color1 : g.stops.front().color;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
    return true;
  }
  // t(x) = dot(x - P1, v) in device space, with v = A^-T d / |d|^2 (A the linear part of the CTM).
  double p1x = a.x, p1y = a.y;
  cairo_user_to_device(cr, &p1x, &p1y);
  // Mapping both end points to the device would tilt the colour bands under an uneven scale, so
  // the direction across the bands is mapped instead. With scale 2 and d = (10, 0): det is 4, len2
  // is 100, vx = 2 * 10 / 4 / 100 = 0.05, and vx / v2 = 20 device pixels, the gradient's length on
  // the frame.
  const double vx = (m.yy * dx - m.yx * dy) / det / len2;
  const double vy = (-m.xy * dx + m.xx * dy) / det / len2;
  const double v2 = vx * vx + vy * vy;
  cairo_pattern_t* pat = cairo_pattern_create_linear(p1x, p1y, p1x + vx / v2, p1y + vy / v2);
  auto stop = [pat, alpha](double pos, const Color& c) {
    cairo_pattern_add_color_stop_rgba(pat, std::clamp(pos, 0.0, 1.0), c.r, c.g, c.b, c.a * alpha);
  };
  // Explicit stops replace the color1 to color2 pair altogether.
  if (g.stops.empty()) {
    stop(0, g.color1);
    stop(1, g.color2);
  } else {
    for (const GradientStop& st : g.stops) stop(st.position, st.color);
  }
  // cairo ties a pattern to the matrix in force when it becomes the source, so the identity must
  // be set before cairo_set_source and the shape's matrix put back after it, for paths still in
  // local units.
  cairo_identity_matrix(cr);
  cairo_set_source(cr, pat);  // locked to device space
  cairo_set_matrix(cr, &m);
  cairo_pattern_destroy(pat);
  return true;
}

bool ringPath(cairo_t* cr, const DisplayObject& o, double half) {
  const Bounds b = o.localBox();
  const Bounds out{b.xMin - half, b.yMin - half, b.xMax + half, b.yMax + half};
  // A stroke wider than the shape leaves no hole: for a box from 0 to 10 and half = 8 the inner
  // side runs from 8 to max(8, 2) = 8, an empty rectangle, and the even-odd fill covers the whole
  // outer one.
  const Bounds in{b.xMin + half, b.yMin + half, std::max(b.xMin + half, b.xMax - half),
                  std::max(b.yMin + half, b.yMax - half)};
  switch (o.kind()) {
    case DisplayKind::Rect:
      cairo_rectangle(cr, out.xMin, out.yMin, out.width(), out.height());
      cairo_rectangle(cr, in.xMin, in.yMin, in.width(), in.height());
      return true;
    case DisplayKind::RoundedRect: {
      // The radius is held to half the shorter side before the band is added. Radius 10 with half
      // = 2 then gives corners of 12 outside and 8 inside, so the band keeps its width round the
      // corner.
      const double r = std::clamp(static_cast<const RoundedRect&>(o).radius(), 0.0,
                                  std::min(b.width(), b.height()) / 2);
      roundedRectPath(cr, out, r + half);
      roundedRectPath(cr, in, std::max(0.0, r - half));
      return true;
    }
    case DisplayKind::Circle: {
      const Point c = b.centre();
      const double r = static_cast<const Circle&>(o).radius();
      // Without a new sub-path cairo_arc would draw a line from the current point to the start of
      // the arc.
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, r + half, 0, 2 * kPi);
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, std::max(0.0, r - half), 0, 2 * kPi);
      return true;
    }
    default:
      return false;
  }
}

bool shapePath(cairo_t* cr, const DisplayObject& o) {
  const Bounds box = o.localBox();
  switch (o.kind()) {
    case DisplayKind::Rect:
      cairo_rectangle(cr, box.xMin, box.yMin, box.width(), box.height());
      return true;
    case DisplayKind::RoundedRect:
      roundedRectPath(cr, box, static_cast<const RoundedRect&>(o).radius());
      return true;
    case DisplayKind::Circle: {
      const Point c = box.centre();
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, static_cast<const Circle&>(o).radius(), 0, 2 * kPi);
      return true;
    }
    case DisplayKind::Line:
    case DisplayKind::Polygon: {
      const auto& pts = static_cast<const PointShape&>(o).points();
      for (std::size_t i = 0; i < pts.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, pts[i].x, pts[i].y);
      // Only a polygon of three or more points is closed; a line stays open so that its stroke has
      // two ends.
      if (o.kind() == DisplayKind::Polygon && pts.size() > 2) cairo_close_path(cr);
      return !pts.empty();
    }
    default:
      return false;
  }
}

SheetFrame wholeOf(cairo_surface_t* s) {
  return {0, 0, double(cairo_image_surface_get_width(s)), double(cairo_image_surface_get_height(s))};
}

bool axisAligned(const cairo_matrix_t& m) {
  return std::abs(m.xy) < 1e-9 && std::abs(m.yx) < 1e-9 && m.xx > 0 && m.yy > 0;
}

void keyAppend(std::string& key, const Color& c) {
  for (double v : {c.r, c.g, c.b, c.a}) keyAppend(key, v);
}

// The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a", "bc"
// give different keys.
void keyAppend(std::string& key, const std::string& s) {
  keyAppend(key, double(s.size()));
  key += s;
}

// The stop count is not written, but each stop adds a fixed number of bytes, so keys with
// different counts differ in length. An image paint adds no file name, which is why keptShape
// refuses image fills.
void keyAppend(std::string& key, const Paint& p) {
  key += static_cast<char>('0' + static_cast<int>(p.kind));
  keyAppend(key, p.color);
  if (p.kind != Paint::Kind::Gradient) return;
  const LinearGradient& g = p.gradient;
  for (double v : {g.p1.x, g.p1.y, g.p2.x, g.p2.y}) keyAppend(key, v);
  keyAppend(key, g.color1);
  keyAppend(key, g.color2);
  for (const GradientStop& st : g.stops) {
    keyAppend(key, st.position);
    keyAppend(key, st.color);
  }
}

double shapeRadius(const DisplayObject& o) {
  switch (o.kind()) {
    case DisplayKind::RoundedRect: return static_cast<const RoundedRect&>(o).radius();
    case DisplayKind::Circle: return static_cast<const Circle&>(o).radius();
    default: return 0;
  }
}

bool keptShape(const DisplayObject& o) {
  const DisplayKind kind = o.kind();
  if (kind != DisplayKind::Rect && kind != DisplayKind::RoundedRect && kind != DisplayKind::Circle) return false;
  const Stroke& s = o.stroke();
  const Paint::Kind fill = o.fill().kind;
  return fill != Paint::Kind::Image && (fill == Paint::Kind::Gradient || (s.width > 0 && s.color.a > 0));
}

// An empty result makes drawLayer key the object by its exact position and last change instead.
// Whatever alters the drawn pixels must be in the key, or a stale picture is shown; blend mode is
// left out because the picture is blended only when copied to the frame.
std::string leafContent(const DisplayObject& o) {
  std::string key(1, static_cast<char>('0' + static_cast<int>(o.kind())));
  switch (o.kind()) {
    case DisplayKind::Image: {
      // This test comes before the cast because a QuadImage also reports the Image kind.
      if (dynamic_cast<const QuadImage*>(&o)) return {};
      const auto& img = static_cast<const Image&>(o);
      keyAppend(key, img.path());
      if (const auto& f = img.sourceFrame())
        for (double v : {f->x, f->y, f->width, f->height}) keyAppend(key, v);
      keyAppend(key, img.naturalSize().width);
      keyAppend(key, img.naturalSize().height);
      break;
    }
    case DisplayKind::Sprite: {
      const auto& sp = static_cast<const Sprite&>(o);
      if (!sp.sheet()) return {};
      keyAppend(key, sp.sheet()->path());
      keyAppend(key, double(sp.sheetFrame()));
      break;
    }
    case DisplayKind::Text: {
      const TextStyle& st = static_cast<const Text&>(o).style();
      keyAppend(key, st.text);
      keyAppend(key, st.font);
      for (double v : {st.size, st.wrapWidth, double(static_cast<int>(st.align))}) keyAppend(key, v);
      break;
    }
    case DisplayKind::Rect:
    case DisplayKind::RoundedRect:
    case DisplayKind::Circle: {
      if (!keptShape(o)) return {};
      keyAppend(key, shapeRadius(o));
      keyAppend(key, o.stroke().width);
      keyAppend(key, o.stroke().color);
      break;
    }
    default:
      return {};
  }
  const Bounds b = o.localBox();
  for (double v : {b.xMin, b.yMin, b.xMax, b.yMax}) keyAppend(key, v);
  keyAppend(key, o.fill());
  return key;
}

// The painter asks this when it rebuilds a group's layer and keeps the answer with it; one blended
// descendant at any depth makes the whole group draw directly.
bool normalBlendOnly(const DisplayObject& o) {
  if (o.blendMode() != BlendMode::Normal) return false;
  if (o.kind() == DisplayKind::Particles)  // particle types blend in their own way
    for (const Particle& p : static_cast<const ParticleLayer&>(o).particles())
      if (p.type && p.type->blend != BlendMode::Normal) return false;
  if (const auto* g = dynamic_cast<const Group*>(&o))
    for (const DisplayPtr& c : g->children())
      if (!normalBlendOnly(*c)) return false;
  return true;
}

// Expects the identity matrix, so that the clip extents and the quad are both in device pixels,
// and an empty current path, since leftovers would join the clip.
bool clipToQuad(cairo_t* cr, const std::array<Point, 4>& q) {
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  double yMin = q[0].y, yMax = q[0].y;
  for (const Point& p : q) yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
  // One spare row on each side: a quad from y = 10.3 to 20.6 gives rows 9 to 22.
  const int top = static_cast<int>(std::floor(std::max(yMin, cy0))) - 1;
  const int bottom = static_cast<int>(std::ceil(std::min(yMax, cy1))) + 1;
  if (top >= bottom) return false;
  // Rows grouped so that a band's width exceeds the quad's by a few pixels at most.
  double slope = 0;
  for (int i = 0; i < 4; ++i) {
    const Point& a = q[i];
    const Point& b = q[(i + 1) % 4];
    // Edges of a row or less are passed over, as their nearly flat slope would force the thinnest
    // bands.
    if (std::abs(b.y - a.y) > 1) slope = std::max(slope, std::abs(b.x - a.x) / std::abs(b.y - a.y));
  }
  // An edge may drift about 6 pixels sideways within a band: slope 0.5 gives 12 rows, slope 3
  // gives 2, raised to 4.
  const int band = std::clamp(slope > 0 ? static_cast<int>(6 / slope) : 64, 4, 64);
  bool any = false;
  for (int y0 = top; y0 < bottom; y0 += band) {
    const double ya = y0, yb = std::min(y0 + band, bottom);
    double xMin = 1e300, xMax = -1e300;
    for (int i = 0; i < 4; ++i) {
      const Point& a = q[i];
      const Point& b = q[(i + 1) % 4];
      // In a convex quad the widest points of a band are corners inside it or crossings of its top
      // and bottom lines, so these two tests find its full width.
      if (a.y >= ya && a.y <= yb) xMin = std::min(xMin, a.x), xMax = std::max(xMax, a.x);
      for (double y : {ya, yb})
        if ((a.y - y) * (b.y - y) < 0) {
          const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
          xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        }
    }
    const double x0 = std::max(std::floor(xMin) - 1, std::floor(cx0)), x1 = std::min(std::ceil(xMax) + 1, std::ceil(cx1));
    // A band the quad misses still has its starting extremes, so x0 lies far beyond x1 and it is
    // skipped here.
    if (x0 >= x1) continue;
    cairo_rectangle(cr, x0, ya, x1 - x0, yb - ya);
    any = true;
  }
  if (!any) {
    cairo_new_path(cr);
    return false;
  }
  // The bands meet on whole pixel rows and together become one clip, cut with the one already set.
  cairo_clip(cr);
  return true;
}

}  // namespace eng::paint
