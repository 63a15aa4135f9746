// The developer tools' runs on the shipped data: the release checklist's whole run (every check in
// order, the lines collected: no dialog, no renderer) and the economy simulator playing a fresh
// record to the campaign's last quest with its three automatic toggles on.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/screen_runtime.hpp"
#include "bench/user_world.hpp"
#include "engine/io/files.hpp"
#include "src/data/rule.hpp"
#include "src/data/stage.hpp"
#include "src/dialog/releaseCheck.hpp"
#include "src/simulator.hpp"

namespace {

using namespace morvane;

struct DevToolsWorld : bench::UserWorld {
  DevToolsWorld() {
    eng::io::setRoots({.documents = base, .temporary = base});  // the generated resources stay
    bench::loadScreenRuntime();
    data::loadRule();
  }
  // The rule level of the campaign's last quest.
  int lastQuestLevel() {
    int rlv = 0;
    for (const auto& s : data::stages(ds))
      if (!s->quest.empty()) rlv = s->quest.back()->rlv;
    return rlv;
  }
};

void BM_ReleaseCheckRun(benchmark::State& state) {
  DevToolsWorld world;
  const dialog::ReleaseSources sources = dialog::currentReleaseSources();
  std::int64_t lines = 0, failures = 0;
  for (auto _ : state) {
    dialog::ReleaseChecker checker(sources, [&](const dialog::CheckLine& l) {
      ++lines;
      failures += !l.pass;
    });
    checker.run();
  }
  state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
  state.counters["failures"] = benchmark::Counter(static_cast<double>(failures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReleaseCheckRun)->Unit(benchmark::kMillisecond);

void BM_EconomySimulatorRun(benchmark::State& state) {
  DevToolsWorld world;
  const double target = simulatorTarget(world.ds, world.lastQuestLevel(), 0);
  double matches = 0;
  for (auto _ : state) {
    EconomySim sim(*world.user);
    sim.autoAvatar = sim.autoSkill = sim.autoChest = true;
    std::uint32_t seed = 12345;  // the same coin tosses every run
    sim.random = [&seed](int lo, int hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    sim.reset();
    sim.loop({.win = target, .time = std::nullopt});
    matches += sim.matches;
    benchmark::DoNotOptimize(sim.wins);
  }
  state.counters["matches"] = benchmark::Counter(matches, benchmark::Counter::kAvgIterations);
  state.counters["target"] = target;
}
BENCHMARK(BM_EconomySimulatorRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
