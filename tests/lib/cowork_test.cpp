#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/cowork.hpp"
#include "tests/harness/runtime.hpp"

// Outside the anonymous namespace, so that the binary names them in traces.
[[gnu::noinline]] void foundationParseQuizReply() { throw std::runtime_error("bad quiz reply"); }
[[gnu::noinline]] void foundationThrowAnything() { throw 42; }

namespace {

using morvane::CANCEL;
using morvane::Json;
using morvane::SYNC;
using morvane::TaskRef;
using morvane::WAIT;
using morvane::testing::Runtime;

// Frame steps until `done` holds, at most `limit`; the number taken.
template <class Done>
int stepsUntil(eng::Engine& e, Done done, int limit = 1000) {
  int n = 0;
  while (!done() && n < limit) e.step(), ++n;
  return n;
}

TEST(Cowork, TaskFirstRunsAtTheNextFrameWithThatFramesTime) {
  Runtime rt;
  double seen = -1;
  SYNC([&](double t) { seen = t; });
  EXPECT_EQ(seen, -1);
  rt.engine.step();
  EXPECT_DOUBLE_EQ(seen, rt.engine.nowMs());
  const int before = morvane::info().total;
  EXPECT_EQ(SYNC(std::function<void(double)>{}), nullptr);
  EXPECT_EQ(morvane::info().total, before) << "an empty function makes no task";
}

TEST(Cowork, WaitFormsSuspendAsLongAsTheyShould) {
  Runtime rt;
  std::vector<std::string> order;
  Json service = {{"isWaiting", true}};
  Json idle = {{"isWaiting", 1}};  // only exactly true keeps a task waiting
  struct Http {
    bool isWaiting = false;  // a service with no call pending: no wait
  } service_;
  bool busy = true;
  int polls = 0;
  SYNC([&] {
    WAIT(0);
    order.push_back("zero:" + std::to_string(rt.engine.frameCount()));
    WAIT(idle);
    WAIT(Json{{"other", true}});
    order.push_back("records at once:" + std::to_string(rt.engine.frameCount()));
    WAIT(service);
    order.push_back("record:" + std::to_string(rt.engine.frameCount()));
    WAIT(service_);
    order.push_back("service:" + std::to_string(rt.engine.frameCount()));
    WAIT(&busy);
    order.push_back("flag:" + std::to_string(rt.engine.frameCount()));
    WAIT([&] { return ++polls < 3; });
    order.push_back("function:" + std::to_string(rt.engine.frameCount()));
    WAIT(Json("text"));
    order.push_back("text:" + std::to_string(rt.engine.frameCount()));
  });
  rt.engine.step();  // frame 1: first run, WAIT(0)
  rt.engine.step();  // frame 2: resumes, record waits
  EXPECT_EQ(order, (std::vector<std::string>{"zero:2", "records at once:2"}));
  rt.engine.step();
  service["isWaiting"] = false;
  rt.engine.step();  // frame 4
  busy = false;
  rt.engine.step();  // frame 5: flag over, function asked once at once and then each frame
  rt.engine.step();
  rt.engine.step();  // frame 7: third poll false
  rt.engine.step();
  EXPECT_EQ(order, (std::vector<std::string>{"zero:2", "records at once:2", "record:4", "service:4", "flag:5",
                                             "function:7", "text:8"}));
  EXPECT_EQ(polls, 3);
}

TEST(Cowork, MillisecondWaitsAreScaledBySpeed) {
  for (double speed : {1.0, 2.0}) {
    Runtime rt(true, speed);
    double started = 0, ended = 0;
    SYNC([&](double t) {
      started = t;
      WAIT(1000);
      ended = rt.engine.nowMs();
    });
    stepsUntil(rt.engine, [&] { return ended > 0; });
    const double expected = 1000 / speed;
    EXPECT_GE(ended - started, expected) << speed;
    EXPECT_LT(ended - started, expected + 2 * eng::kFrameMs) << speed;
  }
}

TEST(Cowork, NegativeAndNotANumberWaitsLastOneFrame) {
  Runtime rt;
  int resumed = 0;
  for (double ms : {-5.0, std::nan("")})
    SYNC([&, ms] {
      WAIT(ms);
      ++resumed;
    });
  rt.engine.step();  // the tasks start and wait
  rt.engine.step();
  rt.engine.step();
  EXPECT_EQ(resumed, 2);
}

TEST(Cowork, ThousandTasksHaveAllRunAfterTheNextFrame) {
  Runtime rt;
  int counter = 0;
  for (int i = 0; i < 1000; ++i) SYNC([&] { counter += 10; });
  rt.engine.step();
  EXPECT_EQ(counter, 10000);
}

TEST(Cowork, AWaitingTaskResumesSoundlyAfterTheTableGrewUnderIt) {
  Runtime rt;
  int waiterRuns = 0, started = 0;
  SYNC([&] {
    for (;;) ++waiterRuns, WAIT();
  });
  SYNC([&] {
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 300; ++i) SYNC([&] { ++started; });  // the table moves while the waiter waits
      WAIT();
    }
  });
  for (int i = 0; i < 5; ++i) rt.engine.step();
  EXPECT_EQ(waiterRuns, 5);
  EXPECT_EQ(started, 900);
  EXPECT_EQ(morvane::info().total, 1) << "only the waiter is left";
}

TEST(Cowork, CancelBeforeTheFirstRunAndDuringAWait) {
  Runtime rt;
  bool ran = false, after = false;
  CANCEL(SYNC([&] { ran = true; }));
  TaskRef waiting = SYNC([&] {
    WAIT(10);
    after = true;
  });
  rt.engine.step(5);  // started, waiting for 10 ms
  CANCEL(waiting);    // from outside any task: only marks
  EXPECT_TRUE(waiting->cancel);
  rt.engine.advance(100);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(after);
  EXPECT_EQ(morvane::info().total, 0);
}

TEST(Cowork, SelfCancelDeepInsideCallsUnwindsTheStack) {
  Runtime rt;
  std::vector<std::string> trace;
  struct Guard {
    std::vector<std::string>& trace;
    ~Guard() { trace.push_back("guard released"); }
  };
  TaskRef self;
  std::function<void(int)> nested = [&](int depth) {
    Guard g{trace};
    if (depth == 0) {
      CANCEL(self);
      trace.push_back("after cancel");
      return;
    }
    nested(depth - 1);
    trace.push_back("after nested call");
  };
  self = SYNC([&] {
    try {
      nested(3);
    } catch (...) {
      morvane::rethrowIfUnwind();  // the unwind passes catch-all blocks
    }
    trace.push_back("after everything");
  });
  stepsUntil(rt.engine, [] { return morvane::info().total == 0; });
  EXPECT_EQ(trace, std::vector<std::string>(4, "guard released"));
}

TEST(Cowork, ACancelInsideAnEngineGuardedCallbackStillUnwindsTheTask) {
  Runtime rt;
  bool resumedAfterCancel = false;
  TaskRef self;
  self = SYNC([&] {
    // A listener dispatched from inside the task runs under the engine's guard.
    rt.engine.guard([&] { CANCEL(self); }, "listener");
    resumedAfterCancel = true;
  });
  stepsUntil(rt.engine, [] { return morvane::info().total == 0; });
  EXPECT_FALSE(resumedAfterCancel);
  EXPECT_EQ(rt.engine.unhandledErrorCount(), 0u);
}

TEST(Cowork, ACancelMarkSetStraightOnTheRecordStopsItsTaskByTheNextStep) {
  Runtime rt;
  int earlyRuns = 0, lateRuns = 0, markerRuns = 0;
  TaskRef early, late;
  auto counting = [](int& runs) {
    return [&runs] {
      for (;;) ++runs, WAIT();
    };
  };
  early = SYNC(counting(earlyRuns));
  TaskRef marker = SYNC([&] {
    WAIT();
    early->cancel = true;  // resumed already in this step: stopped in the next
    late->cancel = true;   // not yet resumed in this step: not resumed again
    for (;;) ++markerRuns, WAIT();
  });
  late = SYNC(counting(lateRuns));
  rt.engine.step();  // all start
  rt.engine.step();  // early runs, then the marker sets both marks
  EXPECT_EQ(lateRuns, 1);
  rt.engine.step();
  EXPECT_EQ(earlyRuns, 2);
  EXPECT_EQ(morvane::info().tags.size(), 1u);
  const int runs = markerRuns;
  marker->cancel = true;  // from outside any task
  rt.engine.step();
  EXPECT_EQ(markerRuns, runs);
  EXPECT_EQ(morvane::info().total, 0);
}

TEST(Cowork, CancellingParentAndChildStopsBoth) {
  Runtime rt;
  int parentSteps = 0, childSteps = 0;
  TaskRef child;
  TaskRef parent = SYNC([&] {
    child = SYNC([&] {
      for (;;) ++childSteps, WAIT();
    });
    for (;;) ++parentSteps, WAIT();
  });
  bool cancellerGoesOn = false;
  rt.engine.step();
  rt.engine.step();
  SYNC([&] {
    CANCEL(parent);
    CANCEL(child);
    cancellerGoesOn = true;
  });
  rt.engine.advance(200);
  EXPECT_TRUE(cancellerGoesOn);
  const int p = parentSteps, c = childSteps;
  rt.engine.advance(200);
  EXPECT_EQ(parentSteps, p);
  EXPECT_EQ(childSteps, c);
  EXPECT_EQ(morvane::info().total, 0);
}

TEST(Cowork, CancelWithoutARecordOnlyWaitsAFrame) {
  Runtime rt;
  std::uint64_t before = 0, after = 0;
  SYNC([&] {
    before = rt.engine.frameCount();
    CANCEL(nullptr);
    after = rt.engine.frameCount();
  });
  rt.engine.advance(100);
  EXPECT_EQ(after, before + 1);
}

TEST(Cowork, AnErrorInOneTaskIsReportedWithItsTagWhileOthersGoOn) {
  Runtime rt;
  std::vector<eng::ErrorInfo> errors;
  rt.engine.onUnhandledError([&](const eng::ErrorInfo& e) { errors.push_back(e); });
  int ticks = 0;
  SYNC([&] {
    for (;;) ++ticks, WAIT();
  }, "ticker");
  SYNC([&] {
    WAIT();
    throw std::runtime_error("quiz fetch failed");
  }, "fetcher");
  rt.engine.advance(100);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "quiz fetch failed");
  EXPECT_NE(errors[0].stackTrace.find("fetcher"), std::string::npos);
  EXPECT_GE(ticks, 6);
  EXPECT_EQ(morvane::info().tags, std::vector<std::string>{"ticker"}) << "the failed task is dropped";
  EXPECT_THROW(WAIT(), morvane::ProgrammingError) << "WAIT outside a task";
}

TEST(Cowork, FoundationErrorTracesNameTheThrowingFunction) {
  Runtime rt;
  std::vector<eng::ErrorInfo> errors;
  rt.engine.onUnhandledError([&](const eng::ErrorInfo& e) { errors.push_back(e); });
  struct Cleanup {  // throws and catches while the error unwinds: a later throw hides no origin
    ~Cleanup() {
      try {
        throw std::logic_error("handled in cleanup");
      } catch (const std::logic_error&) {
      }
    }
  };
  SYNC([] {
    WAIT();
    Cleanup cleanup;
    foundationParseQuizReply();
  }, "quiz");
  SYNC([] { foundationThrowAnything(); }, "other");
  rt.engine.advance(100);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].message, "bad quiz reply");
  EXPECT_NE(errors[1].stackTrace.find("foundationParseQuizReply"), std::string::npos) << errors[1].stackTrace;
  EXPECT_EQ(errors[0].message, "unknown exception");
  EXPECT_NE(errors[0].stackTrace.find("foundationThrowAnything"), std::string::npos) << errors[0].stackTrace;
}

TEST(Cowork, FrameListenerExistsOnlyWhileThereAreTasks) {
  Runtime rt;
  const auto idle = rt.engine.frameListenerCount();
  SYNC([] {});
  EXPECT_EQ(rt.engine.frameListenerCount(), idle + 1);
  SYNC([] {});
  EXPECT_EQ(rt.engine.frameListenerCount(), idle + 1) << "one listener for all tasks";
  rt.engine.step();  // both run and end
  EXPECT_EQ(morvane::info().total, 2) << "an ended task counts until the next step drops it";
  rt.engine.step();  // dropped
  EXPECT_EQ(morvane::info().total, 0);
  EXPECT_EQ(rt.engine.frameListenerCount(), idle + 1);
  rt.engine.step();  // finds no task
  EXPECT_EQ(rt.engine.frameListenerCount(), idle);
  SYNC([] {});
  EXPECT_EQ(rt.engine.frameListenerCount(), idle + 1);
}

TEST(Cowork, IdsWrapAfter100001WithoutLosingALiveTask) {
  Runtime rt;
  auto startCancelled = [](int n) {
    for (int i = 0; i < n; ++i) CANCEL(SYNC([] {}));
  };
  startCancelled(100001);
  EXPECT_EQ(morvane::info().counter, 100001);
  rt.engine.step();
  EXPECT_EQ(morvane::taskId(SYNC([] {})), 1) << "the 100,002nd task";
  rt.engine.step();
  rt.engine.step();

  // Around again, with the task under id 1 still waiting.
  bool hold = true, held = false;
  startCancelled(100001 - 1);  // ids 2 .. 100001
  rt.engine.step();
  TaskRef keeper;
  EXPECT_EQ(morvane::info().counter, 100001);
  keeper = SYNC([&] {
    WAIT(&hold);
    held = true;
  });
  EXPECT_EQ(morvane::taskId(keeper), 1);
  rt.engine.step();
  startCancelled(100000);  // ids 2 .. 100001 again
  rt.engine.step();
  TaskRef wrapped = SYNC([] {});
  EXPECT_EQ(morvane::taskId(wrapped), 2) << "id 1 is held by a live task";
  hold = false;
  rt.engine.advance(50);
  EXPECT_TRUE(held);
}

TEST(Cowork, TheEngineGoingUnwindsSuspendedTasks) {
  bool released = false;
  {
    Runtime rt;
    // Clean-up code of a task may itself cancel, wait or start tasks while the engine goes.
    struct Guard {
      bool& flag;
      ~Guard() {
        CANCEL(nullptr);
        WAIT(10);
        flag = SYNC([] {}) == nullptr;
      }
    };
    SYNC([&] {
      Guard g{released};
      for (;;) WAIT();
    });
    rt.engine.step();
    EXPECT_FALSE(released);
  }
  EXPECT_TRUE(released);
}

TEST(Cowork, ATaskThatStepsTheEngineItselfLeavesTheTableSound) {
  Runtime rt;
  int others = 0;
  bool stepped = false;
  SYNC([&] {
    WAIT();
    rt.engine.step();  // the later tasks, already ended, are dropped inside this nested step
    stepped = true;
  });
  for (int i = 0; i < 3; ++i) SYNC([&] { ++others; });  // end in their first run
  rt.engine.advance(100);
  EXPECT_TRUE(stepped);
  EXPECT_EQ(others, 3);
  EXPECT_EQ(morvane::info().total, 0);
}

TEST(Cowork, InfoListsTagsAndTheLastId) {
  Runtime rt;
  SYNC([] { WAIT(); }, "gotoScene");
  SYNC([] { WAIT(); });
  const auto i = morvane::info();
  EXPECT_EQ(i.total, 2);
  EXPECT_EQ(i.counter, 2);
  EXPECT_EQ(i.tags, (std::vector<std::string>{"gotoScene", "?"}));
}

}  // namespace
