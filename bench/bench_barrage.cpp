// Costs of the barrage layer. BM_BarrageFrame: one frame step (no renderer) of a layer of 9 rows
// with 40 bubbles in flight, a third of them "burst" bubbles about 200 wide (tiled art).
// BM_BarrageAdd: adding one 50-character message with emoji (cleaning, cutting, the bubble and its
// art, the flight).
#include <benchmark/benchmark.h>

#include "bench/runtime.hpp"
#include "engine/core/engine.hpp"
#include "lib/_R.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/commonWidgets.hpp"

namespace {

struct BarrageWorld {
  eng::Engine engine;
  BarrageWorld() {
    bench::loadQuietRuntime();
    morvane::loadStoryboard();
    morvane::loadR();
    morvane::loadUiKit();
    morvane::registerCommonWidgets();
  }
  std::shared_ptr<morvane::Barr> layer(double time) {
    return std::dynamic_pointer_cast<morvane::Barr>(morvane::UI(
        {.options = {{"path", "ui.barr"}, {"num", 9}, {"timeMin", time}, {"timeMax", time}},
         .parent = morvane::storyboard().getLayer("hud")}));
  }
};

void BM_BarrageFrame(benchmark::State& state) {
  BarrageWorld world;
  auto barr = world.layer(1e9);  // nothing lands while measured
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0) barr->add("公告：比賽獎品已經變更了喔", "0", "burst");
    else barr->add("玩家" + std::to_string(i) + ": 加油", "u" + std::to_string(i));
  }
  double burstWidth = 0;
  for (int i = 1; i <= 40; i += 3) burstWidth = std::max(burstWidth, barr->bubble(i)->w);
  world.engine.advance(500);
  for (auto _ : state) world.engine.step();
  state.counters["inFlight"] = double(barr->transList.size());
  state.counters["burstWidth"] = burstWidth;
}
BENCHMARK(BM_BarrageFrame)->Unit(benchmark::kMicrosecond);

void BM_BarrageAdd(benchmark::State& state) {
  BarrageWorld world;
  std::string msg;
  for (int i = 0; i < 45; ++i) msg += "字";
  msg += "\xF0\x9F\x98\x80\xF0\x9F\x98\x80好棒啊";  // 50 characters, two of them emoji
  auto barr = world.layer(10000);
  int added = 0;
  for (auto _ : state) {
    barr->add(msg, "u1");
    if (++added % 500 == 0) {  // a fresh layer now and then, so the measured one stays small
      state.PauseTiming();
      barr->removeSelf();
      barr = world.layer(10000);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_BarrageAdd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
