// The strongbox grid: building it with nine tiles, and one money step of a tile (a deposit or a
// withdrawal, alternately) with the header's rewrite. No renderer is installed and the record is not
// saved: the figures are the grid's own work.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/runtime.hpp"
#include "bench/user_world.hpp"
#include "engine/io/files.hpp"
#include "lib/_R.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/_R.hpp"
#include "src/_USER.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/safeList.hpp"

namespace {

using namespace morvane;

struct SafeWorld : bench::UserWorld {
  ScenePtr main;
  SafeWorld() {
    eng::io::setRoots({.documents = base, .temporary = base});  // the generated pictures and fonts
    bench::loadQuietRuntime();
    Storyboard& board = loadStoryboard();
    loadR();
    loadUiKit();
    const Json full = makeResourceManifest();
    Json manifest{{"sheet", {{"safe", full["sheet"]["safe"]}}}, {"bitmapFont", {"safe"}}};
    R().preloadAll(manifest);
    registerCommonWidgets();
    registerSafeListModules();
    main = board.newScene();
    board.root->insert(main);
    board.activeScene = main;
    // Nine strongboxes, all in use.
    UserRecord& record = user->data();
    record.flag["tutorSafe"] = 1;
    record.safeList = data::safes(ds);
    for (const auto& row : record.safeList) row->status = data::status::normal;
    record.setCoin(100000);
    if (record.safeList.size() != 9) std::abort();
  }
};

void BM_SafeGridBuild(benchmark::State& state) {
  SafeWorld world;
  for (auto _ : state) {
    auto grid = SafeGrid::make({.scene = world.main});
    world.main->insert(grid);
    if (!grid->tile(9)) std::abort();
    grid->removeSelf();
  }
}
BENCHMARK(BM_SafeGridBuild)->Unit(benchmark::kMillisecond);

void BM_SafeDepositStep(benchmark::State& state) {
  SafeWorld world;
  auto grid = SafeGrid::make({.scene = world.main});
  world.main->insert(grid);
  auto tile = grid->tile(2);
  tile->data->coin = 0;
  bool fill = true;
  for (auto _ : state) {
    const double moved = fill ? tile->depositCoins() : tile->withdrawCoins();
    if (!(moved > 0)) std::abort();
    grid->updateSafeInfo(true);
    fill = !fill;
  }
}
BENCHMARK(BM_SafeDepositStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
