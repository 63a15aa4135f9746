// BM_FriendListSortAndRank: the friend list's ranking of 300 friends for its three tabs (stage,
// level, collection): each tab sorts copies of the current list and of the week's snapshot and
// gives every row its rank and trend. Counter: the time of the three tabs in ms.
#include <benchmark/benchmark.h>

#include <random>

#include "lib/base.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "src/friendListRank.hpp"

namespace {

using morvane::Json;

// 300 friends with spread stages, levels and collections; the snapshot holds the same friends
// with older figures, less the newest ten.
std::pair<Json, Json> friends() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> stage(0, 16), lv(1, 99), collection(0, 60);
  Json current = Json::array(), snapshot = Json::array();
  for (int i = 0; i < 300; ++i) {
    Json row{{"uid", 1000 + i},     {"fbid", std::to_string(200000 + i)}, {"name", "友"}, {"lv", lv(rng)},
             {"stage", stage(rng)}, {"collection", collection(rng)},      {"play", 10},  {"win", 4}};
    current.push_back(row);
    if (i < 290) {
      row["lv"] = std::max(1, row["lv"].get<int>() - lv(rng) % 5);
      row["stage"] = std::max(0, row["stage"].get<int>() - stage(rng) % 3);
      snapshot.push_back(row);
    }
  }
  return {current, snapshot};
}

void BM_FriendListSortAndRank(benchmark::State& state) {
  const auto [current, snapshot] = friends();
  const morvane::FriendOrder orders[] = {&morvane::FriendList::sortByStage, &morvane::FriendList::sortByLv,
                                         &morvane::FriendList::sortByCollection};
  for (auto _ : state)
    for (const auto& order : orders) benchmark::DoNotOptimize(morvane::sortAndRank(current, snapshot, order, "200299"));
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_FriendListSortAndRank)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
