// The home screens on the tests' home world (the widget runtime with the player record, badges and
// the job runner):
// BM_BankTileTick: one tick of the classic bank tile with the job running: the tile reads the job
//   and rewrites only what changed (every 60th tick a new countdown second per step, most ticks
//   nothing). Counter: the label writes per tick.
// BM_HomeEnter: the classic home made and entered (nine tiles, a badge, two boost rows): the
//   scene's module, its tiles and its entry up to the first frame, with the pictures already in the
//   resource cache; the scene is removed between iterations outside the timing.
#include <benchmark/benchmark.h>

#include "lib/_DS.hpp"
#include "src/data/item.hpp"
#include "tests/src/home/home_world.hpp"

namespace {

using namespace morvane;

struct BenchHome : morvane::testing::HomeWorld {
  BenchHome() {
    setLogOutput([](const std::string&) {});
    eng::engine().wall().set(1'700'000'000);
    worker().wakeup();
    v2 = false;
  }
  void badgesAndBoosts() {
    for (int id = 1; id <= 1200; ++id) BADGE().add("avatar", id);
    auto score = std::dynamic_pointer_cast<data::ItemRecord>(w.ds->find("item", "star_map"));
    auto drop = std::dynamic_pointer_cast<data::ItemRecord>(w.ds->find("item", "dice_1"));
    Json& buff = user.data().buff;
    buff["score_count"] = 3;
    buff["score_id"] = score ? Json(score->id) : Json();
    buff["drop_count"] = 2;
    buff["drop_id"] = drop ? Json(drop->id) : Json();
  }
};

void BM_BankTileTick(benchmark::State& state) {
  BenchHome h;
  h.open();
  auto tile = h.tile("ui.tile.bank");
  auto* bank = dynamic_cast<BankTileParts*>(tile.get());
  if (!bank) return state.SkipWithError("no bank tile");
  bank->tap();  // the full bank paid out: the job runs its hour
  h.driver().advance(1000);
  JobRef job = worker().getJob("bank");
  if (!job) return state.SkipWithError("no bank job");
  TimedJob copy = *job;
  const int writesBefore = bank->labelWrites;
  std::int64_t ticks = 0;
  for (auto _ : state) {
    copy.countdown -= (ticks % 60 == 0) ? 1 : 0;
    bank->update(copy);
    ++ticks;
  }
  state.counters["writes_per_tick"] =
      benchmark::Counter(static_cast<double>(bank->labelWrites - writesBefore) / static_cast<double>(ticks ? ticks : 1));
}
BENCHMARK(BM_BankTileTick)->Unit(benchmark::kMicrosecond);

void BM_HomeEnter(benchmark::State& state) {
  BenchHome h;
  h.badgesAndBoosts();
  h.setFlag("tutorSkill", 1);
  Storyboard& board = h.w.sb.board;
  // The pictures the home showed once stay in the resource cache, as the start-up's manifest keeps
  // them: an entry decodes no image.
  h.open();
  std::vector<std::pair<std::string, std::string>> held;
  for (const auto& [dir, entries] : h.w.r.texture)
    for (const auto& [path, entry] : entries) held.emplace_back(path, dir);
  for (const auto& [path, dir] : held) h.w.r.preloadTexture(path, dir);
  board.gotoScene("t.ui");
  h.w.sb.settle();
  board.removeScene(h.home());
  state.counters["textures_held"] = static_cast<double>(held.size());
  for (auto _ : state) {
    board.gotoScene("home", {.effect = "wait", .time = 0});
    h.w.sb.rt.engine.step(eng::kFrameMs);
    state.PauseTiming();
    auto home = h.home();
    if (!home || home->layout->tile.size() != 9) {
      state.SkipWithError("the classic home did not show nine tiles");
      break;
    }
    board.gotoScene("t.ui");
    h.w.sb.settle();
    board.removeScene(home);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HomeEnter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
