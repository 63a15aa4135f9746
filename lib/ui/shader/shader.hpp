// Text effects for effect labels, as fill effects of the engine's registry: `outline_text` (a dark
// outline with a small drop shadow) and `glow_text` (a coloured halo). Parameters `width` and
// `height` are the snapshot's size in content units and `size` the font size inside, so distances
// are fractions of the font size whatever the render scale.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/effects.hpp"

namespace morvane::shader {

// Loading a module defines its effect.
void loadOutline();  // lib/ui/shader/outline
void loadGlow();     // lib/ui/shader/glow
// Registers the folder's modules under their paths (once per engine).
void registerModules();

// What an effect module of the folder describes without defining it in the engine: the effect's
// name, whether it depends on time, its parameters in slot order with their defaults and ranges,
// and either a kernel run at the engine's running time `t` (seconds) or a chain of the engine's
// built-in filters, each fed by the one before (the first by the object's paint).
struct EffectParamRange {
  std::string name;
  float defaultValue = 0, min = 0, max = 0;
};
using TimedKernel =
    std::function<void(const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs&, double t)>;
struct EffectDescription {
  std::string name;
  bool timeDependent = false;
  std::vector<EffectParamRange> params;
  TimedKernel kernel;
  std::vector<std::string> chain;

  // Runs the effect over `s` in place at time `t`; parameter values by name, as a paint gives them
  // (a chain hands them to each filter). False when a filter of the chain is not defined.
  bool apply(const eng::EffectValues& values, cairo_surface_t* s, double t = 0) const;
};
EffectDescription describeMonitor();  // lib/ui/shader/monitor
EffectDescription describeMulti();    // lib/ui/shader/multi: the effect `eliteMulti`
EffectDescription describeSphere();   // lib/ui/shader/sphere
EffectDescription describeWater();    // lib/ui/shader/water

// Pixels per font size along x and y for the snapshot `src`: (S/W·w, S/H·h); 0 without a size.
inline std::array<double, 2> fontStep(const eng::PixelView& src, const eng::EffectArgs& a) {
  const double W = a[0], H = a[1], S = a[2];
  return {W > 0 ? S / W * src.width() : 0, H > 0 ? S / H * src.height() : 0};
}

// The snapshot's premultiplied texels, read once, with bilinear taps at a fixed offset in pixels:
// every pixel's sample shares one integer shift and one set of weights. Texels outside are clear.
class Texels {
 public:
  explicit Texels(const eng::PixelView& src) : w_(src.width()), h_(src.height()), px_(std::size_t(w_) * h_) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) px_[std::size_t(y) * w_ + x] = src.premultiplied(x, y);
  }
  struct Tap {
    int ox = 0, oy = 0;
    float w[4] = {1, 0, 0, 0};  // (ox, oy), (ox+1, oy), (ox, oy+1), (ox+1, oy+1)
  };
  static Tap tap(double dx, double dy) {
    Tap t;
    t.ox = static_cast<int>(std::floor(dx));
    t.oy = static_cast<int>(std::floor(dy));
    const float fx = static_cast<float>(dx - t.ox), fy = static_cast<float>(dy - t.oy);
    t.w[0] = (1 - fx) * (1 - fy), t.w[1] = fx * (1 - fy), t.w[2] = (1 - fx) * fy, t.w[3] = fx * fy;
    return t;
  }
  const std::array<float, 4>& at(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
  // The tap's sample for pixel (x, y), added to `acc` weighted per component by `g`.
  void add(int x, int y, const Tap& t, const std::array<float, 4>& g, std::array<float, 4>& acc) const {
    const int x0 = x + t.ox, y0 = y + t.oy;
    float s[4] = {0, 0, 0, 0};
    if (x0 >= 0 && y0 >= 0 && x0 + 1 < w_ && y0 + 1 < h_) {  // inside: no edge checks
      const auto* r0 = &px_[std::size_t(y0) * w_ + x0];
      const auto* r1 = r0 + w_;
      for (int k = 0; k < 4; ++k)
        s[k] = r0[0][k] * t.w[0] + r0[1][k] * t.w[1] + r1[0][k] * t.w[2] + r1[1][k] * t.w[3];
    } else {
      const int xs[4] = {x0, x0 + 1, x0, x0 + 1};
      const int ys[4] = {y0, y0, y0 + 1, y0 + 1};
      for (int i = 0; i < 4; ++i) {
        if (xs[i] < 0 || ys[i] < 0 || xs[i] >= w_ || ys[i] >= h_) continue;
        const auto& p = px_[std::size_t(ys[i]) * w_ + xs[i]];
        for (int k = 0; k < 4; ++k) s[k] += p[k] * t.w[i];
      }
    }
    for (int k = 0; k < 4; ++k) acc[k] += s[k] * g[k];
  }

 private:
  int w_, h_;
  std::vector<std::array<float, 4>> px_;
};

}  // namespace morvane::shader
