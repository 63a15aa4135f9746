// The loot draw of one opening of ten large chests, and the stage statuses over the whole campaign.
#include <benchmark/benchmark.h>

#include "bench/user_world.hpp"
#include "src/_USER.hpp"

namespace {

bench::UserWorld& world() {
  static bench::UserWorld w;
  return w;
}

void BM_GetLottery(benchmark::State& state) {
  morvane::User& user = *world().user;
  const morvane::Json args = morvane::Json::array({"item#chest_6=10"});
  for (auto _ : state) benchmark::DoNotOptimize(user.call("getLottery", args));
}
BENCHMARK(BM_GetLottery)->Unit(benchmark::kMicrosecond);

// All 16 stages with their quests.
void BM_GetStageStatus(benchmark::State& state) {
  morvane::User& user = *world().user;
  for (auto _ : state) benchmark::DoNotOptimize(user.call("getStageStatus"));
}
BENCHMARK(BM_GetStageStatus)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
