#include <cmath>

#include "lib/ui/shader/shader.hpp"

namespace morvane::shader {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// A sphere: the picture wrapped round a ball seen from the front, one picture across the visible
// half, turning by t/7 radians a second; outside the ball nothing is drawn.
EffectDescription describeSphere() {
  const auto kernel = [](const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs&, double t) {
    const double w = src.width(), h = src.height();
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) {
        const double cx = 2 * (x + 0.5) / w - 1, cy = 2 * (y + 0.5) / h - 1;
        const double r2 = cx * cx + cy * cy;
        if (r2 > 1) {
          dst.setPremultiplied(x, y, {0, 0, 0, 0});
          continue;
        }
        const double z = std::sqrt(1 - r2);
        const double longitude = std::atan2(cx, z) - t / 7, latitude = std::asin(cy);
        double u = 0.5 + longitude / kPi;
        u -= std::floor(u);
        const double v = 0.5 + latitude / kPi;
        dst.setPremultiplied(x, y, eng::sampleBilinear(src, u * w, v * h));
      }
  };
  return {.name = "sphere", .timeDependent = true, .params = {}, .kernel = kernel, .chain = {}};
}

}  // namespace morvane::shader
