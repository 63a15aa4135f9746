// The task scheduler's cost: one frame step that resumes 1,000 waiting tasks, and each task's share
// of that step (its resume, its wait and the scheduler's bookkeeping for it; more than a switch).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/engine.hpp"
#include "lib/cowork.hpp"

namespace {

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

}  // namespace

BENCHMARK_MAIN();
