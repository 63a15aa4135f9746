/*
 * Registers the effect modules by path and runs a described effect over a Cairo image surface in
 * place. A description with a chain goes through the engine's named filters, and its kernel, if it
 * has one, is then not used. Otherwise the kernel runs on a copy of the surface, with its
 * parameters already placed in slots.
 */
#include "lib/ui/shader/shader.hpp"

#include <algorithm>

#include "lib/vantleEx.hpp"

namespace morvane::shader {

void registerModules() {
  const auto add = [](const char* path, ModuleFactory load) {
    // A path that is already registered keeps its factory, so a second call changes nothing.
    if (!hasModule(path)) registerModule(path, std::move(load));
  };
  add("lib/ui/shader/outline", [] { loadOutline(); return std::any(true); });
  add("lib/ui/shader/glow", [] { loadGlow(); return std::any(true); });
  // Described, not defined: loading one yields its description.
  add("lib/ui/shader/monitor", [] { return std::any(describeMonitor()); });
  add("lib/ui/shader/multi", [] { return std::any(describeMulti()); });
  add("lib/ui/shader/sphere", [] { return std::any(describeSphere()); });
  add("lib/ui/shader/water", [] { return std::any(describeWater()); });
}

bool EffectDescription::apply(const eng::EffectValues& values, cairo_surface_t* s, double t) const {
  if (!chain.empty()) {
    // Every name is checked before the first filter runs, so an unknown filter leaves the surface
    // untouched.
    for (const std::string& filter : chain)
      if (!eng::effects().has(filter)) return false;
    for (const std::string& filter : chain) eng::effects().apply(filter, values, s);
    return true;
  }
  if (!kernel) return false;
  eng::EffectArgs args;
  for (std::size_t i = 0; i < params.size() && i < args.slot.size(); ++i) {
    // Slot i belongs to params[i]. Only a passed value is clamped: 9 for a range of 0 to 4 becomes
    // 4.
    args.slot[i][0] = params[i].defaultValue;
    if (auto it = values.find(params[i].name); it != values.end())
      args.slot[i][0] = std::clamp(static_cast<float>(it->second), params[i].min, params[i].max);
  }
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  eng::Surface copy = eng::makeSurface(w, h);
  {  // byte copy of the source, so the kernel reads the pixels as they were
    const eng::PixelView from(s);
    eng::PixelView to(copy.get());
    for (int y = 0; y < h; ++y) std::copy(from.row(y), from.row(y) + from.width(), to.row(y));
  }
  const eng::PixelView src(copy.get());
  eng::PixelView dst(s);
  kernel(src, dst, args, t);
  return true;
}

}  // namespace morvane::shader
