// The level-up loop: one gain of experience that takes a new player from level 1 to the level cap,
// handing out every level's prize on the way; and reading a level's span of the level curve.
#include <benchmark/benchmark.h>

#include "bench/user_world.hpp"

namespace {

void BM_AddExp(benchmark::State& state) {
  bench::UserWorld world;
  morvane::UserRecord& r = world.user->data();
  const morvane::Json capExp = world.user->call("getUserExpInfo", morvane::Json::array({morvane::kLevelCap - 1}))[0];
  const morvane::Json gain = morvane::Json::array({"exp", capExp});
  for (auto _ : state) {
    state.PauseTiming();
    r.setLv(1);
    r.setExp(0);
    state.ResumeTiming();
    world.user->call("add", gain);
  }
  if (r.lv() != morvane::kLevelCap) state.SkipWithError("the gain did not reach the level cap");
  state.counters["levels"] = r.lv() - 1;
}
BENCHMARK(BM_AddExp)->Unit(benchmark::kMillisecond);

void BM_GetUserExpInfo(benchmark::State& state) {
  bench::UserWorld world;
  double level = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.user->call("getUserExpInfo", morvane::Json::array({level})));
    level = level >= morvane::kLevelCap ? 1 : level + 1;
  }
}
BENCHMARK(BM_GetUserExpInfo)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
