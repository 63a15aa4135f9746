/*
 * Runs named pixel effects over cairo image surfaces on the CPU. The registry's constructor
 * defines the built-in effects; apply() looks one up, copies the surface, turns the caller's named
 * values into numbered slots and lets the kernel read the copy while writing the original. Colours
 * travel premultiplied, so a kernel must keep red, green and blue within alpha or divide by alpha
 * first. reach() answers separately how far an effect spreads beyond its source.
 */
#include "engine/render/effects.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/display/types.hpp"

namespace eng {

namespace {

// The weights add up to 1, so a grey keeps its value, and a premultiplied colour gives its
// luminance already multiplied by alpha.
float luminance(const std::array<float, 4>& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// Applies a per-pixel function of (premultiplied colour, args) to every pixel.
template <class Fn>
EffectKernel perPixel(Fn fn) {
  // The function object is captured by value because the kernel outlives this call. The loop
  // follows the source's size, so the target must be at least as large.
  return [fn](const PixelView& src, PixelView& dst, const EffectArgs& args) {
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) dst.setPremultiplied(x, y, fn(src.premultiplied(x, y), args));
  };
}

EffectDef grayscale() {
  return {"filter.grayscale", {}, perPixel([](std::array<float, 4> c, const EffectArgs&) {
            // No division by alpha is needed: a weighted mean of components that are each at most
            // alpha is itself at most alpha.
            const float l = luminance(c);
            return std::array<float, 4>{l, l, l, c[3]};
          })};
}

// Maps luminance from the dark colour (black) to the light colour (white), keeping coverage.
EffectDef duotone() {
  return {"filter.duotone",
          {{"darkColor", {0, 0, 0, 1}}, {"lightColor", {1, 1, 1, 1}}},
          perPixel([](std::array<float, 4> c, const EffectArgs& a) {
            // A fully transparent pixel passes through unchanged, which also keeps the division
            // below from dividing by zero.
            if (c[3] <= 0) return c;
            const float l = luminance(c) / c[3];
            const auto& d = a.slot[0];
            const auto& li = a.slot[1];
            std::array<float, 4> out;
            // The two colours' own opacities are mixed too, then multiplied by the pixel's
            // coverage. With the defaults, premultiplied grey 0.25 at alpha 0.5 has l = 0.5, so
            // alpha stays 0.5 and each component becomes 0.5 × 0.5 = 0.25.
            const float alpha = (d[3] + (li[3] - d[3]) * l) * c[3];
            for (int k = 0; k < 3; ++k) out[k] = (d[k] + (li[k] - d[k]) * l) * alpha;
            out[3] = alpha;
            return out;
          })};
}

// Adds `intensity` (−1..1) to every colour component, in proportion to coverage.
EffectDef brightness() {
  return {"filter.brightness", {{"intensity", {0, 0, 0, 0}}},
          perPixel([](std::array<float, 4> c, const EffectArgs& a) {
            // Scaling by alpha makes the step equal in straight colour: intensity 0.2 at alpha 0.5
            // adds 0.1. The upper bound is alpha, not 1, to keep the result validly premultiplied.
            for (int k = 0; k < 3; ++k) c[k] = std::clamp(c[k] + a[0] * c[3], 0.0f, c[3]);
            return c;
          })};
}

// Turns the hue by `angle` degrees (a rotation about the grey axis).
EffectDef hue() {
  return {"filter.hue", {{"angle", {0, 0, 0, 0}}}, perPixel([](std::array<float, 4> c, const EffectArgs& a) {
            const float rad = a[0] * 3.14159265f / 180, cosA = std::cos(rad), sinA = std::sin(rad);
            // Each row sums to 1 at every angle, so greys do not change, and at 0 degrees the
            // matrix is the identity. Being linear, it can work on premultiplied colour directly.
            const float m[3][3] = {
                {0.213f + 0.787f * cosA - 0.213f * sinA, 0.715f - 0.715f * cosA - 0.715f * sinA,
                 0.072f - 0.072f * cosA + 0.928f * sinA},
                {0.213f - 0.213f * cosA + 0.143f * sinA, 0.715f + 0.285f * cosA + 0.140f * sinA,
                 0.072f - 0.072f * cosA - 0.283f * sinA},
                {0.213f - 0.213f * cosA - 0.787f * sinA, 0.715f - 0.715f * cosA + 0.715f * sinA,
                 0.072f + 0.928f * cosA + 0.072f * sinA}};
            // Results go to a copy because each output component reads all three original ones;
            // the copy also carries alpha over.
            std::array<float, 4> out = c;
            for (int k = 0; k < 3; ++k)
              out[k] = std::clamp(m[k][0] * c[0] + m[k][1] * c[1] + m[k][2] * c[2], 0.0f, c[3]);
            return out;
          })};
}

// Moves each colour from its luminance (`saturation` 0) through itself (1) and beyond.
EffectDef saturation() {
  return {"filter.saturation", {{"saturation", {1, 0, 0, 0}}},
          perPixel([](std::array<float, 4> c, const EffectArgs& a) {
            // Taken before the loop, since the loop overwrites the components it is computed from.
            // With l = 0.5 and a component of 0.7, saturation 2 gives 0.9 and saturation 3 gives
            // 1.1, which is held to alpha.
            const float l = luminance(c);
            for (int k = 0; k < 3; ++k) c[k] = std::clamp(l + (c[k] - l) * a[0], 0.0f, c[3]);
            return c;
          })};
}

// Maps each straight channel through its own cubic; the colour is premultiplied again by the new
// opacity.
EffectDef colorPolynomial() {
  // The defaults give y = x, so an effect with no values set leaves colours as they are.
  return {"filter.colorPolynomial",
          {{"coefficient0", {0, 0, 0, 0}}, {"coefficient1", {1, 1, 1, 1}}, {"coefficient2", {0, 0, 0, 0}},
           {"coefficient3", {0, 0, 0, 0}}},
          perPixel([](std::array<float, 4> c, const EffectArgs& a) {
            // Transparent pixels enter as black with alpha 0 and are still mapped, so a constant
            // term in the alpha channel can make them visible.
            std::array<float, 4> v{0, 0, 0, c[3]};
            if (c[3] > 0)
              for (int k = 0; k < 3; ++k) v[k] = c[k] / c[3];
            std::array<float, 4> out;
            for (std::size_t k = 0; k < 4; ++k) {
              const float x = v[k];
              const float y = a.slot[0][k] + x * (a.slot[1][k] + x * (a.slot[2][k] + x * a.slot[3][k]));
              out[k] = std::clamp(y, 0.0f, 1.0f);
            }
            // Needs its own loop: alpha is the last channel computed above, and the colour must be
            // multiplied by the new alpha, not the old.
            for (int k = 0; k < 3; ++k) out[k] *= out[3];
            return out;
          })};
}

// One box pass of half-width `r` along rows (dx 1) or columns (dx 0) of premultiplied colour;
// outside the surface counts as transparent.
void boxPass(const std::vector<std::array<float, 4>>& in, std::vector<std::array<float, 4>>& out, int w, int h,
             int r, bool alongRows) {
  // Keeps a running sum per line, so the cost per pixel does not grow with r. `in` and `out` must
  // be different buffers, because entries already passed are read again when they leave the
  // window.
  const int n = alongRows ? w : h, lines = alongRows ? h : w;
  const auto at = [&](int line, int i) -> std::size_t {
    return alongRows ? static_cast<std::size_t>(line) * w + i : static_cast<std::size_t>(i) * w + line;
  };
  // The divisor stays 2r + 1 at the borders, so edges fade: on an opaque line with r = 1 the first
  // pixel becomes 2/3.
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  for (int line = 0; line < lines; ++line) {
    std::array<float, 4> sum{0, 0, 0, 0};
    for (int i = 0; i <= std::min(r, n - 1); ++i)
      for (int k = 0; k < 4; ++k) sum[k] += in[at(line, i)][k];
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 4; ++k) out[at(line, i)][k] = sum[k] * scale;
      // Moves the window from i to i + 1: the entry at i + r + 1 comes in and the one at i − r
      // goes out, each only if it lies on the line.
      if (i + r + 1 < n)
        for (int k = 0; k < 4; ++k) sum[k] += in[at(line, i + r + 1)][k];
      if (i - r >= 0)
        for (int k = 0; k < 4; ++k) sum[k] -= in[at(line, i - r)][k];
    }
  }
}

// A box blur, rows then columns, of `radius` units on each side. A radius is held to kMaxBlur
// pixels (past it the blur is a faint wash anyway), so that the box sums' indices stay in range;
// a radius that is not a positive number does not blur.
constexpr double kMaxBlur = 4096;
EffectDef blur() {
  const auto pixels = [](const EffectArgs& a) {
    // Units become pixels here: radius 4 at pixelScale 2 is 8 pixels, a box 17 wide. The cap comes
    // before rounding so the result fits an int, and NaN fails the comparison and gives 0.
    const double r = static_cast<double>(a[0]) * a.pixelScale;
    return r > 0 ? static_cast<int>(std::lround(std::min(r, kMaxBlur))) : 0;
  };
  EffectDef def{"filter.blur", {{"radius", {4, 0, 0, 0}}}, [pixels](const PixelView& src, PixelView& dst, const EffectArgs& a) {
                  const int w = src.width(), h = src.height(), r = pixels(a);
                  std::vector<std::array<float, 4>> px(static_cast<std::size_t>(w) * h), tmp(px.size());
                  for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = src.premultiplied(x, y);
                  // The second pass writes back into px, so px holds the result either way; with r
                  // = 0 it is still the plain copy.
                  if (r > 0) {
                    boxPass(px, tmp, w, h, r, true);
                    boxPass(tmp, px, w, h, r, false);
                  }
                  for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) dst.setPremultiplied(x, y, px[static_cast<std::size_t>(y) * w + x]);
                }};
  // Stays in units, without pixelScale, unlike the kernel's radius.
  def.reach = [](const EffectArgs& a) { return a[0] > 0 ? std::min(a[0], static_cast<float>(kMaxBlur)) : 0.0f; };
  return def;
}

}  // namespace

EffectRegistry::EffectRegistry() {
  define(grayscale());
  define(duotone());
  define(brightness());
  define(hue());
  define(saturation());
  define(colorPolynomial());
  define(blur());
}

// Four is the limit because args() fills one slot per parameter. Defining a name again replaces
// the earlier effect.
void EffectRegistry::define(EffectDef def) {
  if (def.name.empty()) throw std::invalid_argument("effect without a name");
  if (def.params.size() > 4) throw std::invalid_argument("effect " + def.name + ": more than four parameters");
  if (!def.kernel) throw std::invalid_argument("effect " + def.name + ": no kernel");
  std::string name = def.name;
  defs_[name] = std::move(def);
}

const EffectDef* EffectRegistry::find(const std::string& name) const {
  auto it = defs_.find(name);
  return it == defs_.end() ? nullptr : &it->second;
}

EffectArgs EffectRegistry::args(const EffectDef& def,
                                const EffectValues& values) const {
  EffectArgs a;
  static const char* const kComponents[] = {".r", ".g", ".b", ".a"};
  for (std::size_t i = 0; i < def.params.size(); ++i) {
    const EffectParam& p = def.params[i];
    // Default first, then single components, then the bare name, which therefore wins over ".r".
    // For example "darkColor.g" = 0.5 gives {0, 0.5, 0, 1}, and "radius" = 8 gives {8, 0, 0, 0}.
    // Values matching no parameter are ignored.
    a.slot[i] = p.defaultValue;
    for (std::size_t k = 0; k < 4; ++k) {
      auto it = values.find(p.name + kComponents[k]);
      if (it != values.end()) a.slot[i][k] = static_cast<float>(it->second);
    }
    if (auto it = values.find(p.name); it != values.end()) a.slot[i][0] = static_cast<float>(it->second);
  }
  return a;
}

double EffectRegistry::reach(const std::string& name, const EffectValues& values) const {
  const EffectDef* def = find(name);
  // An unknown effect, or one without a reach function, counts as not spreading at all.
  return def && def->reach ? def->reach(args(*def, values)) : 0;
}

// The registry is an engine service, so without an engine the answer is 0 instead of a lookup.
double effectReach(const FillEffect& fx) { return hasEngine() ? effects().reach(fx.name, fx.params) : 0; }

bool EffectRegistry::apply(const std::string& name, const EffectValues& values,
                           cairo_surface_t* s, double pixelScale) const {
  const EffectDef* def = find(name);
  if (!def) return false;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // Kernels such as the blur read neighbouring pixels, so the source must not change while the
  // surface is being written.
  Surface copy = makeSurface(w, h);
  {  // byte copy: painting would move the pixels by the surface's device offset
    const PixelView from(s);
    PixelView to(copy.get());
    for (int y = 0; y < from.height(); ++y)
      std::copy(from.row(y), from.row(y) + from.width(), to.row(y));
  }
  const PixelView src(copy.get());
  PixelView dst(s);
  EffectArgs a = args(*def, values);
  // args() knows only units; the scale has to be set before the kernel runs for lengths to match
  // this surface.
  a.pixelScale = pixelScale;
  def->kernel(src, dst, a);
  return true;
}

EffectRegistry& effects() { return engine().service<EffectRegistry>(); }

std::array<float, 4> sampleBilinear(const PixelView& src, double x, double y) {
  // Pixel centres lie at half coordinates: x = 2.5 gives exactly column 2, and x = 3 gives an even
  // mix of columns 2 and 3.
  const double fx = x - 0.5, fy = y - 0.5;
  // floor, not a plain cast, keeps the weights in 0..1 left of the first centre: x = 0.2 gives
  // column −1 with weight 0.7. Near the borders, src is therefore asked for pixels just outside
  // it.
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
  const auto a = src.premultiplied(x0, y0), b = src.premultiplied(x0 + 1, y0);
  const auto c = src.premultiplied(x0, y0 + 1), d = src.premultiplied(x0 + 1, y0 + 1);
  std::array<float, 4> out;
  for (int k = 0; k < 4; ++k) {
    const float top = a[k] + (b[k] - a[k]) * tx, bottom = c[k] + (d[k] - c[k]) * tx;
    out[k] = top + (bottom - top) * ty;
  }
  return out;
}

}  // namespace eng
