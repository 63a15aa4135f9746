// BM_WeatherFrame: one frame of the match room's background with the rain at its steady state
// (about 38 live drops) and the grid's scan band sweeping: the particle library's and the widgets'
// update (the engine's frame step: the library, the sweep's tween, the timers), then a render of
// the frame at 640 x 1136 through the renderer's damage regions. Counters: the live drops, and the
// update and render times of a frame in ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_DS.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/data_sets.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/bg/grid.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void BM_WeatherFrame(benchmark::State& state) {
  eng::Engine engine;
  bench::loadQuietRuntime();
  eng::device().setPixelSize(640, 1136);
  morvane::loadScreenHelpers([](const std::string&) {});
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  morvane::loadAudioEx();
  morvane::loadR();
  morvane::loadStoryboard();
  morvane::loadUiKit();
  auto ds = std::make_shared<morvane::DS>();
  morvane::data::addGameDataSets(*ds);
  morvane::globals().global("_DS", ds);
  auto game = std::make_shared<morvane::GameRecord>();
  game->rule.room = "world";
  morvane::declareGlobal("_GAME", game);
  morvane::registerRoomBackgroundModules();
  eng::Fx::startUpdates();
  eng::Renderer renderer;
  renderer.installHooks();

  auto scene = std::make_shared<eng::Group>();
  eng::stage().insert(scene);
  auto bg = std::dynamic_pointer_cast<morvane::RoomBackground>(
      morvane::UI({.options = morvane::Json{{"path", "ui.room.bg"}}, .parent = scene.get()}));
  bg->setEffect(std::string("rain"));
  bg->show();
  // The grid rides on top, sweeping.
  auto grid = std::dynamic_pointer_cast<morvane::GridWeather>(
      morvane::UI({.options = morvane::Json{{"path", "ui.room.bg.grid"}}, .parent = bg.get()}));
  grid->show();
  engine.advance(8000);  // the zoom and fades done, the rain steady, the first sweep under way
  renderer.render(eng::stage(), true);

  double updateMs = 0, renderMs = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.step();
    const auto t1 = Clock::now();
    renderer.render(eng::stage());
    const auto t2 = Clock::now();
    updateMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    renderMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++frames;
    if (grid->sweeps() > 0 && !eng::Fx::find("emtRoomBgRain")) state.SkipWithError("the rain stopped");
  }
  state.counters["drops"] = eng::Fx::find("emtRoomBgRain")->particleCount();
  state.counters["update_ms"] = frames ? updateMs / frames : 0;
  state.counters["render_ms"] = frames ? renderMs / frames : 0;
}
BENCHMARK(BM_WeatherFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
