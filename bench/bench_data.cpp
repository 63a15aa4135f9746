// Start-up cost of the game data tables: every data set of the tables read from its data file and
// built, plus the rule table and the task templates, in a fresh registry each time.
#include <benchmark/benchmark.h>

#include "src/data/challenge.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"

namespace {

void BM_LoadAllDataTables(benchmark::State& state) {
  for (auto _ : state) {
    morvane::DS ds;
    morvane::data::addGameDataSets(ds);
    auto rules = morvane::data::RuleTable::load();
    for (const char* name : {"c1", "skill", "item", "stage", "room", "loot", "series", "collection", "safe"})
      ds.load(name);
    auto templates = morvane::data::loadChallenges();
    benchmark::DoNotOptimize(rules);
    benchmark::DoNotOptimize(templates);
    benchmark::DoNotOptimize(ds.getAll("collection").size());
  }
}
BENCHMARK(BM_LoadAllDataTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
