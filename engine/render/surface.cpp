#include "engine/render/surface.hpp"

#include <algorithm>

namespace eng {

Surface makeSurface(int width, int height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width),
                                            std::max(1, height)));
}

PixelView::PixelView(cairo_surface_t* s)
    : s_(s),
      data_(nullptr),
      w_(cairo_image_surface_get_width(s)),
      h_(cairo_image_surface_get_height(s)),
      stride_(cairo_image_surface_get_stride(s)) {
  cairo_surface_flush(s_);
  data_ = cairo_image_surface_get_data(s_);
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

Rgba PixelView::straight(int x, int y) const {
  const auto p = premultiplied(x, y);
  if (p[3] <= 0) return {};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

}  // namespace eng
