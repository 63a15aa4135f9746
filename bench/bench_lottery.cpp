// The prize reveal with six drops: preparing them (display records, scores, badges, places) and one
// frame while all six are in flight with their glows, the spotlight and the flare emitter. No
// renderer is installed: the figures are the reveal's own work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/runtime.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/_R.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/dialog/lottery.hpp"
#include "src/dialog/lottery_scene.hpp"
#include "src/dialog/unlock.hpp"

namespace {

using namespace morvane;

const Json kSix = Json::array({{{"type", "skill"}, {"code", "geography"}, {"rarity", 4}, {"amount", 3}},
                               {{"type", "coin"}, {"code", "coin"}, {"amount", 500}},
                               {{"type", "collection"}, {"code", "hunting_1"}, {"rarity", 3}},
                               {{"type", "gem"}, {"code", "gem"}, {"amount", 1}},
                               {{"type", "item"}, {"code", "pearl"}, {"rarity", 2}, {"amount", 3}},
                               {{"type", "item"}, {"code", "gold"}, {"rarity", 5}, {"isShow", true}}});

struct RevealWorld {
  eng::Engine engine;
  std::string base;
  DS ds;
  RevealWorld() {
    base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!::mkdtemp(base.data())) std::abort();
    eng::io::setRoots({.documents = base, .temporary = base});
    bench::loadQuietRuntime();
    data::addGameDataSets(ds);
    loadUser(ds).reset();
    Storyboard& board = loadStoryboard();
    loadR();
    loadUiKit();
    dialog::registerUnlockDialog();
    dialog::registerLotteryDialog();
    ScenePtr main = board.newScene();
    board.root->insert(main);
    board.activeScene = main;
  }
  ~RevealWorld() { std::filesystem::remove_all(base); }

  // A fresh reveal, stepped until its sixth drop has started falling.
  std::shared_ptr<dialog::LotteryScene> inFlight() {
    auto s = std::static_pointer_cast<dialog::LotteryScene>(storyboard().showOverlay("dialog.lottery", {.data = Json{{"drop", kSix}}}));
    if (!s) std::abort();
    for (int i = 0; i < 600 && s->dropTasks.size() < 6; ++i) engine.step();
    if (s->dropTasks.size() != 6) std::abort();
    return s;
  }
};

void BM_LotteryPrepare(benchmark::State& state) {
  RevealWorld world;
  User& user = USER();
  for (auto _ : state) {
    dialog::LotteryPlan plan = dialog::planLottery(dialog::lotteryRecords(user, kSix));
    if (plan.drops.size() != 6) std::abort();
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_LotteryPrepare)->Unit(benchmark::kMillisecond);

void BM_LotteryFrame(benchmark::State& state) {
  RevealWorld world;
  auto s = world.inFlight();
  int frames = 0;
  for (auto _ : state) {
    world.engine.step();
    // Ten frames later the first drops have landed: start the next reveal outside the timing.
    if (++frames == 10) {
      state.PauseTiming();
      s->hide();
      for (int i = 0; i < 60 && storyboard().getScene("dialog.lottery"); ++i) world.engine.step();
      s = world.inFlight();
      frames = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_LotteryFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
