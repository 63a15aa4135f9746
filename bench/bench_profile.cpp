// Opening the player's profile up to its first frame: the chrome with the wallet, the picture, the
// buttons with their badges, the statistics column and the hexagon. No renderer is installed.
#include <benchmark/benchmark.h>

#include "bench/screen_runtime.hpp"
#include "bench/user_world.hpp"
#include "src/dialog/profile.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/hexagon.hpp"

namespace {

using namespace morvane;

void BM_ProfileOpen(benchmark::State& state) {
  bench::UserWorld world;
  Storyboard& board = bench::loadScreenRuntime();
  loadUtil();
  registerCommonWidgets();
  registerHexagonModule();
  dialog::registerSystemDialogs();
  dialog::registerProfileDialog();
  board.root->insert(board.newScene());
  for (int i = 1; i <= 12; ++i) BADGE().add("avatar", i);
  BADGE().add("collection", 1);
  for (auto _ : state) {
    ScenePtr profile = board.showOverlay("dialog.profile");
    world.engine.step();  // built and entered: its first frame
    benchmark::DoNotOptimize(profile->lifecycle);
    state.PauseTiming();
    board.removeScene(profile);
    world.engine.step();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProfileOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
