#include <gtest/gtest.h>

#include "engine/display/shapes.hpp"
#include "lib/timing.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using namespace morvane;

struct TimingTest : ::testing::Test {
  morvane::testing::Runtime rt{true, 2};  // speed 2
  std::vector<double> at;        // frame clock of each call
  timer::Listener record = [this](const eng::TimerEvent&) { at.push_back(rt.engine.nowMs()); };

  void advanceTo(double ms) {
    while (rt.engine.nowMs() + 1e-9 < ms) rt.engine.step();
  }
};

TEST_F(TimingTest, SpeedTwoHalvesDelayAndLoop) {
  timer::delay(1000, record);
  advanceTo(480);
  EXPECT_TRUE(at.empty());
  advanceTo(520);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_NEAR(at[0], 500, 17);

  at.clear();
  const double start = rt.engine.nowMs();
  eng::TimerHandle t = timer::loop(1000, record);
  ASSERT_EQ(at.size(), 1u);  // at once
  advanceTo(start + 1510);
  ASSERT_EQ(at.size(), 4u);  // then every 500 ms, without end
  EXPECT_NEAR(at[3] - at[2], 500, 17);
  timer::cancel(t);
  timer::cancel(nullptr);
  advanceTo(start + 3000);
  EXPECT_EQ(at.size(), 4u);
}

TEST_F(TimingTest, LoopWithACountCallsOnceMoreAtOnce) {
  APP().speed = 1;
  int calls = 0;
  timer::loop(100, [&](const eng::TimerEvent&) { ++calls; }, 3);
  EXPECT_EQ(calls, 1);
  advanceTo(1000);
  EXPECT_EQ(calls, 4);

  int fired = 0;
  timer::delay(50, [&](const eng::TimerEvent&) { ++fired; }, 2);
  advanceTo(1200);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimingTest, ARecordPlayedTwiceIsScaledTwice) {
  auto r = std::make_shared<eng::Rect>(10, 10);
  TransitionParams p{.x = 100, .time = 400, .delay = 40};
  transition::play(r, p);
  EXPECT_EQ(p.time, 200);
  transition::play(r, p);
  EXPECT_EQ(p.time, 100);
  EXPECT_EQ(p.delay, 10);
  advanceTo(300);
  EXPECT_EQ(r->x(), 100);
  EXPECT_EQ(transition::play(nullptr, TransitionParams{.x = 1}), nullptr);
}

TEST_F(TimingTest, AChainRunsItsStepsInTurnAndEndsOnce) {
  auto r = std::make_shared<eng::Rect>(10, 10);
  int ends = 0;
  std::vector<std::string> lost;
  TransitionChain chain{
      .steps = {{.x = 100, .time = 400, .onComplete = [&] { lost.push_back("first"); }},
                {.y = 50, .time = 400},
                {.alpha = 0, .time = 400, .onComplete = [&] { lost.push_back("last"); }}},
      .onComplete = [&] { ++ends; }};
  eng::TweenHandle first = transition::play(r, std::move(chain));
  ASSERT_TRUE(first);
  advanceTo(210);  // each step takes 200 ms at speed 2
  EXPECT_EQ(r->x(), 100);
  EXPECT_EQ(r->y(), 0);
  advanceTo(300);
  EXPECT_GT(r->y(), 0);
  transition::cancel(first);  // the first step is over: the chain goes on
  advanceTo(390);
  EXPECT_LT(r->y(), 50);
  EXPECT_EQ(r->alpha(), 1);
  advanceTo(500);
  EXPECT_EQ(r->y(), 50);
  EXPECT_LT(r->alpha(), 1);
  EXPECT_EQ(ends, 0);
  advanceTo(640);
  EXPECT_EQ(r->alpha(), 0);
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(lost.empty());  // the steps' own completions gave way
  advanceTo(2000);
  EXPECT_EQ(ends, 1);
}

TEST_F(TimingTest, FromTransitionsAndTheDataForm) {
  auto r = std::make_shared<eng::Rect>(10, 10);
  r->setX(30);
  transition::playFrom(r, transitionParamsFromJson(Json::parse(R"({"x": "-30", "time": 200})")));
  rt.engine.step();
  EXPECT_LT(r->x(), 0);
  advanceTo(150);
  EXPECT_EQ(r->x(), 30);

  TransitionChain chain = transitionChainFromJson(Json::parse(R"([{"y": 10, "time": 100}, {"y": 20, "time": 100,
                                                                   "transition": "outQuad"}])"));
  ASSERT_EQ(chain.steps.size(), 2u);
  EXPECT_EQ(chain.steps[1].easing, &eng::easing::outQuad);
  transition::play(r, std::move(chain));
  advanceTo(300);
  EXPECT_EQ(r->y(), 20);
}

}  // namespace
