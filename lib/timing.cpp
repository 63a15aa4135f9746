/*
 * Divides durations by the app's speed factor and hands them to the engine's timers and tweens.
 * The play functions go through playOne for a single transition or playChain for a sequence, where
 * each finished step starts the next. Both turn TransitionParams into engine options and differ
 * between `play` and `playFrom` only in the starter function they pass on. Parameters read from
 * JSON are unscaled until they are played.
 */
#include "lib/timing.hpp"

#include <memory>

#include "lib/_APP.hpp"
#include "lib/json_fields.hpp"

namespace morvane {

// At 2, an interval of 1000 ms becomes 500. A missing config and a speed of zero or below give 1,
// so the divisions here never divide by zero.
double speedFactor() {
  const AppConfig* app = findApp();
  return app && app->speed > 0 ? app->speed : 1;
}

// ---------------------------------------------------------------- timers

namespace timer {

eng::TimerHandle loop(double intervalMs, Listener listener, std::optional<int> count) {
  // The first call happens at once, before the timer exists, and is not part of `count`. The
  // listener gets a default event and cannot cancel the loop yet, as the handle has not been
  // returned.
  if (listener) listener(eng::TimerEvent{});
  // The factor is read once, so a later change of speed does not affect a running timer.
  return eng::after(intervalMs / speedFactor(), [listener](const eng::TimerEvent& e) {
    if (listener) listener(e);
  }, count.value_or(0));
}

// Unlike loop, nothing is called before the first delay has passed.
eng::TimerHandle delay(double delayMs, Listener listener, int count) {
  return eng::after(delayMs / speedFactor(), [listener](const eng::TimerEvent& e) {
    if (listener) listener(e);
  }, count);
}

void cancel(const eng::TimerHandle& timer) {
  if (timer) eng::cancelTimer(timer);
}

}  // namespace timer

// ---------------------------------------------------------------- transitions

namespace {

using Starter = eng::TweenHandle (*)(const eng::DisplayPtr&, eng::TweenOptions);

// Changes the parameters in place, so it must run once per play. Unset values stay unset.
void scale(TransitionParams& p, double speed) {
  if (p.time) *p.time /= speed;
  if (p.delay) *p.delay /= speed;
}

// Expects times that are already scaled. Unset ones leave the engine's defaults in place, and a
// missing easing becomes linear.
eng::TweenOptions tweenOptions(const TransitionParams& p) {
  eng::TweenOptions o{.x = p.x, .y = p.y, .alpha = p.alpha, .xScale = p.xScale, .yScale = p.yScale,
                      .rotation = p.rotation, .width = p.width, .height = p.height, .maskX = p.maskX,
                      .maskY = p.maskY, .maskScaleX = p.maskScaleX, .maskScaleY = p.maskScaleY,
                      .maskRotation = p.maskRotation};
  if (p.time) o.timeMs = *p.time;
  if (p.delay) o.delayMs = *p.delay;
  o.easing = p.easing ? p.easing : eng::easing::linear;
  o.onComplete = p.onComplete;
  return o;
}

eng::TweenHandle playOne(const eng::DisplayPtr& object, TransitionParams& params, Starter start) {
  if (!object) return nullptr;
  // The scaled times stay in `params`: at factor 2 a `time` of 1000 reads 500 after the call. A
  // null object returns before this and changes nothing.
  scale(params, speedFactor());
  return start(object, tweenOptions(params));
}

// The steps of a playing chain. Each step but the last ends by starting the next; the object is
// held weakly, so a removed object ends the chain.
struct ChainRun {
  eng::DisplayWeak object;
  std::vector<TransitionParams> steps;
  Starter start;
};

// Returns the handle of this step alone. Later steps start from the callback, where their handles
// are dropped, so the caller of a chain holds only the first.
eng::TweenHandle startStep(const std::shared_ptr<ChainRun>& run, std::size_t i) {
  eng::DisplayPtr object = run->object.lock();
  if (!object) return nullptr;
  eng::TweenOptions options = tweenOptions(run->steps[i]);
  // Replaces the step's own onComplete, except on the last step: of three steps, 0 and 1 start
  // their successor and 2 keeps its callback. Capturing `run` keeps the chain alive between steps.
  if (i + 1 < run->steps.size()) options.onComplete = [run, i] { startStep(run, i + 1); };
  return run->start(object, std::move(options));
}

eng::TweenHandle playChain(const eng::DisplayPtr& object, TransitionChain chain, Starter start) {
  if (!object || chain.steps.empty()) return nullptr;
  const double speed = speedFactor();
  // All steps are scaled up front with one factor, so startStep must not scale again and a speed
  // change midway has no effect.
  for (TransitionParams& step : chain.steps) scale(step, speed);
  // The chain's callback takes the place of the last step's own; without one, the last step keeps
  // its own.
  if (chain.onComplete) chain.steps.back().onComplete = std::move(chain.onComplete);
  auto run = std::make_shared<ChainRun>(ChainRun{object, std::move(chain.steps), start});
  return startStep(run, 0);
}

// These match the Starter signature exactly, so they can be passed as function pointers.
eng::TweenHandle to(const eng::DisplayPtr& o, eng::TweenOptions t) { return eng::tweenTo(o, std::move(t)); }
eng::TweenHandle from(const eng::DisplayPtr& o, eng::TweenOptions t) { return eng::tweenFrom(o, std::move(t)); }

}  // namespace

namespace transition {

eng::TweenHandle play(const eng::DisplayPtr& object, TransitionParams& params) {
  return playOne(object, params, to);
}
// Takes temporaries; the scaled times are written to the temporary and go with it.
eng::TweenHandle play(const eng::DisplayPtr& object, TransitionParams&& params) {
  return playOne(object, params, to);
}
eng::TweenHandle play(const eng::DisplayPtr& object, TransitionChain chain) {
  return playChain(object, std::move(chain), to);
}
eng::TweenHandle playFrom(const eng::DisplayPtr& object, TransitionParams& params) {
  return playOne(object, params, from);
}
eng::TweenHandle playFrom(const eng::DisplayPtr& object, TransitionParams&& params) {
  return playOne(object, params, from);
}
eng::TweenHandle playFrom(const eng::DisplayPtr& object, TransitionChain chain) {
  return playChain(object, std::move(chain), from);
}

void cancel(const eng::TweenHandle& tween) {
  if (tween) eng::cancelTween(tween);
}

}  // namespace transition

// ---------------------------------------------------------------- data form

TransitionParams transitionParamsFromJson(const Json& data) {
  TransitionParams p;
  // Anything but an object gives parameters with nothing set.
  if (!data.is_object()) return p;
  p.x = numberAt(data, "x");
  p.y = numberAt(data, "y");
  p.alpha = numberAt(data, "alpha");
  p.xScale = numberAt(data, "xScale");
  p.yScale = numberAt(data, "yScale");
  p.rotation = numberAt(data, "rotation");
  p.width = numberAt(data, "width");
  p.height = numberAt(data, "height");
  p.time = numberAt(data, "time");
  p.delay = numberAt(data, "delay");
  // An unknown easing name leaves the field unset, which plays as linear.
  if (auto it = data.find("transition"); it != data.end() && it->is_string())
    if (eng::Easing e = eng::easing::byName(it->get<std::string>())) p.easing = e;
  return p;
}

// An array gives one step per element, a single object a chain of one, and anything else an empty
// chain, for which playChain returns null. An array element that is not an object still takes its
// place as a step with nothing set.
TransitionChain transitionChainFromJson(const Json& data) {
  TransitionChain chain;
  if (data.is_array())
    for (const Json& step : data) chain.steps.push_back(transitionParamsFromJson(step));
  else if (data.is_object())
    chain.steps.push_back(transitionParamsFromJson(data));
  return chain;
}

}  // namespace morvane
