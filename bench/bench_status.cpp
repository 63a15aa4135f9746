// Costs of the status bar and the radar chart. BM_StatusBarRoll: one roll step of both counters
// (targets read from the player record, coins written with thousands commas, the two labels
// rewritten). BM_RadarGrowFrame: one frame of a growing radar chart (six points, the polygon
// replaced), no renderer.
#include <benchmark/benchmark.h>

#include "bench/runtime.hpp"
#include "bench/user_world.hpp"
#include "lib/_DS.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/roomWidgets.hpp"

namespace {

struct WidgetWorld : bench::UserWorld {
  WidgetWorld() {
    bench::loadQuietRuntime();
    morvane::loadStoryboard();
    morvane::loadUiKit();
  }
};

void BM_StatusBarRoll(benchmark::State& state) {
  WidgetWorld world;
  morvane::registerStatusBarModule();
  auto bar = std::dynamic_pointer_cast<morvane::StatusBar>(morvane::UI(
      {.options = {{"path", "src.ui._STATUSBAR"}}, .parent = morvane::storyboard().getLayer("hud")}));
  morvane::UserRecord& record = world.user->data();
  long steps = 0;
  for (auto _ : state) {
    if (bar->coinShow == record.coin()) {  // a fresh roll of both counters, far enough for many steps
      record.setCoin(bar->coinShow > 1e6 ? 0 : 13579135);
      record.setGem(bar->gemShow > 100 ? 0 : 987);
    }
    bar->stepCounter(true);
    bar->stepCounter(false);
    ++steps;
  }
  state.counters["steps"] = double(steps);
}
BENCHMARK(BM_StatusBarRoll)->Unit(benchmark::kMicrosecond);

void BM_RadarGrowFrame(benchmark::State& state) {
  WidgetWorld world;
  auto ds = std::make_shared<morvane::DS>();
  morvane::data::addGameDataSets(*ds);
  morvane::globals().global("_DS", ds);
  morvane::registerRoomWidgets();
  auto chart = std::dynamic_pointer_cast<morvane::RadarChart>(
      morvane::UI({.options = {{"path", "ui.hexagon"}}, .parent = morvane::storyboard().getLayer("hud")}));
  chart->growTo({10, 20, 30, 40, 50, 60}, 1e12);  // grows for as long as it is measured
  for (auto _ : state) world.engine.step();
  state.counters["growing"] = chart->growing() ? 1 : 0;
}
BENCHMARK(BM_RadarGrowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
