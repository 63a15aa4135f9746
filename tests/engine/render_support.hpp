// Helpers of the render tests: ink measurement and tolerant image comparison.
#pragma once

#include <cmath>
#include <string>

#include "engine/render/surface.hpp"

namespace rendertest {

struct Ink {
  int count = 0;  // pixels with alpha above the threshold
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int width() const { return maxX < minX ? 0 : maxX - minX + 1; }
  int height() const { return maxY < minY ? 0 : maxY - minY + 1; }
};

// Ink of a drawing on a transparent surface (by coverage) or of a light drawing on a dark frame
// (by brightness, `light`).
inline Ink inkOf(cairo_surface_t* s, float threshold = 0.25f, bool light = false) {
  eng::PixelView px(s);
  Ink ink;
  for (int y = 0; y < px.height(); ++y)
    for (int x = 0; x < px.width(); ++x)
      if (const auto c = px.premultiplied(x, y); (light ? (c[0] + c[1] + c[2]) / 3 : c[3]) > threshold) {
        ++ink.count;
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
      }
  return ink;
}

// Share of pixels whose straight colour differs by more than `tolerance` in any component.
inline double differingShare(cairo_surface_t* a, cairo_surface_t* b, double tolerance = 0.1) {
  eng::PixelView pa(a), pb(b);
  if (pa.width() != pb.width() || pa.height() != pb.height()) return 1.0;
  int n = 0;
  for (int y = 0; y < pa.height(); ++y)
    for (int x = 0; x < pa.width(); ++x) {
      const auto ca = pa.premultiplied(x, y), cb = pb.premultiplied(x, y);
      for (int k = 0; k < 4; ++k)
        if (std::abs(ca[k] - cb[k]) > tolerance) {
          ++n;
          break;
        }
    }
  return double(n) / (double(pa.width()) * pa.height());
}

// True when the pixel's straight colour is within `tol` of (r, g, b) and its alpha of `a`.
inline bool near(const eng::Rgba& c, double r, double g, double b, double a = 1.0, double tol = 0.06) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol &&
         std::abs(c.a - a) <= tol;
}

}  // namespace rendertest
