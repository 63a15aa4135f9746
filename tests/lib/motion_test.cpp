#include <gtest/gtest.h>

#include <algorithm>

#include "engine/display/shapes.hpp"
#include "lib/_APP.hpp"
#include "lib/motion.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using namespace morvane;

struct Motion : ::testing::Test {
  morvane::testing::Runtime rt{true, 1};
  std::shared_ptr<eng::Group> parent = std::make_shared<eng::Group>();
  std::shared_ptr<eng::Rect> box(double x = 0, double y = 0) {
    auto r = std::make_shared<eng::Rect>(4, 4);
    r->setPosition(x, y);
    parent->insert(r);
    return r;
  }
  // Frames until the time reaches `ms` since the test began.
  void until(double ms) {
    while (rt.engine.nowMs() < ms - 1e-9) rt.engine.step();
  }
};

TEST_F(Motion, TimeIsScaledAndDelayIsNot) {
  ASSERT_EQ(rt.engine.nowMs(), 0);
  APP().speed = 2;
  auto o = box(0, 0);
  bool done = false;
  motion().play(o, {.x = 100, .y = 0, .path = "line", .easing = eng::easing::linear, .time = 500, .delay = 100,
                    .onComplete = [&] { done = true; }});
  until(80);
  EXPECT_EQ(o->x(), 0);  // the delay runs unscaled
  until(225);
  EXPECT_NEAR(o->x(), (rt.engine.nowMs() - 100) / 250 * 100, 1e-9);
  until(330);
  EXPECT_FALSE(done);
  until(370);
  EXPECT_TRUE(done);  // 100 + 500 / 2
  EXPECT_EQ(o->x(), 100);
  EXPECT_FALSE(motion().listening());
}

// Control points drawn from the seeded source lie where the rules put them; any other path name
// is a curve.
TEST_F(Motion, SeededControlPointsAndPathNames) {
  for (int seed = 1; seed <= 20; ++seed) {
    rt.engine.rng().seed(seed);
    auto right = box(0, 0);
    motion().play(right, {.x = 100, .y = 0, .path = "zigzag", .easing = eng::easing::linear, .time = 600});
    rt.engine.step();  // t = 16.7 / 600
    // Near the start a curve bends toward its first control point, above the start (y grows down).
    EXPECT_LT(right->y(), 0) << seed;
    auto left = box(0, 0);
    motion().play(left, {.x = -100, .y = 0, .easing = eng::easing::linear, .time = 600});
    rt.engine.step();
    EXPECT_GT(left->y(), 0) << seed;  // both control points below
  }
  // With all four given no random number is drawn and the curve passes their blend.
  auto o = box(0, 0);
  motion().play(o, {.x = 0, .y = 0, .cx1 = 0, .cy1 = -40, .cx2 = 0, .cy2 = -40, .easing = eng::easing::linear,
                    .time = 1000});
  const double start = rt.engine.nowMs();
  until(start + 500);
  EXPECT_NEAR(o->y(), -30, 0.6);  // 0.75 × 40 at the middle
}

TEST_F(Motion, RotationFadesAndCancel) {
  auto o = box(0, 0);
  o->setRotation(45);
  motion().play(o, {.x = 10, .timeFadein = 100});
  EXPECT_EQ(o->alpha(), 0);  // hidden at once
  rt.engine.step();
  EXPECT_EQ(o->rotation(), 0);  // held at 0 without rotation
  EXPECT_GT(o->alpha(), 0);
  until(600);
  EXPECT_EQ(o->alpha(), 1);

  auto f = box(0, 0);
  motion().play(f, {.x = 10, .rotation = 90, .timeFadeout = 200});
  until(rt.engine.nowMs() + 450);
  EXPECT_LT(f->alpha(), 0.3);
  until(rt.engine.nowMs() + 100);
  EXPECT_EQ(f->alpha(), 0);
  EXPECT_EQ(f->rotation(), 90);

  auto c = box(0, 0);
  bool called = false;
  const int id = motion().play(c, {.x = 100, .onComplete = [&] { called = true; }});
  until(rt.engine.nowMs() + 200);
  const double stopped = c->x();
  motion().cancel(id);
  motion().cancel(9999);
  until(rt.engine.nowMs() + 500);
  EXPECT_EQ(c->x(), stopped);
  EXPECT_FALSE(called);
  EXPECT_FALSE(motion().listening());
}

// A fade-out of 0 on a frame exactly at the end: alpha 0, never NaN.
TEST_F(Motion, ZeroFadeOutAtTheLastFrame) {
  ASSERT_EQ(rt.engine.nowMs(), 0);
  auto z = box(0, 0);
  bool done = false;
  motion().play(z, {.x = 10, .time = 100, .timeFadeout = 0, .onComplete = [&] { done = true; }});
  rt.engine.step(50);
  EXPECT_EQ(z->alpha(), 1);
  rt.engine.step(50);
  EXPECT_EQ(z->alpha(), 0);
  EXPECT_FALSE(done);
  rt.engine.step();
  EXPECT_TRUE(done);
  EXPECT_EQ(z->alpha(), 0);
}

TEST_F(Motion, WaveOfFiveEndsAt530AndBlocksASecond) {
  ASSERT_EQ(rt.engine.nowMs(), 0);
  auto group = std::make_shared<eng::Group>();
  parent->insert(group);
  for (int i = 0; i < 5; ++i) {
    auto r = std::make_shared<eng::Rect>(4, 4);
    r->setPosition(i * 10, 0);
    group->insert(r);
  }
  auto lone = std::make_shared<eng::Group>();
  lone->insert(std::make_shared<eng::Rect>(1, 1));
  const double start = rt.engine.nowMs();
  motion().wave(*group);
  EXPECT_EQ(motion().waveHops(), 5);
  EXPECT_EQ(motion().count(), 5u);
  motion().wave(*lone);  // ignored while the first runs
  EXPECT_EQ(motion().count(), 5u);
  double top = 0;
  while (rt.engine.nowMs() < start + 250) {
    rt.engine.step();
    top = std::min(top, group->child(1)->y());
  }
  EXPECT_NEAR(top, -30 * 0.75, 0.2);  // the highest point, at progress 0.5
  until(start + 515);
  EXPECT_EQ(motion().waveHops(), 1);
  until(start + 540);
  EXPECT_EQ(motion().waveHops(), 0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(group->child(i)->y(), 0);

  motion().wave(*std::make_shared<eng::Group>());  // no children: nothing runs and nothing is blocked
  EXPECT_EQ(motion().waveHops(), 0);
  motion().wave(*lone);
  EXPECT_EQ(motion().waveHops(), 1);
}

// Removing a waving group drops its motions without touching the children; the hops still count
// down, so the next wave may run.
TEST_F(Motion, RemovedWavingGroupStillCountsDown) {
  const std::size_t listeners = rt.engine.frameListenerCount();
  auto group = std::make_shared<eng::Group>();
  parent->insert(group);
  for (int i = 0; i < 3; ++i) group->insert(std::make_shared<eng::Rect>(4, 4));
  motion().wave(*group);
  EXPECT_EQ(rt.engine.frameListenerCount(), listeners + 1);
  rt.engine.step();
  group->removeSelf();
  group.reset();
  rt.engine.step();
  EXPECT_EQ(motion().waveHops(), 0);
  EXPECT_EQ(motion().count(), 0u);
  EXPECT_FALSE(motion().listening());
  EXPECT_EQ(rt.engine.frameListenerCount(), listeners);
}

TEST_F(Motion, StartedDuringAPassMovesNextFrame) {
  auto a = box(0, 0), b = box(0, 0);
  int next = -1;
  motion().play(a, {.x = 10, .time = 10, .onComplete = [&] {
                      next = motion().play(b, {.x = 100, .path = "line", .easing = eng::easing::linear});
                    }});
  const std::size_t listeners = rt.engine.frameListenerCount();
  rt.engine.step();  // a completes and starts b
  ASSERT_GE(next, 1);
  EXPECT_EQ(a->x(), 10);
  EXPECT_EQ(b->x(), 0);
  EXPECT_TRUE(motion().listening());
  EXPECT_EQ(rt.engine.frameListenerCount(), listeners);
  rt.engine.step();
  EXPECT_GT(b->x(), 0);
}

}  // namespace
