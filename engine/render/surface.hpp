// Owning handles for cairo image surfaces, the pixel access the effects and tests use, and a
// path helper shared by the painters.
//
// Pixels are cairo's ARGB32: premultiplied alpha, one 32-bit word per pixel (A in the top byte).
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>

#include "engine/display/types.hpp"

namespace eng {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using SharedSurface = std::shared_ptr<cairo_surface_t>;

inline SharedSurface share(Surface s) { return SharedSurface(s.release(), SurfaceDeleter{}); }

// A transparent ARGB32 surface of at least 1 x 1 pixels.
Surface makeSurface(int width, int height);

struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Cairo = std::unique_ptr<cairo_t, CairoDeleter>;

// Adds box `b` with corners rounded by `r` (clamped to half the shorter side) to the path.
void roundedRectPath(cairo_t* cr, const Bounds& b, double r);

// Straight (not premultiplied) colour components 0..1.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

// A view of a surface's pixels. Call cairo_surface_flush before reading and
// cairo_surface_mark_dirty after writing outside cairo (PixelView does both).
class PixelView {
 public:
  explicit PixelView(cairo_surface_t* s);
  ~PixelView();
  PixelView(const PixelView&) = delete;
  PixelView& operator=(const PixelView&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  std::uint32_t* row(int y) { return reinterpret_cast<std::uint32_t*>(data_ + y * stride_); }
  const std::uint32_t* row(int y) const {
    return reinterpret_cast<const std::uint32_t*>(data_ + y * stride_);
  }
  // Premultiplied components 0..1 in the order r, g, b, a; outside the surface all zero.
  std::array<float, 4> premultiplied(int x, int y) const;
  // Components are clamped to 0..1; colour may exceed alpha (light added under OVER).
  void setPremultiplied(int x, int y, const std::array<float, 4>& c);
  // Straight colour of one pixel (for tests and readers).
  Rgba straight(int x, int y) const;

 private:
  cairo_surface_t* s_;
  unsigned char* data_;
  int w_, h_, stride_;
};

}  // namespace eng
