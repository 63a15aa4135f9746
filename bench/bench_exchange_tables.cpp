// The daily exchange tables: drawing an ancient-coin table over the 69 series (a seeded collection
// with every series at a different stage), and loading a saved gem table (age check, read,
// decipher, validate) as every opening of the gem table does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/user_world.hpp"
#include "lib/helpers.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/data/series.hpp"
#include "src/dialog/ancoinList.hpp"
#include "src/dialog/gemList.hpp"

namespace {

using namespace morvane;

void BM_AncoinTableGenerate(benchmark::State& state) {
  bench::UserWorld world;
  world.engine.rng().seed(82);
  world.ds.loadAs<data::CollectionSet>("collection");
  const auto series = data::seriesRows(world.ds);
  if (series.size() != 69) std::abort();
  std::vector<int> owned;
  for (const auto& s : series) {
    const auto k = static_cast<std::size_t>(dice(0, 3));
    for (std::size_t i = 0; i < k; ++i) owned.push_back(s->children[i]);
  }
  for (auto _ : state) {
    auto table = dialog::generateAncoinTable(world.ds, owned);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_AncoinTableGenerate)->Unit(benchmark::kMicrosecond);

void BM_GemTableLoad(benchmark::State& state) {
  bench::UserWorld world;
  for (const char* code : {"gold", "dice_2", "chest_4", "ticket"}) world.user->data().itemList.push_back(data::findItem(world.ds, code));
  const dialog::GemTable saved = dialog::loadGemTable(*world.user);  // drawn and written once
  if (saved.size() != 5 || saved[4].isEmpty()) std::abort();
  for (auto _ : state) {
    auto table = dialog::loadGemTable(*world.user);
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_GemTableLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
