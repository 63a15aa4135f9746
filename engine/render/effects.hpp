// Fill effects: named software kernels over premultiplied RGBA, each with up to four parameters.
// An effect is defined once by name; a paint names the effect and carries the values of its
// parameters by name. A parameter is four floats: a number fills the first, and a colour parameter
// `c` reads the values "c.r", "c.g", "c.b" and "c.a". Built in: "filter.grayscale",
// "filter.duotone" (colours `darkColor`, `lightColor`), "filter.brightness" (`intensity`),
// "filter.hue" (`angle`, degrees), "filter.saturation" (`saturation`, 1 keeps the colour),
// "filter.colorPolynomial" (`coefficient0` .. `coefficient3`: per channel r, g, b, a the terms of
// c0 + c1·v + c2·v² + c3·v³ over the straight value v; the default keeps the pixel) and
// "filter.blur" (`radius`, in the object's own units: a box blur whose result reaches that far
// beyond what the object draws).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/surface.hpp"

namespace eng {

// One parameter value: four floats.
using EffectValue = std::array<float, 4>;

// Parameter values of one use, by name (as a paint's effect carries them).
using EffectValues = std::map<std::string, double>;

struct EffectParam {
  std::string name;
  EffectValue defaultValue{0, 0, 0, 0};
};

// The parameter values of one use of an effect, in the definition's slot order.
struct EffectArgs {
  std::array<EffectValue, 4> slot{};
  double pixelScale = 1;  // surface pixels per unit of the object drawn, for kernels with lengths
  float operator[](int i) const { return slot[static_cast<std::size_t>(i)][0]; }
};

// A kernel reads `src` and writes every pixel of `dst` (same size). Both hold premultiplied colour.
using EffectKernel = std::function<void(const PixelView& src, PixelView& dst, const EffectArgs&)>;

struct EffectDef {
  std::string name;
  std::vector<EffectParam> params;  // at most four; their positions are the slots
  EffectKernel kernel;
  // How far, in the object's own units, the result reaches beyond the pixels the object draws
  // (none when empty): its painted area and damage grow by it.
  std::function<double(const EffectArgs&)> reach = {};
};

class Engine;

// One registry per engine (eng::effects()); effects stay defined for the engine's run.
class EffectRegistry {
 public:
  EffectRegistry();  // with the built-in filters
  explicit EffectRegistry(Engine&) : EffectRegistry() {}

  // Defines (or replaces) an effect. Throws std::invalid_argument for more than four parameters,
  // an empty name or no kernel.
  void define(EffectDef def);
  const EffectDef* find(const std::string& name) const;
  bool has(const std::string& name) const { return find(name) != nullptr; }

  // Parameter values by name resolved to slots; names the effect does not have are ignored.
  EffectArgs args(const EffectDef& def, const EffectValues& values) const;

  // Runs the named effect over `s` in place; false (and `s` unchanged) for an unknown name.
  bool apply(const std::string& name, const EffectValues& values,
             cairo_surface_t* s, double pixelScale = 1) const;

  // The reach of the named effect with these values (0 for an unknown name or no reach).
  double reach(const std::string& name, const EffectValues& values) const;

 private:
  std::map<std::string, EffectDef> defs_;
};

// The current engine's registry, where the game defines its effects and the renderer finds them.
EffectRegistry& effects();

struct FillEffect;
// The reach of a fill effect in the current engine's registry; 0 without an engine.
double effectReach(const FillEffect& fx);

// Bilinear sample of premultiplied colour at pixel coordinates (x, y) (pixel centres at .5);
// transparent outside the surface. Kernels that sample between pixels use it.
std::array<float, 4> sampleBilinear(const PixelView& src, double x, double y);

}  // namespace eng
