// A whole live match headless: four clients of the harness (host, two players, audience) in one
// room, from the host's start in the lobby through five rounds to every device on the results.
// Wall time per match (target below 300 ms, Release); the opening of the room is not counted.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/src/ext/live_table_fixture.hpp"

namespace {

using morvane::testing::LiveMember;
using morvane::testing::LiveTable;

struct Evening : LiveTable {
  void TestBody() override {}
};

void BM_LiveMatchHeadless(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<Evening>();
    table->config = {5, 5};
    table->open();
    const bool pledged = table->pledge(*table->host);
    state.ResumeTiming();
    if (!pledged) return state.SkipWithError("the pledge did not hold");
    table->startFromLobby();
    table->playMatch({{2, 3}, {1, 4}, {3, 2}, {2, 2}, {1, 1}});
    state.PauseTiming();
    const bool done = table->all([&](LiveMember& m) { return table->scene(m) == "fin"; });
    table.reset();
    state.ResumeTiming();
    if (!done) return state.SkipWithError("the match did not reach the results on every device");
  }
  state.counters["clients"] = 4;
  state.counters["rounds"] = 5;
}
BENCHMARK(BM_LiveMatchHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
