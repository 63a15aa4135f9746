#include "lib/ui/shader/shader.hpp"


namespace morvane::shader {

namespace {

// The halo colour per index: 2 green, 3 blue, 4 purple, 5 yellow, anything else red.
std::array<float, 4> glowVector(int index) {
  switch (index) {
    case 2: return {0, 0.1f, 0, 0.001f};
    case 3: return {0.03f, 0.08f, 0.12f, 0.001f};
    case 4: return {0.1f, 0, 0.1f, 0.001f};
    case 5: return {0.1f, 0.05f, 0, 0.001f};
    default: return {0.1f, 0, 0, 0.001f};
  }
}

// Adds the eight neighbours (5 % of the font size straight out, 3 % diagonally) weighted by the
// glow colour. The added colour stands above its tiny alpha and brightens what lies behind.
void glowKernel(const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs& a) {
  const auto [fx, fy] = fontStep(src, a);
  const auto g = glowVector(static_cast<int>(a[3]));
  const double off[8][2] = {{0.05 * fx, 0},         {-0.05 * fx, 0},         {0, 0.05 * fy},
                            {0, -0.05 * fy},        {0.03 * fx, 0.03 * fy},  {0.03 * fx, -0.03 * fy},
                            {-0.03 * fx, 0.03 * fy}, {-0.03 * fx, -0.03 * fy}};
  const Texels texels(src);
  Texels::Tap taps[8];
  for (int i = 0; i < 8; ++i) taps[i] = Texels::tap(off[i][0], off[i][1]);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      auto c = texels.at(x, y);
      for (const auto& t : taps) texels.add(x, y, t, g, c);
      dst.setPremultiplied(x, y, c);  // each component saturates at 1
    }
}

}  // namespace

void loadGlow() {
  eng::effects().define({"glow_text", {{"width"}, {"height"}, {"size"}, {"glowColor"}}, glowKernel});
}

}  // namespace morvane::shader
