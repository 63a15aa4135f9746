// The task scheduler's cost: one frame step that resumes 1,000 waiting tasks, and each task's share
// of that step (its resume, its wait and the scheduler's bookkeeping for it; more than a switch),
// beside bare Boost.Context fibers doing only the switches.
#include <benchmark/benchmark.h>

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <chrono>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/cowork.hpp"

namespace {

namespace ctx = boost::context;

template <class Fn>
double nsOf(Fn&& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void startWaiting(int tasks, long& resumes) {
  for (int i = 0; i < tasks; ++i)
    morvane::SYNC([&resumes] {
      for (;;) {
        morvane::WAIT();
        ++resumes;
      }
    });
}

// Each iteration is one frame step; every task is resumed once and suspends again.
void BM_FrameStepResuming1000Tasks(benchmark::State& state) {
  constexpr int kTasks = 1000;
  eng::Engine engine;
  long resumes = 0;
  startWaiting(kTasks, resumes);
  engine.step();  // first runs: stacks made, every task now waits
  const long before = resumes;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) engine.step();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  const double pairs = static_cast<double>(resumes - before);
  if (pairs != static_cast<double>(state.iterations()) * kTasks) state.SkipWithError("a task was not resumed");
  state.counters["us_per_step"] = ns / 1000 / static_cast<double>(state.iterations());
  state.counters["ns_per_task_step"] = ns / pairs;
}
BENCHMARK(BM_FrameStepResuming1000Tasks)->Unit(benchmark::kMicrosecond);

// One task alone: the frame step's fixed cost plus one resume and one suspend.
void BM_FrameStepResumingOneTask(benchmark::State& state) {
  eng::Engine engine;
  long resumes = 0;
  startWaiting(1, resumes);
  engine.step();
  for (auto _ : state) engine.step();
  benchmark::DoNotOptimize(resumes);
}
BENCHMARK(BM_FrameStepResumingOneTask)->Unit(benchmark::kNanosecond);

// A bare program's switches: kTasks Boost.Context fibers on the same kind of stacks, each resumed in
// turn and switching straight back, so one round is 1,000 resume-and-suspend pairs.
class BareFibers {
 public:
  explicit BareFibers(int count) {
    fibers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      fibers_.emplace_back(std::allocator_arg, ctx::protected_fixedsize_stack(morvane::kTaskStackBytes),
                           [this](ctx::fiber&& caller) {
                             for (;;) {
                               ++resumes;
                               caller = std::move(caller).resume();
                             }
                             return std::move(caller);
                           });
    }
    round();  // first runs: every fiber now waits in its loop
  }
  ~BareFibers() {
    // Each fiber is unwound by Boost.Context when dropped while suspended.
    fibers_.clear();
  }
  void round() {
    for (auto& f : fibers_) f = std::move(f).resume();
  }
  long resumes = 0;

 private:
  std::vector<ctx::fiber> fibers_;
};

// One task's step among `tasks` waiting tasks (its resume, its wait and the scheduler's work for it)
// beside a bare fiber switch pair among as many bare fibers, the two timed in turn in the same run.
// The benchmark's time is the frame step of all tasks; ratio_to_bare is ours over the bare round.
void taskStepAmong(benchmark::State& state, int tasks) {
  eng::Engine engine;
  long resumes = 0;
  startWaiting(tasks, resumes);
  engine.step();
  BareFibers bare(tasks);
  const long before = resumes;
  const long bareBefore = bare.resumes;
  // The two alternate in blocks of kBlock steps and as many bare rounds, so that each runs with its
  // own memory warm as it would alone; each side reads the clock once a block, not once a round.
  constexpr int kBlock = 16;
  double oursNs = 0, bareNs = 0;
  long bareRounds = 0;
  int inBlock = 0;
  auto bareBlock = [&] {
    bareNs += nsOf([&] {
      for (int i = 0; i < inBlock; ++i) bare.round();
    });
    bareRounds += inBlock;
    inBlock = 0;
  };
  auto blockStart = std::chrono::steady_clock::now();
  auto oursSince = [&] {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - blockStart).count();
  };
  for (auto _ : state) {
    engine.step();
    if (++inBlock < kBlock) continue;
    const double ours = oursSince();
    oursNs += ours;
    state.SetIterationTime(ours / 1e9);  // the block's time on its last step, nothing on the others
    bareBlock();
    blockStart = std::chrono::steady_clock::now();
  }
  if (inBlock > 0) {  // the steps of an unfinished block count in the figures below
    oursNs += oursSince();
    bareBlock();
  }
  const double pairs = static_cast<double>(state.iterations()) * tasks;
  const double barePairs = static_cast<double>(bareRounds) * tasks;
  if (static_cast<double>(resumes - before) != pairs || static_cast<double>(bare.resumes - bareBefore) != pairs) {
    state.SkipWithError("a task or a bare fiber was not resumed");
    return;
  }
  state.counters["ns_per_task_step"] = oursNs / pairs;
  state.counters["bare_switch_ns"] = bareNs / barePairs;
  state.counters["ratio_to_bare"] = (oursNs / pairs) / (bareNs / barePairs);
}

// The step among 1,000 tasks.
void BM_TaskStep(benchmark::State& state) { taskStepAmong(state, 1000); }
BENCHMARK(BM_TaskStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same among fewer and more tasks: the frame step's fixed cost weighs on few tasks, the
// memory of each task's state on many.
void BM_TaskStepAmong(benchmark::State& state) { taskStepAmong(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_TaskStepAmong)->Arg(10)->Arg(100)->Arg(4000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
