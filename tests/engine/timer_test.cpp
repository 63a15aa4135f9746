/*
 * Drives timers with step() and advance(), so each firing can be pinned to an exact frame. after()
 * takes a delay, a callback and a repeat count: one firing by default, 0 for no end. Timers belong
 * to an engine, so each test has its own Engine in place before it calls after(). Besides order
 * and counts, the tests cover cancelling, callbacks that throw and objects removed before their
 * timer is due.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/group.hpp"

namespace {

using namespace eng;

TEST(Timers, FireInOrderOfDueTimeWithTheirCounts) {
  Engine e;
  std::vector<std::string> log;
  auto note = [&](const char* name) {
    return [&log, name](const TimerEvent& ev) { log.push_back(name + std::to_string(ev.count)); };
  };
  after(100, note("b"));
  after(50, note("a"));
  after(100, note("c"));  // same due time as "b": creation order
  // Due at 40, 80 and 120, so its firings fall between the others: r at 40, a at 50, r at 80, b
  // and c at 100, r at 120.
  after(40, note("r"), 3);
  e.advance(200);
  EXPECT_EQ(log, (std::vector<std::string>{"r1", "a1", "r2", "b1", "c1", "r3"}));
  EXPECT_EQ(timers().activeCount(), 0u);
}

TEST(Timers, FireOnTheFirstFrameAtOrAfterTheirDueTime) {
  Engine e;
  std::vector<std::uint64_t> frames;
  after(0, [&](const TimerEvent&) { frames.push_back(e.frameCount()); });
  after(20, [&](const TimerEvent&) { frames.push_back(e.frameCount()); });
  // A due time that falls exactly on a frame fires on that frame, here the third. The 20 ms timer
  // misses frame 1 and goes on frame 2, and a delay of 0 still waits for the first frame.
  after(kFrameMs * 3, [&](const TimerEvent&) { frames.push_back(e.frameCount()); });
  e.advance(100);
  EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(Timers, ForeverTimerRunsUntilCancelledFromInsideItsCallback) {
  Engine e;
  int calls = 0;
  TimerHandle self;
  // Captures self by reference because the handle is assigned only after the lambda is made; a
  // copy would hold an empty handle.
  self = after(10, [&](const TimerEvent& ev) {
    ++calls;
    EXPECT_EQ(ev.timer, self);
    if (ev.count == 5) {
      EXPECT_TRUE(cancelTimer(ev.timer));
    }
  }, 0);
  e.advance(1000);
  EXPECT_EQ(calls, 5);
  EXPECT_FALSE(self->isActive());
  EXPECT_FALSE(cancelTimer(self));     // already cancelled
  EXPECT_FALSE(cancelTimer(nullptr));  // nothing does nothing

  auto once = after(10, [](const TimerEvent&) {});
  e.advance(50);
  EXPECT_FALSE(once->isActive());
  EXPECT_FALSE(cancelTimer(once));  // already ended
  // The handle stays readable after the timer has ended and keeps its final count.
  EXPECT_EQ(once->count(), 1);
}

TEST(Timers, CancelBeforeDueAndTimersMadeInsideCallbacksWaitAFrame) {
  Engine e;
  int cancelledCalls = 0, innerFrame = 0;
  auto t = after(50, [&](const TimerEvent&) { ++cancelledCalls; });
  after(10, [&](const TimerEvent&) {
    // Runs on frame 1, well before t is due at 50 ms, so t never fires.
    cancelTimer(t);
    after(0, [&](const TimerEvent&) { innerFrame = static_cast<int>(e.frameCount()); });
  });
  e.advance(200);
  EXPECT_EQ(cancelledCalls, 0);
  EXPECT_EQ(innerFrame, 2);  // made on frame 1, fired on frame 2
}

TEST(Timers, AnExceptionReachesTheHookAndTheTimerAndTheLoopGoOn) {
  Engine e;
  std::vector<std::string> errors;
  e.onUnhandledError([&](const ErrorInfo& info) { errors.push_back(info.message); });
  int calls = 0, frames = 0;
  after(10, [&](const TimerEvent& ev) {
    ++calls;
    // Only the first firing throws. The timer still reaches its three calls, and the hook gets one
    // error.
    if (ev.count == 1) throw std::runtime_error("timer boom");
  }, 3);
  e.onFrame([&](const FrameEvent&) { ++frames; });
  e.advance(100);
  EXPECT_EQ(errors, std::vector<std::string>{"timer boom"});
  EXPECT_EQ(calls, 3);
  // 100 ms make six frames, so the frame with the error still reached its frame listener.
  EXPECT_EQ(frames, 6);
}

// A cancelled task's unwind passes through the step; the timers made after it keep their timing.
TEST(Timers, AnUnwindThroughAStepLeavesTheTimersInOrder) {
  Engine e;
  // Unlike the runtime_error above, which ends at the error hook, an exception derived from
  // ForcedUnwind leaves step() and reaches its caller.
  struct Unwind : ForcedUnwind {};
  int repeats = 0;
  after(0, [](const TimerEvent&) { throw Unwind{}; });
  after(0, [&](const TimerEvent&) { ++repeats; }, 0);
  EXPECT_THROW(e.step(), Unwind);
  int fired = 0;
  after(0, [&](const TimerEvent&) { ++fired; });
  e.step();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(repeats, 1);  // it was still due when the unwind passed: this is its first firing
  e.step();
  EXPECT_EQ(repeats, 2);
}

TEST(Timers, DeferredCallbackOnARemovedObjectDoesNothing) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 10);
  stage().insert(r);
  // The test keeps r alive itself, so lock() succeeds here and it is isRemoved() that stops the
  // callback. The weak pointer covers the other case, an object already destroyed.
  std::weak_ptr<Rect> weak = r;
  after(100, [weak](const TimerEvent&) {
    auto obj = weak.lock();
    if (!obj || obj->isRemoved()) return;
    obj->setX(99);
  });
  r->removeSelf();
  e.advance(200);
  EXPECT_EQ(r->x(), 0);
}

TEST(Timers, EachEngineStartsWithNoTimers) {
  int calls = 0;
  {
    Engine first;
    // Still pending when its engine is destroyed at the end of the block, and must not carry over
    // to the second one.
    after(10, [&](const TimerEvent&) { ++calls; });
  }
  Engine second;
  EXPECT_EQ(timers().activeCount(), 0u);
  second.advance(100);
  EXPECT_EQ(calls, 0);
}

}  // namespace
