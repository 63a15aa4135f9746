/*
 * Creates cairo image surfaces, adds rounded boxes to a path and reads or writes single pixels
 * with bounds checks. A PixelView flushes pending cairo drawing when it is made and marks the
 * surface dirty when it is destroyed, so pixel writes belong inside its lifetime and cairo drawing
 * on that surface outside it.
 */
#include "engine/render/surface.hpp"

#include <algorithm>

namespace eng {

Surface makeSurface(int width, int height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width),
                                            std::max(1, height)));
}

void roundedRectPath(cairo_t* cr, const Bounds& b, double r) {
  constexpr double kPi = 3.14159265358979323846;
  // A 40 x 10 box with r = 8 gets r = 5, which makes its short sides half circles.
  r = std::clamp(r, 0.0, std::min(b.width(), b.height()) / 2);
  if (r <= 0) {
    cairo_rectangle(cr, b.xMin, b.yMin, b.width(), b.height());
    return;
  }
  // Without a new sub-path, cairo would draw a line from the current point to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, b.xMax - r, b.yMin + r, r, -kPi / 2, 0);
  cairo_arc(cr, b.xMax - r, b.yMax - r, r, 0, kPi / 2);
  cairo_arc(cr, b.xMin + r, b.yMax - r, r, kPi / 2, kPi);
  cairo_arc(cr, b.xMin + r, b.yMin + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

PixelView::PixelView(cairo_surface_t* s)
    : s_(s),
      data_(nullptr),
      w_(cairo_image_surface_get_width(s)),
      h_(cairo_image_surface_get_height(s)),
      stride_(cairo_image_surface_get_stride(s)) {
  cairo_surface_flush(s_);
  data_ = cairo_image_surface_get_data(s_);
  // With no pixel data the size becomes 0 x 0, so the bounds checks below refuse each access
  // before row() is reached.
  if (!data_) w_ = h_ = 0;
}

PixelView::~PixelView() { cairo_surface_mark_dirty(s_); }

std::array<float, 4> PixelView::premultiplied(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  const std::uint32_t p = row(y)[x];
  constexpr float k = 1.0f / 255.0f;
  return {((p >> 16) & 0xff) * k, ((p >> 8) & 0xff) * k, (p & 0xff) * k, (p >> 24) * k};
}

void PixelView::setPremultiplied(int x, int y, const std::array<float, 4>& c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  // Colour above alpha is kept: composited with OVER it adds light to what lies below (a glow).
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  const float a = c[3];
  row(y)[x] = (byte(a) << 24) | (byte(c[0]) << 16) | (byte(c[1]) << 8) | byte(c[2]);
}

// Divides alpha out again: red 0.25 at alpha 0.5 gives 0.5. Alpha 0 gives all zeros, even where
// the pixel holds added light.
Rgba PixelView::straight(int x, int y) const {
  const auto p = premultiplied(x, y);
  if (p[3] <= 0) return {};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

}  // namespace eng
