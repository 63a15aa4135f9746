// Speed-scaled timers and transitions: every duration given here is divided by the speed factor
// (`speed` of `_APP`, read at each call), so the whole game can run faster or slower. Code that
// must keep real time uses the engine's timers and tweens directly.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/tween.hpp"
#include "lib/base.hpp"

namespace morvane {

// `speed` of `_APP`; 1 without a configuration (or with a speed that is not above 0).
double speedFactor();

namespace timer {

// Called with the engine's timer event; the immediate call of `loop` gets an empty event (count 0,
// no timer).
using Listener = std::function<void(const eng::TimerEvent&)>;

// Calls the listener at once, then every interval / speed ms, `count` further times (without end
// when the count is missing). Returns the timer.
eng::TimerHandle loop(double intervalMs, Listener listener, std::optional<int> count = std::nullopt);
// Calls the listener after delay / speed ms, `count` times.
eng::TimerHandle delay(double delayMs, Listener listener, int count = 1);
// Null is fine.
void cancel(const eng::TimerHandle& timer);

}  // namespace timer

// A transition's parameters: target values, `time` and `delay` in ms (changed in place when
// played: divided by the speed factor), an easing and onComplete.
struct TransitionParams {
  std::optional<double> x = {}, y = {}, alpha = {}, xScale = {}, yScale = {}, rotation = {};
  std::optional<double> width = {}, height = {};
  std::optional<double> maskX = {}, maskY = {}, maskScaleX = {}, maskScaleY = {}, maskRotation = {};
  std::optional<double> time = {}, delay = {};
  eng::Easing easing = eng::easing::linear;
  std::function<void()> onComplete = {};
};

// Steps played one after another on one object. The chain's onComplete, when given, replaces the
// last step's; the other steps' own onComplete are replaced by the start of the next step.
struct TransitionChain {
  std::vector<TransitionParams> steps = {};
  std::function<void()> onComplete = {};
};

// Data form: target values, "time", "delay", "transition" (an easing name); a list is a chain.
TransitionParams transitionParamsFromJson(const Json& data);
TransitionChain transitionChainFromJson(const Json& data);

namespace transition {

// A "to" transition; null (and nothing started) without an object.
eng::TweenHandle play(const eng::DisplayPtr& object, TransitionParams& params);
eng::TweenHandle play(const eng::DisplayPtr& object, TransitionParams&& params);
// A chain; returns the handle of the first step only (null for an empty chain).
eng::TweenHandle play(const eng::DisplayPtr& object, TransitionChain chain);
// The same with "from" transitions: the object starts at the given values and moves to its own.
eng::TweenHandle playFrom(const eng::DisplayPtr& object, TransitionParams& params);
eng::TweenHandle playFrom(const eng::DisplayPtr& object, TransitionParams&& params);
eng::TweenHandle playFrom(const eng::DisplayPtr& object, TransitionChain chain);
// Null is fine.
void cancel(const eng::TweenHandle& tween);

}  // namespace transition

}  // namespace morvane
