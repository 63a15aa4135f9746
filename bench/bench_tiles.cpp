// The tile layout. BM_LayoutAnimateFrame: one frame step of an arrangement of 12 home tiles (each
// with its title and subtitle labels) in flight: every tile gets its new geometry and lays out its
// parts.
#include <benchmark/benchmark.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_LAYOUT.hpp"
#include "lib/ui/_TILE.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace {

using namespace morvane;

void loadRuntime() {
  const Json dev = readSettings();
  loadApp(Json{{"test", false}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
  setLogOutput([](const std::string&) {});
  loadHelperLayer();
}

void BM_LayoutAnimateFrame(benchmark::State& state) {
  eng::Engine engine;
  loadRuntime();
  Storyboard& board = loadStoryboard();
  loadUiKit();
  constexpr int kTiles = 12;
  for (int i = 0; i < kTiles; ++i)
    registerModule("src.ui.tile.bench" + std::to_string(i), [i] {
      return std::any(UiConstructor([i](UiRecord&) -> eng::DisplayPtr {
        if (i % 2) return TILE_V2({.title = "好友", .subtitle = "FRIENDS"});
        return TILE({.title = "商店", .subtitle = "SHOP"});
      }));
    });
  registerSceneModule("src.bench.home", [&board] { return board.newScene(); });
  ScenePtr scene = board.loadScene("bench.home");
  std::shared_ptr<Layout> layout;
  scene->on("build", [&](Scene& s) { layout = LAYOUT({.set = {.parent = &s}}); });
  scene->trigger("build");

  std::vector<LayoutEntry> from, to;
  for (int i = 0; i < kTiles; ++i) {
    const std::string id = "ui.tile.bench" + std::to_string(i);
    const double col = i % 4, row = i / 4;
    from.push_back({.id = id, .x = 1 + col * 6, .y = 1 + row * 8, .w = 6, .h = 8});
    to.push_back({.id = id, .x = 1 + (3 - col) * 6, .y = 1 + row * 6, .w = 6, .h = 6});
  }
  layout->set(from);
  layout->set(to, 1e9);  // stays in flight while measured
  engine.step();
  for (auto _ : state) engine.step();
  state.counters["tiles"] = double(layout->tile.size());
  state.counters["animating"] = layout->isAnimating() ? 1 : 0;
}
BENCHMARK(BM_LayoutAnimateFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
