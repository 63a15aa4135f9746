// The level-up loop: one gain of experience that takes a new player from level 1 to the level cap,
// handing out every level's prize on the way; and reading a level's span of the level curve.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/cipher.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"

namespace {

// An engine with fresh roots in a temporary folder (removed afterwards) and `_USER` holding a new record.
struct NewPlayer {
  eng::Engine engine;
  std::string base;
  morvane::DS ds;
  morvane::User* user = nullptr;

  NewPlayer() {
    base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!::mkdtemp(base.data())) std::abort();
    eng::io::setRoots({base, base, base});
    morvane::setCipherKey({"7395", "97531864208fdbca"});
    morvane::data::addGameDataSets(ds);
    user = &morvane::loadUser(ds);
    user->reset();
  }
  ~NewPlayer() { std::filesystem::remove_all(base); }
};

void BM_AddExp(benchmark::State& state) {
  NewPlayer world;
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
  NewPlayer world;
  double level = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.user->call("getUserExpInfo", morvane::Json::array({level})));
    level = level >= morvane::kLevelCap ? 1 : level + 1;
  }
}
BENCHMARK(BM_GetUserExpInfo)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
