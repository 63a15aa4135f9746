#include <algorithm>
#include <cmath>

#include "lib/ui/shader/shader.hpp"

namespace morvane::shader {

// A monitor's look: a horizontal shimmer of the alpha, the colour turned blue, a band that moves
// down the picture (off during the first 2 % of every half second) and a lift of brightness.
EffectDescription describeMonitor() {
  const auto kernel = [](const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs& a, double t) {
    const float p1 = a[0], p2 = a[1], p3 = a[2];
    const bool bandOn = std::fmod(t, 0.5) >= 0.01;
    for (int y = 0; y < src.height(); ++y) {
      const double band = bandOn ? std::clamp(std::sin(y / 200.0 - 3 * t), 0.8, 1.0) - 0.8 : 0;
      for (int x = 0; x < src.width(); ++x) {
        auto c = src.premultiplied(x, y);
        const float shimmer = float(std::abs(std::sin(x * p2 + 0.1 * t))) * p1 + (1 - p1);
        for (float& k : c) k *= shimmer;
        const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        c[0] *= 0.3f, c[1] *= 0.3f, c[2] = length * 0.3f;
        const float lift = float(band) * c[3] + p3 * c[3];
        for (int k = 0; k < 3; ++k) c[k] += lift;
        dst.setPremultiplied(x, y, c);
      }
    }
  };
  return {.name = "monitor",
          .timeDependent = true,
          .params = {{"p1", 0.5f, 0, 4}, {"p2", 1, 0, 4}, {"p3", 0.2f, 0, 4}},
          .kernel = kernel,
          .chain = {}};
}

}  // namespace morvane::shader
