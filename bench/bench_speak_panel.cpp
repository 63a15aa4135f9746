// The speak panel: a tap on a tab, which rebuilds the phrase grid from the tab's list and starts
// each phrase's pop-in. No renderer is installed: the figure is the panel's own work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/screen_runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/barr.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace {

using namespace morvane;

// A host in the lobby with both seats taken: three tabs.
void BM_SpeakPanelTab(benchmark::State& state) {
  eng::Engine engine;
  Storyboard& board = bench::loadScreenRuntime();
  dialog::registerRoomDialogs();
  ScenePtr main = board.newScene();
  board.root->insert(main);
  auto game = std::make_shared<GameRecord>();
  game->mode = "live";
  game->isHost = true;
  game->pa = game->p1 = bench::seatRecord("pa", "阿明");
  game->pb = game->p2 = bench::seatRecord("pb", "小華");
  declareGlobal("_GAME", game);

  auto panel = std::static_pointer_cast<dialog::BarrPanel>(board.showOverlay("dialog.barr", {.data = Json{{"state", "lobby"}}}));
  for (int i = 0; i < 60 && panel->lifecycle != SceneDef::shown; ++i) engine.step();
  const char* tabs[] = {"left", "right", "mid"};
  std::size_t n = 0;
  for (auto _ : state) {
    if (n % 64 == 63) {  // let the finished pop-ins go
      state.PauseTiming();
      engine.step();
      state.ResumeTiming();
    }
    panel->activateTab(tabs[n++ % 3], true);
    benchmark::DoNotOptimize(panel->grid->childCount());
  }
  state.counters["phrases"] = panel->grid->childCount();
}
BENCHMARK(BM_SpeakPanelTab)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
