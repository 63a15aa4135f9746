// One lock-step frame of a cluster of four idle clients, each showing the stand-in match scene with
// its command thread running: the HTTP settle, the hub's tick and every engine's frame.
#include <benchmark/benchmark.h>

#include "lib/_CMD.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "tests/harness/match_cluster.hpp"

namespace {

using morvane::testing::MatchCluster;

void BM_ClusterFrame(benchmark::State& state) {
  MatchCluster cluster;
  for (int i = 0; i < 4; ++i) {
    auto& c = cluster.add("10" + std::to_string(i));
    cluster.with(c, [] {
      morvane::GAME().mode = "pve";
      morvane::storyboard().gotoScene("room");
    });
  }
  cluster.advance(3000);  // past the opening: every room runs its command thread
  for (std::size_t i = 0; i < cluster.size(); ++i)
    if (!cluster.with(cluster.client(i), [] { return morvane::CMD().thread("room") != nullptr; }))
      return state.SkipWithError("a room's command thread is not running");
  for (auto _ : state) cluster.step();
  state.counters["clients"] = static_cast<double>(cluster.size());
}
BENCHMARK(BM_ClusterFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
