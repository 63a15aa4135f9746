// The player record of a player who holds everything: packing it, loading it back (reset and unpack)
// and saving it (pack, encipher, write, keep the backup), and the statistics viewer's size test. Each
// benchmark reports the packed size.
#include <benchmark/benchmark.h>

#include "bench/user_world.hpp"
#include "src/dialog/devPanels.hpp"

namespace {

// `_USER` holding a full record: every row in its list with state, long statistics and counters.
struct FullRecord : bench::UserWorld {
  FullRecord() {
    morvane::UserRecord& r = user->data();
    r.setCoin(123456789012.0);
    r.setGem(98765);
    r.setExp(4567890.25);
    r.setLv(321);
    for (auto it = r.stat.begin(); it != r.stat.end(); ++it) it.value() = 1234567;
    for (auto& row : r.c1) row->correct = 123456, row->wrong = 65432;
    for (auto& row : r.skillList) row->lv.set(50), row->amount.set(999), row->correct.set(12345), row->wrong.set(543);
    r.avatarList = morvane::data::rowsAs<morvane::data::AvatarRecord>(ds.getAll("avatar"));
    r.itemList = morvane::data::items(ds);
    for (auto& row : r.itemList) row->amount.set(999);
    r.safeList = morvane::data::safes(ds);
    r.stageList = morvane::data::stages(ds);
    for (auto& row : r.stageList) {
      row->play = 999, row->win = 500;
      for (auto& q : row->quest) q->play = 99, q->win = 50;
    }
    user->set("collection", morvane::Json(std::vector<int>(200, 123)));
    user->set("bossLog", {1, 2, 3, 4, 5, 6, 7000, 8000});
  }

  void reportSize(benchmark::State& state) const {
    state.counters["packed_bytes"] = static_cast<double>(user->pack().dump().size());
  }
};

void BM_UserPack(benchmark::State& state) {
  FullRecord world;
  for (auto _ : state) benchmark::DoNotOptimize(world.user->pack());
  world.reportSize(state);
}
BENCHMARK(BM_UserPack)->Unit(benchmark::kMicrosecond);

void BM_UserLoad(benchmark::State& state) {
  FullRecord world;
  const morvane::Json packed = world.user->pack();
  for (auto _ : state) world.user->load(packed);
  world.reportSize(state);
}
BENCHMARK(BM_UserLoad)->Unit(benchmark::kMillisecond);

void BM_UserSave(benchmark::State& state) {
  FullRecord world;
  world.user->save();
  for (auto _ : state) world.user->save();
  world.reportSize(state);
}
BENCHMARK(BM_UserSave)->Unit(benchmark::kMillisecond);

// The statistics viewer's size test with the maximum fill on the full record: fill, measure the
// whole, packed and unpacked forms.
void BM_StatPackTest(benchmark::State& state) {
  FullRecord world;
  std::size_t packed = 0;
  for (auto _ : state) packed = morvane::dialog::testPack(*world.user, true).packed;
  state.counters["packed_width"] = static_cast<double>(packed);
}
BENCHMARK(BM_StatPackTest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
