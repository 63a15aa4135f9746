// A whole duel without a window: two clients in lock-step on one cluster, five rounds from the
// host's game start to the results on both devices, each player answering at tick 2.
#include <benchmark/benchmark.h>

#include "tests/src/ext/duel_play_fixture.hpp"

namespace {

using morvane::testing::DuelPlay;

void BM_DuelMatchHeadless(benchmark::State& state) {
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<DuelPlay>();
    world->rounds = 5;
    world->open();
    state.ResumeTiming();
    world->enterRooms();
    const std::uint64_t start = world->cluster.frame();
    for (int r = 1; r <= world->rounds; ++r) {
      bool tappedA = false, tappedB = false;
      world->cluster.stepUntil(
          [&] {
            for (auto* c : {&world->a, &world->b}) {
              bool& tapped = c == &world->a ? tappedA : tappedB;
              const morvane::GameRecord& g = world->g(*c);
              if (!tapped && g.roundNow == r && g.timeNow >= 2 && g.state == "round_start")
                tapped = world->tapOption(*c, c == &world->a ? "錯一" : "對");
            }
            return tappedA && tappedB;
          },
          4000);
    }
    const bool done = world->cluster.stepUntil(
        [&] { return world->scene(world->a) == "fin" && world->scene(world->b) == "fin"; }, 4000);
    frames = static_cast<std::int64_t>(world->cluster.frame() - start);
    state.PauseTiming();
    if (!done) state.SkipWithError("the duel did not reach the results on both devices");
    world.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_DuelMatchHeadless)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
