/*
 * Checks easing curves as plain functions, then tweens that apply them to display objects. One
 * table gives the expected fractions of each listed curve and serves both parts: first against
 * direct calls, then against a moving rectangle. Most tween tests call step() with chosen frame
 * lengths, so an object's value at a given moment can be worked out by hand. The rest covers
 * delays, cancelling, removed objects, completion callbacks that throw and tweens started from
 * such callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/easing.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"

namespace {

using namespace eng;

// Each curve's value at a quarter, a half and three quarters of the way (from 0 to 1).
struct Curve {
  const char* name;
  Easing fn;
  // Fractions of the total change, not object values. Back and elastic curves leave the range 0 to
  // 1, as inBack does with about -0.064 at a quarter.
  double q1, half, q3;
};

// Stands before kCurves because globals of one file are initialised in order and the table reads
// it.
const double kRoot2 = std::sqrt(2.0);
const Curve kCurves[] = {
    {"linear", easing::linear, 0.25, 0.5, 0.75},
    {"inQuad", easing::inQuad, 0.0625, 0.25, 0.5625},
    {"outQuad", easing::outQuad, 0.4375, 0.75, 0.9375},
    {"inOutQuad", easing::inOutQuad, 0.125, 0.5, 0.875},
    {"inCubic", easing::inCubic, 0.015625, 0.125, 0.421875},
    {"outCubic", easing::outCubic, 0.578125, 0.875, 0.984375},
    {"inSine", easing::inSine, 1 - std::cos(M_PI / 8), 1 - kRoot2 / 2, 1 - std::cos(3 * M_PI / 8)},
    {"outSine", easing::outSine, std::sin(M_PI / 8), kRoot2 / 2, std::sin(3 * M_PI / 8)},
    {"inOutSine", easing::inOutSine, (1 - kRoot2 / 2) / 2, 0.5, (1 + kRoot2 / 2) / 2},
    {"outExpo", easing::outExpo, 1 - std::pow(2, -2.5), 1 - 1.0 / 32, 1 - std::pow(2, -7.5)},
    {"inBack", easing::inBack, 0.0625 * (2.70158 * 0.25 - 1.70158), 0.25 * (2.70158 * 0.5 - 1.70158),
     0.5625 * (2.70158 * 0.75 - 1.70158)},
    {"outBack", easing::outBack, 1 + 0.5625 * (-2.70158 * 0.75 + 1.70158), 1 + 0.25 * (-2.70158 * 0.5 + 1.70158),
     1 + 0.0625 * (-2.70158 * 0.25 + 1.70158)},
    // period 0.3, s = 0.075: 1 + 2^(-10u) sin((u - 0.075) 2π / 0.3)
    {"outElastic", easing::outElastic, 1 + std::pow(2, -2.5) * std::sin(0.175 * 2 * M_PI / 0.3), 1 + 0.5 / 32,
     1 + std::pow(2, -7.5) * std::sin(0.675 * 2 * M_PI / 0.3)},
};

TEST(Easing, CurvesAtSampleTimesWithStartAndChange) {
  for (const Curve& c : kCurves) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(easing::byName(c.name), c.fn);
    // A start other than 0 and a negative change show that both are applied: inQuad at 200 of 800
    // gives 10 - 4 × 0.0625 = 9.75. The two trailing zeros in the calls select the default shape
    // parameters.
    const double b = 10, change = -4, d = 800;
    EXPECT_NEAR(c.fn(0, d, b, change, 0, 0), b, 1e-9);
    EXPECT_NEAR(c.fn(d, d, b, change, 0, 0), b + change, 1e-9);
    EXPECT_NEAR(c.fn(d / 4, d, b, change, 0, 0), b + change * c.q1, 1e-9);
    EXPECT_NEAR(c.fn(d / 2, d, b, change, 0, 0), b + change * c.half, 1e-9);
    EXPECT_NEAR(c.fn(3 * d / 4, d, b, change, 0, 0), b + change * c.q3, 1e-9);
  }
  EXPECT_EQ(easing::byName("nope"), nullptr);
}

TEST(Easing, DirectCallsTakeDefaultsAndOptionalShapeParameters) {
  EXPECT_NEAR(easing::outQuad(1, 2, 0, 100), 75, 1e-9);
  // Half way with overshoot 3 gives 0.25 × (2 - 3) = -0.25, below the start.
  EXPECT_NEAR(easing::inBack(1, 2, 0, 1, 3), 0.25 * (4 * 0.5 - 3), 1e-9);  // overshoot 3
  // amplitude 2 above the change, period 0.5: s = p / 2π · asin(c / a)
  const double s = 0.5 / (2 * M_PI) * std::asin(0.5);
  // Here s = 0.5 / 12, the sine's argument comes to 330 degrees and the sine to -0.5, so the
  // expected value is 1 - 2 / 32 × 0.5 = 0.96875.
  EXPECT_NEAR(easing::outElastic(0.5, 1, 0, 1, 2, 0.5), 2 * std::pow(2, -5) * std::sin((0.5 - s) * 2 * M_PI / 0.5) + 1,
              1e-9);
  EXPECT_NEAR(easing::linear(5, 0, 1, 2), 3, 1e-9);  // no duration: at the end
}

TEST(Tweens, EveryEasingMovesTheObjectAtSampleTimesAndCompletesOnce) {
  for (const Curve& c : kCurves) {
    SCOPED_TRACE(c.name);
    Engine e;
    auto r = std::make_shared<Rect>(10, 10);
    stage().insert(r);
    int completed = 0;
    // With a 1000 ms run after a 100 ms delay, each 250 ms step below lands on a quarter of the
    // curve.
    tweenTo(r, {.x = 100, .alpha = 0, .timeMs = 1000, .delayMs = 100, .easing = c.fn,
                .onComplete = [&] { ++completed; }});
    e.step(100);  // the delay
    EXPECT_NEAR(r->x(), 0, 1e-9);
    e.step(250);
    EXPECT_NEAR(r->x(), 100 * c.q1, 1e-6);
    e.step(250);
    EXPECT_NEAR(r->x(), 100 * c.half, 1e-6);
    // Alpha stays within 0 and 1 even where the curve does not: inBack at a half is about -0.088,
    // so 1 - c.half would be 1.088 and alpha reads 1.
    EXPECT_NEAR(r->alpha(), std::clamp(1 - c.half, 0.0, 1.0), 1e-6);
    e.step(250);
    EXPECT_NEAR(r->x(), 100 * c.q3, 1e-6);
    EXPECT_EQ(completed, 0);
    // Goes 50 ms past the end. The final values are set exactly, hence the plain equality, and the
    // extra time does not carry x beyond 100.
    e.step(300);
    EXPECT_EQ(r->x(), 100);
    EXPECT_EQ(r->alpha(), 0);
    e.advance(500);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens().activeCount(), 0u);
  }
}

TEST(Tweens, StartValuesAreTakenWhenTheDelayEnds) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 10);
  stage().insert(r);
  tweenTo(r, {.x = 100, .timeMs = 100, .delayMs = 50});
  e.step(10);
  r->setX(50);  // moved during the delay: the tween runs from here
  // The delay ends here at 50 ms and the start value 50 is read. Half the run later x is 50 + (100
  // - 50) / 2 = 75.
  e.step(40);
  e.step(50);
  EXPECT_NEAR(r->x(), 75, 1e-9);
}

TEST(Tweens, FromStartsAtTheGivenValuesAndReturns) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 20);
  r->setPosition(5, 6);
  r->setMask(Mask{.file = "m.png"});
  stage().insert(r);
  // Sets the given values at once and runs back to those the object had: y from 106 to 6 passes 56
  // at half time, and the width from 30 to 10 passes 20.
  tweenFrom(r, {.y = 106, .width = 30, .maskX = 8, .maskScaleY = 3, .timeMs = 200});
  EXPECT_EQ(r->y(), 106);
  EXPECT_EQ(r->width(), 30);
  EXPECT_EQ(r->mask()->offsetX, 8);
  e.step(100);
  EXPECT_NEAR(r->y(), 56, 1e-9);
  EXPECT_NEAR(r->width(), 20, 1e-9);
  EXPECT_NEAR(r->mask()->scaleY, 2, 1e-9);
  e.step(100);
  EXPECT_EQ(r->y(), 6);
  EXPECT_EQ(r->width(), 10);
  EXPECT_EQ(r->mask()->offsetX, 0);
  EXPECT_EQ(r->mask()->scaleY, 1);
}

TEST(Tweens, SeveralPerObjectAndCancel) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 10);
  stage().insert(r);
  int completes = 0;
  tweenTo(r, {.x = 100, .timeMs = 100, .onComplete = [&] { ++completes; }});
  auto rot = tweenTo(r, {.rotation = 90, .timeMs = 100, .onComplete = [&] { ++completes; }});
  // Twice as long as the others, so when the x tween ends at 100 ms this one is half way, at 1 +
  // (3 - 1) / 2 = 2.
  tweenTo(r, {.yScale = 3, .timeMs = 200});
  e.step(50);
  EXPECT_TRUE(cancelTween(rot));
  EXPECT_FALSE(cancelTween(rot));
  EXPECT_FALSE(cancelTween(nullptr));
  e.step(50);
  EXPECT_EQ(r->x(), 100);
  EXPECT_NEAR(r->rotation(), 45, 1e-9);  // stopped where it was
  EXPECT_NEAR(r->yScale(), 2, 1e-9);
  e.step(100);
  // Only the x tween counts: the cancelled one never calls its onComplete, and the yScale one has
  // none.
  EXPECT_EQ(completes, 1);
}

TEST(Tweens, ATweenOnARemovedObjectDoesNothingAndIsDropped) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 10);
  stage().insert(r);
  int completes = 0;
  tweenTo(r, {.x = 100, .timeMs = 100, .onComplete = [&] { ++completes; }});
  e.step(50);
  r->removeSelf();
  // Taken half way through the move; removal neither finishes the move nor puts x back.
  const double at = r->x();
  e.step(100);
  EXPECT_EQ(r->x(), at);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens().activeCount(), 0u);
  // For a removed or null object no tween is made and the handle comes back null, so callers that
  // keep it must expect that.
  EXPECT_EQ(tweenTo(r, {.x = 5}), nullptr);
  EXPECT_EQ(tweenTo(nullptr, {.x = 5}), nullptr);
}

TEST(Tweens, AnExceptionInOnCompleteReachesTheHookAndOthersGoOn) {
  Engine e;
  std::vector<std::string> errors;
  e.onUnhandledError([&](const ErrorInfo& info) { errors.push_back(info.message); });
  auto a = std::make_shared<Rect>(10, 10);
  auto b = std::make_shared<Rect>(10, 10);
  stage().insert(a);
  stage().insert(b);
  // The error comes at 50 ms, while b's tween is half done; b still has to reach 10, and the 200
  // ms still have to make twelve frames.
  tweenTo(a, {.x = 10, .timeMs = 50, .onComplete = [] { throw std::runtime_error("tween boom"); }});
  tweenTo(b, {.x = 10, .timeMs = 100});
  int frames = 0;
  e.onFrame([&](const FrameEvent&) { ++frames; });
  e.advance(200);
  EXPECT_EQ(errors, std::vector<std::string>{"tween boom"});
  EXPECT_EQ(b->x(), 10);
  EXPECT_EQ(frames, 12);
}

// A cancelled task's unwind passes through the step; tweens started after it run from the next step.
TEST(Tweens, AnUnwindThroughAStepLeavesTheTweensRunning) {
  Engine e;
  struct Unwind : ForcedUnwind {};
  auto a = std::make_shared<Rect>(10, 10);
  auto b = std::make_shared<Rect>(10, 10);
  stage().insert(a);
  stage().insert(b);
  // A time of 0 completes on the next step, so the callback throws out of that first step().
  tweenTo(a, {.x = 10, .timeMs = 0, .onComplete = [] { throw Unwind{}; }});
  EXPECT_THROW(e.step(), Unwind);
  tweenTo(b, {.x = 10, .timeMs = 0});
  e.step();
  EXPECT_EQ(b->x(), 10);
  // The tween whose callback threw must be gone too, not just b's.
  EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST(Tweens, AChainStartedFromOnCompleteRunsOnTheSameObject) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 10);
  stage().insert(r);
  bool done = false;
  tweenTo(r, {.x = 10, .timeMs = 100, .onComplete = [&] {
                // Starts from where the first tween left x, at 10, and takes its time from the
                // next step on: after 50 ms x is 10 + 20 / 2 = 20. Capturing by reference holds
                // because r and done live until the last step.
                tweenTo(r, {.x = 30, .timeMs = 100, .onComplete = [&] { done = true; }});
              }});
  e.step(100);
  EXPECT_EQ(r->x(), 10);
  e.step(50);
  EXPECT_NEAR(r->x(), 20, 1e-9);
  e.step(50);
  EXPECT_TRUE(done);
}

}  // namespace
