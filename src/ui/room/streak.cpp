/*
 * Runs a streak banner's show as parallel step chains on container, title and counter, while the
 * derived banner supplies widths, drift and its own parts. show() cancels the earlier chains,
 * calls prepare(), resets the shared parts and then plays. The chains are kept in `runs`, because
 * one that nobody holds stops after its current step.
 */
#include "src/ui/room/streak.hpp"

#include "lib/ui_core.hpp"

namespace morvane {

EdgeClip::EdgeClip(double w, double h, bool right) : eng::Container(w, h) {
  setAnchorX(right ? 1 : 0);
  setX(right ? RIGHT(0) : LEFT(0));
}

// No shift in x, so children are placed from the anchored edge and a changing width does not move
// them. In y the origin goes to the middle: anchorY 0 shifts by half the height, 0.5 by nothing.
eng::Affine EdgeClip::childTransform() const { return eng::Affine::translate(0, (0.5 - anchorY()) * height()); }

void StreakBanner::play(const eng::DisplayPtr& object, std::vector<TransitionParams> steps) {
  if (object) runs.push_back(TweenSteps::play(object, std::move(steps)));
}

void StreakBanner::cancelAll() {
  for (const StepsHandle& r : runs) TweenSteps::cancel(r);
  runs.clear();
}

bool StreakBanner::isPlaying() const {
  for (const StepsHandle& r : runs)
    if (r->running()) return true;
  return false;
}

void StreakBanner::show(int streak) {
  // Returns before cancelAll(), so a show already playing goes on.
  if (streak < 2) return;
  cancelAll();
  prepare(streak);
  const double w = W();
  container->setAlpha(0.1);
  container->setWidth(0.1 * w);
  container->setScale(1, 0.1);
  title->setAlpha(0);
  title->setScale(0.1, 0.1);
  title->setX(titleX - sign * w);
  counter->setScale(5, 5);
  counter->setY(0);
  setVisible(true);
  play(container, {{.alpha = 1, .yScale = 1, .width = openShare() * w, .time = kOpenMs, .easing = eng::easing::outQuad},
                   {.width = holdShare() * w, .time = kHoldMs},
                   {.alpha = 0, .xScale = 0.6, .yScale = 0.1, .time = kFoldMs, .easing = eng::easing::inBack}});
  std::vector<TransitionParams> t{
      {.x = titleX, .alpha = 1, .xScale = 1, .yScale = 1, .time = kOpenMs, .easing = eng::easing::outQuad},
      {.x = titleX + titleDrift(), .time = kHoldMs}};
  if (titleFades()) t.push_back({.alpha = 0, .time = kFoldMs, .easing = eng::easing::inQuad});
  play(title, std::move(t));
  std::vector<TransitionParams> c{{.xScale = 1, .yScale = 1, .time = kOpenMs, .easing = eng::easing::inBack},
                                  {.y = -4, .time = 100}};
  for (double y : {2.0, -1.0, 1.0, 0.0}) c.push_back({.y = y, .time = 50});
  play(counter, std::move(c));
  playParts();
}

void StreakBanner::onFinalize() { cancelAll(); }

}  // namespace morvane
