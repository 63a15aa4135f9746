// The start-up road: one reload of the game's state (its unload and its load, without the scene's
// fixed waits) from a busy main scene with overlays and widget modules loaded.
#include <benchmark/benchmark.h>

#include <chrono>

#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui_core.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/primitives.hpp"
#include "src/login.hpp"
#include "src/startUpParts.hpp"
#include "tests/app/startup_fixture.hpp"

namespace {

using namespace morvane;

// A main scene as full as a home screen: a grid of tiles, each a panel, a title, a number and a
// button.
void registerBusyScene() {
  registerSceneModule("src.benchHome", [] {
    ScenePtr scene = storyboard().newScene();
    scene->on("onCreate", [](Scene& s) {
      for (int i = 0; i < 60; ++i) {
        const double x = -120 + (i % 4) * 80, y = -240 + (i / 4) * 32;
        auto tile = std::make_shared<eng::Group>();
        tile->setPosition(x, y);
        s.insert(tile);
        ROUND_RECT({.corner = 6, .set = {.width = 74, .height = 28, .fillColor = "#335577", .parent = tile.get()}});
        LABEL({.text = "關卡 " + std::to_string(i + 1), .fontSize = 10.0, .set = {.y = -6, .parent = tile.get()}});
        LABEL({.text = std::to_string(i * 37), .fontSize = 9.0, .set = {.y = 7, .parent = tile.get()}});
      }
      addSpinner(s, 200);
    });
    return scene;
  });
}

void BM_ReloadCycle(benchmark::State& state) {
  morvane::testing::StartUpRun run;
  registerBusyScene();
  run.start([](AppConfig& app) { app.startup = "benchHome"; });
  run.stepUntil([] { return !storyboard().displayOrder.empty() && !isScreenLocked(); }, 900);
  setLogOutput([](const std::string&) {});
  for (auto _ : state) {
    state.PauseTiming();
    storyboard().gotoScene("benchHome");
    storyboard().showOverlay("dialog.alert", {.data = Json{{"title", "x"}}});
    run.stepUntil([] { return storyboard().displayOrder.size() == 2 && !isScreenLocked(); }, 900);
    double ms = 0;
    bool done = false;
    SYNC([&] {
      const auto t0 = std::chrono::steady_clock::now();
      reloadRemoveAll(nullptr);
      reloadReloadAll(fileLayer().getSnapshotDir(), false);
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      done = true;
    });
    run.stepUntil([&] { return done; }, 600);
    state.SetIterationTime(ms / 1000);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReloadCycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
