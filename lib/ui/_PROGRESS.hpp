// `_PROGRESS`: a horizontal bar in a framed track, filled from the left in proportion to a value.
#pragma once

#include <memory>
#include <optional>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/display.hpp"

namespace morvane {

struct ProgressOptions {
  std::optional<double> width = {}, height = {}, wh = {}, w = {}, h = {};  // 50 × 10
  ColorValue background = {}, bg = {};  // the track's fill: black at alpha 80/255
  ColorValue color = {};                // the bar's fill: white
  std::optional<BorderOption> border = {};  // the track's border: 1 wide, white at 0.6
  std::optional<double> padding = {};   // 3: the track is this much wider and higher than the bar
  std::optional<double> corner = {};    // 0
  std::optional<double> value = {};     // applied at construction when given
  std::optional<double> max = {};       // 100
  std::optional<double> speed = {};     // 500; recorded only (a change without a time jumps)
  SetOptions set = {};                  // x, y, anchor, id, parent, alpha ...
};

class Progress : public eng::Group {
 public:
  std::shared_ptr<eng::RoundedRect> track, bar;
  double widthMax = 50;
  double speed = 500;

  // Bar width floor(value × widthMax / max), the value clamped to 0..max (nothing shows for a max
  // of 0 or less); at once without a time, else tweened over `timeMs` (speed-scaled) from where the
  // bar is. A new value stops a tween under way.
  void setValue(double value = 0, double max = 100, std::optional<double> timeMs = std::nullopt);
  double barWidth() const { return bar->width(); }

 private:
  eng::TweenHandle tween_;
};

std::shared_ptr<Progress> PROGRESS(ProgressOptions options = {});

}  // namespace morvane
