/*
 * Draws a bar over a framed track and turns a value into the bar's width. The factory stores the
 * full width before applying an initial value, because setValue scales by it. Each setValue keeps
 * its tween so that the next one can cancel it.
 */
#include "lib/ui/_PROGRESS.hpp"

#include <cmath>

#include "lib/timing.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"

namespace morvane {

void Progress::setValue(double value, double max, std::optional<double> timeMs) {
  transition::cancel(tween_);
  tween_ = nullptr;
  double target = 0;
  // Non-finite input or a max of 0 or less keeps the target at 0 and avoids the division. Value 33
  // of 100 with widthMax 50 gives floor(16.5) = 16.
  if (max > 0 && std::isfinite(max) && std::isfinite(value))
    target = std::floor(std::clamp(value, 0.0, max) * widthMax / max);
  if (!timeMs || *timeMs == 0) {
    bar->setWidth(target);
    return;
  }
  tween_ = transition::play(bar, TransitionParams{.width = target, .time = *timeMs});
}

std::shared_ptr<Progress> PROGRESS(ProgressOptions o) {
  // The specific name wins over wh, and wh over the short name.
  const double width = o.width ? *o.width : o.wh ? *o.wh : o.w ? *o.w : 50;
  const double height = o.height ? *o.height : o.wh ? *o.wh : o.h ? *o.h : 10;
  const double padding = o.padding.value_or(3);
  const double corner = o.corner.value_or(0);
  const ColorValue& background = o.background.present() ? o.background : o.bg;
  const BorderOption border = o.border.value_or(BorderOption{.width = 1, .color = {1, 1, 1, 0.6}});

  auto p = std::make_shared<Progress>();
  p->widthMax = width;
  p->speed = o.speed.value_or(500);
  p->track = std::make_shared<eng::RoundedRect>(width + padding, height + padding, corner);
  p->track->setFillColor(optionColor(background, {0, 0, 0, 80.0 / 255}));
  p->track->setStroke(optionColor(border.color), border.width.value_or(1));
  p->insert(p->track);

  // Starts at width 0, so the bar stays empty when no initial value is given.
  p->bar = std::make_shared<eng::RoundedRect>(0, height, corner);
  eng::Color fill = optionColor(o.color);
  fill.a = 0.8;
  p->bar->setFillColor(fill);
  p->bar->setBlendMode(eng::BlendMode::Add);
  p->bar->setAnchorX(0);  // the left edge stays put while the width changes
  p->bar->setX(-width / 2);
  p->insert(p->bar);

  if (o.value) p->setValue(*o.value, o.max.value_or(100));
  SetOptions s = o.set;
  defaultParentOf(s);
  set(eng::DisplayPtr(p), s);
  return p;
}

}  // namespace morvane
