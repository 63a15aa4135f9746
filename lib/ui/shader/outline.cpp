#include <algorithm>

#include "lib/ui/shader/shader.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::shader {

namespace {

// Coverage grows by the four neighbours 3 % of the font size away and by a shadow sample 5 % / 6 %
// up-left, so the glyphs' black copy falls down-right; the colour stays, so added coverage is black.
void outlineKernel(const eng::PixelView& src, eng::PixelView& dst, const eng::EffectArgs& a) {
  const auto [fx, fy] = fontStep(src, a);
  const double off[5][2] = {{0.03 * fx, 0}, {-0.03 * fx, 0}, {0, 0.03 * fy}, {0, -0.03 * fy}, {-0.05 * fx, -0.06 * fy}};
  const Texels texels(src);
  Texels::Tap taps[5];
  for (int i = 0; i < 5; ++i) taps[i] = Texels::tap(off[i][0], off[i][1]);
  constexpr std::array<float, 4> alphaOnly = {0, 0, 0, 1};
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      auto c = texels.at(x, y);
      for (const auto& t : taps) texels.add(x, y, t, alphaOnly, c);
      c[3] = std::min(c[3], 1.0f);
      dst.setPremultiplied(x, y, c);
    }
}

}  // namespace

void loadOutline() {
  eng::effects().define({"outline_text", {{"width"}, {"height"}, {"size"}}, outlineKernel});
}

}  // namespace morvane::shader
