/*
 * Checks the engine's core without a display: frame listeners, the virtual and the wall clock, the
 * error hook, which engine is current, and the random generator. Time moves only when a test calls
 * step() or advance(), so frame counts can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/engine.hpp"

namespace {

TEST(EngineLoop, FrameListenersRunInOrderAndTolerateChangesDuringDispatch) {
  eng::Engine e;
  std::vector<int> calls;
  eng::ListenerId second = 0, late = 0;
  e.onFrame([&](const eng::FrameEvent&) {
    calls.push_back(1);
    // Zero means not added yet; without this check every frame would add one more listener. The
    // removal below also runs again in the second frame, where the id is already gone and nothing
    // happens.
    if (!late) late = e.onFrame([&](const eng::FrameEvent&) { calls.push_back(4); });
    e.removeFrame(second);
  });
  second = e.onFrame([&](const eng::FrameEvent&) { calls.push_back(2); });
  e.onFrame([&](const eng::FrameEvent&) { calls.push_back(3); });
  e.step();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));  // removed one skipped; added one waits a frame
  calls.clear();
  e.step();
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(e.frameListenerCount(), 3u);
}

TEST(EngineLoop, VirtualClockAdvancesBySixtyFramesASecond) {
  eng::Engine e;
  double seen = -1;
  e.onFrame([&](const eng::FrameEvent& ev) { seen = ev.timeMs; });
  e.advance(1000);
  EXPECT_EQ(e.frameCount(), 60u);
  EXPECT_NEAR(seen, 1000.0, 1e-6);
  EXPECT_NEAR(e.nowMs(), 1000.0, 1e-6);
}

TEST(EngineLoop, ExceptionInCallbackReachesHookAndLoopGoesOn) {
  eng::Engine e;
  std::vector<std::string> messages;
  e.onUnhandledError([&](const eng::ErrorInfo& info) {
    messages.push_back(info.message);
    EXPECT_FALSE(info.stackTrace.empty());
  });
  int after = 0;
  e.onFrame([&](const eng::FrameEvent& ev) {
    if (ev.frame == 1) throw std::runtime_error("boom");
  });
  // Registered after the throwing listener, so a count of 2 shows that the exception in frame 1
  // did not keep later listeners from running in that same frame.
  e.onFrame([&](const eng::FrameEvent&) { ++after; });
  e.step();
  e.step();
  EXPECT_EQ(messages, std::vector<std::string>{"boom"});
  EXPECT_EQ(after, 2);
}

// Replacing an engine makes the new one before the old one ends: the current one stays a live one.
TEST(EngineLoop, EnginesMayEndInAnyOrder) {
  const auto current = [] { return eng::hasEngine() ? &eng::engine() : nullptr; };
  // May be null; the test expects to leave behind whatever it found.
  eng::Engine* const before = current();
  auto a = std::make_unique<eng::Engine>();
  auto b = std::make_unique<eng::Engine>();
  a = std::make_unique<eng::Engine>();  // made before the first one ends
  EXPECT_EQ(current(), a.get());
  a.reset();
  // When the current engine ends, the newest one still alive takes over.
  EXPECT_EQ(current(), b.get());
  b.reset();
  EXPECT_EQ(current(), before);
}

// Ranges wider than half the 64-bit span: every draw stays inside and no arithmetic overflows.
TEST(EngineLoop, UniformIntCoversHugeRanges) {
  eng::Rng r(3);
  // The distance from lo to hi is 2^64 - 2, which does not fit a signed 64-bit integer, so
  // computing hi - lo directly would overflow.
  constexpr std::int64_t lo = INT64_MIN, hi = INT64_MAX - 1;
  bool below = false, above = false;
  for (int i = 0; i < 200; ++i) {
    const std::int64_t v = r.uniformInt(lo, hi);
    EXPECT_TRUE(v >= lo && v <= hi);
    (v < 0 ? below : above) = true;
  }
  EXPECT_TRUE(below && above);
}

TEST(EngineLoop, SameSeedGivesSameSequence) {
  eng::Rng a(42), b(42), c(43);
  std::vector<std::int64_t> va, vb, vc;
  for (int i = 0; i < 100; ++i) {
    va.push_back(a.uniformInt(1, 6));
    vb.push_back(b.uniformInt(1, 6));
    vc.push_back(c.uniformInt(1, 6));
  }
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  for (auto v : va) EXPECT_TRUE(v >= 1 && v <= 6);
  eng::Rng r(7);
  for (int i = 0; i < 1000; ++i) {
    const double u = r.uniform01();
    EXPECT_TRUE(u >= 0.0 && u < 1.0);
  }
}

TEST(EngineLoop, WallClockIsInjectableAndNormalisesLikeMktime) {
  eng::Engine e;
  e.wall().set(1000);
  e.wall().advance(-60);  // settable backwards
  EXPECT_DOUBLE_EQ(e.wall().now(), 940);
  // 32 January does not exist; the way through fromLocal() and back turns it into 1 February.
  eng::TimeFields f{.year = 2026, .month = 1, .day = 32, .hour = 12};
  const eng::TimeFields n = e.wall().toLocal(e.wall().fromLocal(f));
  EXPECT_EQ(n.month, 2);
  EXPECT_EQ(n.day, 1);
}

}  // namespace
