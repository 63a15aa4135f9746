/*
 * Checks the job worker, which computes a job's amount from the wall clock and reports it on a
 * one-second tick. Two clocks are driven apart: `at()` sets the wall time the amounts come from,
 * while `rt.engine.advance()` runs the timer that ticks, so a new amount shows only after a tick
 * or a `wakeup()`. The fixture binds the worker to a Json store and records events through a
 * global listener. The tests then go through filling, clock rollback, creation rules, saving and
 * loading, and the removal of listeners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib/worker.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::JobOptions;
using morvane::Json;
using morvane::testing::Runtime;

constexpr double T = 1'700'000'000;

struct Jobs : ::testing::Test {
  Runtime rt;
  Json stored = Json::object();  // `jobs` of the player record
  morvane::Worker& jobs = morvane::worker();
  std::vector<std::string> events;

  Jobs() {
    rt.engine.wall().set(T);
    jobs.bindStore([this] { return &stored; });
    // An event is kept as "amount@seconds since T", so "3@0" means an amount of 3 reported at T
    // itself.
    jobs.addGlobalListener([this](const morvane::JobEvent& e) {
      events.push_back(morvane::numberToText(e.job->amount) + "@" + morvane::numberToText(e.time - T));
    });
  }
  // Counts from T, not from the current time, so `at(0)` after `at(20)` is a step back. No tick
  // runs here.
  void at(double seconds) { rt.engine.wall().set(T + seconds); }
};

TEST_F(Jobs, BankFillsWithTheWallClockAndTicksEverySecond) {
  // 30 / 1 = 30 steps of 120 s, so the bank is full after 3600 s. At 250 s two whole steps have
  // passed, and the countdown is for the whole job, not for the next step.
  auto bank = jobs.addJob({.id = "bank", .limit = 30, .unit = 1, .speed = 120});
  ASSERT_TRUE(bank);
  std::vector<std::string> named;
  jobs.addListener("bank", "running", [&](const morvane::JobEvent&) { named.push_back("running"); });
  jobs.addListener("bank", "finished", [&](const morvane::JobEvent&) { named.push_back("finished"); });
  EXPECT_EQ(events, std::vector<std::string>{"0@0"}) << "created and ticked at once";
  jobs.wakeup();
  rt.engine.advance(1000);  // the one-second tick runs on the engine timer
  at(250);
  rt.engine.advance(1000);
  EXPECT_EQ(bank->amount, 2);
  EXPECT_EQ(bank->countdown, 3600 - 250);
  // `wakeup()` ticks once by itself, and the two advances add one tick each.
  EXPECT_EQ(named, (std::vector<std::string>{"running", "running", "running"}));
  at(3600);
  named.clear();
  rt.engine.advance(1000);
  EXPECT_EQ(bank->amount, 30);
  EXPECT_EQ(bank->status, "finished");
  // The tick that reaches the limit reports "running" first and "finished" after it; later ticks
  // report "finished" alone.
  EXPECT_EQ(named, (std::vector<std::string>{"running", "finished"}));
  named.clear();
  rt.engine.advance(1000);
  EXPECT_EQ(named, std::vector<std::string>{"finished"});
  jobs.sleep();
  named.clear();
  rt.engine.advance(3000);
  EXPECT_TRUE(named.empty()) << "asleep: no ticks";
}

TEST_F(Jobs, TickIsNotDividedBySpeed) {
  morvane::APP().speed = 4;
  jobs.addJob({.id = "bank", .limit = 30, .speed = 120});
  jobs.wakeup();
  events.clear();
  rt.engine.advance(2000);
  // Two engine seconds give two ticks; a tick scaled by the speed factor of 4 would give eight.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(Jobs, ClockRollbackRestartsAndFarBackAlsoSlows) {
  struct Case {
    double back;
    double speed;
    bool cheat;
  };
  // 60 s before the start only restarts the job. 121 s before it also marks the job as a cheat and
  // makes a step 30 times longer, 120 s to 3600 s, so the total grows from 3600 s to 108000 s.
  for (const Case c : {Case{60, 120, false}, Case{121, 3600, true}}) {
    // Without the reset the second pass would add "bank" again and get a null job for the
    // duplicate id.
    jobs.reset();
    at(0);
    auto bank = jobs.addJob({.id = "bank", .limit = 30, .speed = 120});
    at(-c.back);
    // Waking ticks once at the current wall time and sleeping stops the timer, so the pair gives a
    // single update without advancing the engine.
    jobs.wakeup();
    jobs.sleep();
    EXPECT_EQ(bank->amount, 0) << c.back;
    EXPECT_EQ(bank->timeStart, T - c.back);
    EXPECT_EQ(bank->speed, c.speed);
    EXPECT_EQ(bank->isCheat, c.cheat);
    EXPECT_EQ(bank->timeTotal, 30 * c.speed);
    EXPECT_EQ(stored["bank"][7], c.speed) << "the restart is saved";
  }
  jobs.reset();
  at(0);
  auto bank = jobs.addJob({.id = "bank", .limit = 30, .speed = 120});
  at(1000);
  jobs.wakeup();
  jobs.sleep();
  at(500);  // back, but not before the start: only a lower amount
  jobs.wakeup();
  jobs.sleep();
  // 500 / 120 gives 4 whole steps, down from the 8 reached at 1000 s; the start time is still in
  // the past, so nothing restarts.
  EXPECT_EQ(bank->amount, 4);
  EXPECT_FALSE(bank->isCheat);
}

TEST_F(Jobs, CreationRules) {
  EXPECT_EQ(jobs.addJob({}), nullptr);
  auto full = jobs.addJob({.id = "freePrize", .limit = 3, .speed = 28800, .amountStart = 5});
  EXPECT_EQ(full->amount, 3) << "lowered to the limit";
  EXPECT_EQ(jobs.addJob({.id = "freePrize"}), nullptr);
  EXPECT_EQ(rt.log, (std::vector<std::string>{"!!ERROR: missing job id", "!!ERROR: Duplicate job id"}));
  events.clear();
  jobs.wakeup();
  EXPECT_EQ(events, std::vector<std::string>{"3@0"});
  EXPECT_EQ(full->status, "running") << "a job created full only reports finished";

  // `preRun` counts as time already served: 120 - 50 leaves 70 s to the first step, hence the
  // checks at 69 and 70.
  auto pre = jobs.addJob({.id = "pre", .limit = 3, .speed = 120, .preRun = 50});
  at(69);
  rt.engine.advance(1000);
  EXPECT_EQ(pre->amount, 0);
  at(70);
  rt.engine.advance(1000);
  EXPECT_EQ(pre->amount, 1);

  auto odd = jobs.addJob({.id = "odd", .limit = 5, .unit = 2, .speed = 10});  // 2.5 steps round to 3
  EXPECT_EQ(odd->timeTotal, 30);
  at(100);
  rt.engine.advance(1000);
  // The job was added at 70, so 30 s have passed: 3 steps of 2 make 6, which is above the limit of
  // 5.
  EXPECT_EQ(odd->amount, 5) << "cut to the limit";
  auto shy = jobs.addJob({.id = "shy", .limit = 4.4, .unit = 2, .speed = 10});  // 2.2 steps round to 2
  at(200);
  rt.engine.advance(1000);
  // 2 steps of 2 make 4, and the 20 s are long over, but 4 is below 4.4, so the job does not
  // finish.
  EXPECT_EQ(shy->amount, 4);
  EXPECT_EQ(shy->countdown, 0);
  EXPECT_EQ(shy->status, "running") << "one step short of the limit";
}

// A step that adds nothing or takes no time would stall the job or divide by zero: both become 1,
// when the job is created and when a saved job is read back.
TEST_F(Jobs, FoundationAStepOfNoSizeOrNoLengthBecomesOne) {
  int n = 0;
  for (double bad : {0.0, -2.0, std::nan("")}) {
    // The jobs of earlier passes stay in the worker, so each pass needs its own ids.
    const std::string id = std::to_string(n++);
    at(0);
    auto byUnit = jobs.addJob({.id = "unit" + id, .limit = 3, .unit = bad, .speed = 10});
    auto bySpeed = jobs.addJob({.id = "speed" + id, .limit = 3, .unit = 1, .speed = bad});
    EXPECT_EQ(byUnit->unit, 1) << bad;
    EXPECT_EQ(byUnit->timeTotal, 30) << bad;
    EXPECT_EQ(bySpeed->speed, 1) << bad;
    EXPECT_EQ(bySpeed->timeTotal, 3) << bad;
    at(20);
    jobs.wakeup();
    jobs.sleep();
    // After 20 s, steps of 10 s give 2, while steps of 1 s would give 20 and stop at the limit of
    // 3.
    EXPECT_EQ(byUnit->amount, 2) << bad;
    EXPECT_EQ(bySpeed->amount, 3) << bad;
  }
  Json saved = {{"bank", {"bank", "running", 0, 0, 30, 30, 0, 0, false, T, T + 30, 30, 0, 0}},
                {"fast", {"fast", "running", -1, 0, 30, 30, 0, -5, false, T, T + 30, 30, 0, 0}}};
  jobs.bindStore([&] { return &saved; });
  jobs.load();
  at(5);
  jobs.wakeup();
  jobs.sleep();
  for (const char* id : {"bank", "fast"}) {
    auto job = jobs.getJob(id);
    ASSERT_TRUE(job) << id;
    EXPECT_EQ(job->unit, 1) << id;
    EXPECT_EQ(job->speed, 1) << id;
    EXPECT_EQ(job->amount, 5) << id;
  }
}

TEST_F(Jobs, SavedFormRoundTripsAndLoadCatchesUp) {
  auto bank = jobs.addJob({.id = "bank", .limit = 30, .speed = 120});
  jobs.suspendJob("bank");
  at(600);
  jobs.resumeJob("bank");
  ASSERT_EQ(stored["bank"].size(), 14u);
  EXPECT_EQ(stored["bank"][0], "bank");
  EXPECT_EQ(stored["bank"][12], 600) << "timeWait";
  // A copy by value, so later writes to `stored` cannot change what the second start reads.
  const Json saved = stored;

  {
    Runtime other;  // the next start of the app, a day later
    other.engine.wall().set(T + 86400);
    Json file = saved;
    auto& w = morvane::worker();
    w.bindStore([&] { return &file; });
    w.load();
    auto loaded = w.getJob("bank");
    ASSERT_TRUE(loaded);
    // Loading alone leaves the job as it was saved; the amount catches up only at `wakeup()`. Even
    // without the 600 s of waiting, a day is far more than the 3600 s needed.
    EXPECT_EQ(loaded->toList(), saved["bank"]);
    w.wakeup();
    EXPECT_EQ(loaded->amount, 30);
    EXPECT_EQ(loaded->status, "finished");
    w.save();
    EXPECT_EQ(file["bank"][1], "finished");
  }
  Json damaged = {{"bank", {"bank", 7, "x", nullptr}}, {"junk", "not a list"}};
  jobs.bindStore([&] { return &damaged; });
  jobs.load();
  EXPECT_EQ(jobs.getJob("bank")->status, "running") << "a wrong value keeps the job's own";
  EXPECT_EQ(jobs.getJob("junk"), nullptr);
  EXPECT_NO_THROW(jobs.wakeup());
}

TEST_F(Jobs, ListenersAreRemovedPerJob) {
  jobs.addJob({.id = "bank", .limit = 30, .speed = 120});
  jobs.addJob({.id = "freePrize", .limit = 3, .speed = 28800});
  int bank = 0, prize = 0;
  jobs.addListener("bank", "running", [&](const morvane::JobEvent&) { ++bank; });
  jobs.addListener("bank", "finished", [&](const morvane::JobEvent&) { ++bank; });
  jobs.addListener("freePrize", "running", [&](const morvane::JobEvent&) { ++prize; });
  // Without an event name both of the job's listeners go; with one, as for "freePrize" below, only
  // that event is named.
  jobs.removeListener("bank");
  jobs.wakeup();
  EXPECT_EQ(bank, 0);
  EXPECT_EQ(prize, 1);
  jobs.removeListener("freePrize", "running");
  EXPECT_EQ(rt.log, (std::vector<std::string>{"[worker] removeListener:bank", "[worker] wakeup",
                                              "[worker] removeListener:freePrize.running"}));
  jobs.removeJob("bank");
  EXPECT_FALSE(stored.contains("bank"));
}

}  // namespace
