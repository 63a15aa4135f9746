#include "engine/render/quad_draw.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int kMaxStrips = 48;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

int quadStrips(const std::array<Point, 4>& c) {
  // A parallelogram: the top edge equals the bottom edge as a vector.
  const double dx = (c[1].x - c[0].x) - (c[2].x - c[3].x);
  const double dy = (c[1].y - c[0].y) - (c[2].y - c[3].y);
  const double skew = std::hypot(dx, dy);
  if (skew < 0.01) return 1;
  // One strip per two units of difference between the edges keeps each piece's error under a unit.
  return std::clamp(static_cast<int>(std::ceil(skew / 2)), 2, kMaxStrips);
}

void drawQuadPicture(cairo_t* cr, cairo_surface_t* src, const std::array<Point, 4>& c, double alpha) {
  if (!src || alpha <= 0) return;
  const double w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  if (w <= 0 || h <= 0) return;
  const int n = quadStrips(c);
  cairo_save(cr);
  // The outline, smoothed; the strips inside it are drawn unsmoothed into one group, so that
  // neighbouring strips neither overlap nor leave a gap.
  cairo_move_to(cr, c[0].x, c[0].y);
  for (int i = 1; i < 4; ++i) cairo_line_to(cr, c[i].x, c[i].y);
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_push_group(cr);
  cairo_set_antialias(cr, n > 1 ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  for (int i = 0; i < n; ++i) {
    const double u0 = double(i) / n, u1 = double(i + 1) / n;
    const Point t0 = lerp(c[0], c[1], u0), t1 = lerp(c[0], c[1], u1);
    const Point b0 = lerp(c[3], c[2], u0), b1 = lerp(c[3], c[2], u1);
    // Picture pixels (x, y) of this strip -> user space: x along the top edge, y down the left side.
    const double sw = (u1 - u0) * w;
    cairo_matrix_t m;
    cairo_matrix_init(&m, (t1.x - t0.x) / sw, (t1.y - t0.y) / sw, (b0.x - t0.x) / h, (b0.y - t0.y) / h, 0, 0);
    m.x0 = t0.x - m.xx * u0 * w;
    m.y0 = t0.y - m.yx * u0 * w;
    if (std::abs(m.xx * m.yy - m.xy * m.yx) < 1e-12) continue;  // an edge-on strip shows nothing
    cairo_save(cr);
    if (n > 1) {
      cairo_move_to(cr, t0.x, t0.y);
      cairo_line_to(cr, t1.x, t1.y);
      cairo_line_to(cr, b1.x, b1.y);
      cairo_line_to(cr, b0.x, b0.y);
      cairo_close_path(cr);
      cairo_clip(cr);
    }
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);  // within the strip's clip; the padded edges fill its slanted ends
    cairo_restore(cr);
  }
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace eng
