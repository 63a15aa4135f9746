// Text effects for effect labels, as fill effects of the engine's registry: `outline_text` (a dark
// outline with a small drop shadow) and `glow_text` (a coloured halo). Parameters `width` and
// `height` are the snapshot's size in content units and `size` the font size inside, so distances
// are fractions of the font size whatever the render scale.
#pragma once

#include <array>

#include "engine/render/effects.hpp"

namespace morvane::shader {

// Loading a module defines its effect.
void loadOutline();  // lib/ui/shader/outline
void loadGlow();     // lib/ui/shader/glow
// Registers both modules under their paths (once per engine).
void registerModules();

// Pixels per font size along x and y for the snapshot `src`: (S/W·w, S/H·h); 0 without a size.
inline std::array<double, 2> fontStep(const eng::PixelView& src, const eng::EffectArgs& a) {
  const double W = a[0], H = a[1], S = a[2];
  return {W > 0 ? S / W * src.width() : 0, H > 0 ? S / H * src.height() : 0};
}

}  // namespace morvane::shader
