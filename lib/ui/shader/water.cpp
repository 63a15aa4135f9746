/*
 * Describes a kernel that enlarges the picture from its top left corner and shifts each sample by
 * small waves depending on row and time.
 */
#include <cmath>

#include "lib/ui/shader/shader.hpp"

namespace morvane::shader {

// Water: the picture sampled at uv divided by (h, v), rippled by waves that run with time.
EffectDescription describeWater() {
  const auto kernel = [](const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs& a, double t) {
    // The parameter range includes 0, which would divide by zero below, so it counts as 1.
    const double h = a[0] > 0 ? a[0] : 1, v = a[1] > 0 ? a[1] : 1;
    const double w = src.width(), ht = src.height();
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) {
        // With h = 1.2 the right edge reads u = 0.83.
        double u = (x + 0.5) / w / h, q = (y + 0.5) / ht / v;
        // Both shifts use the row before q is moved.
        const double row = q;
        q += 0.0019 * std::cos((row + 0.04 * t) * 45) + 0.002 * std::cos((row + 0.1 * t) * 10);
        u += 0.0029 * std::sin((row + 0.07 * t) * 15) + 0.002 * std::sin((row + 0.1 * t) * 15);
        dst.setPremultiplied(x, y, eng::sampleBilinear(src, u * w, q * ht));
      }
  };
  return {.name = "water",
          .timeDependent = true,
          .params = {{"h", 1.2f, 0, 4}, {"v", 1.2f, 0, 4}},
          .kernel = kernel,
          .chain = {}};
}

}  // namespace morvane::shader
