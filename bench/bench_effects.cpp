// Shared effects. BM_FlyCoinsFrame: one frame step with 50 coins in flight along their Bézier
// paths, each a playing sprite followed by its looping sparkle trail (the particle library's
// update, the motions, the sprites). The trails run for 3 s before measuring, so their particles
// have reached a steady count (counter particles).
// BM_CoinBurstFrame: one frame of a 200-coin burst of the bank's "bank_coin" type, 300 ms after it
// began (every coin alive and spread out): the library's update and a full render at 640 x 1136.
// The burst is set up again, untimed, before each frame.
#include <benchmark/benchmark.h>

#include "bench/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_APP.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/ext/_UTIL.hpp"

namespace {

// The quiet runtime with silent audio and the resource cache, on the current engine.
morvane::ResourceCache& loadEffectsRuntime() {
  bench::loadQuietRuntime();
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  morvane::loadAudioEx();
  return morvane::loadR();
}

void BM_FlyCoinsFrame(benchmark::State& state) {
  eng::Engine engine;
  morvane::ResourceCache& cache = loadEffectsRuntime();
  const morvane::Json full = morvane::makeResourceManifest();
  morvane::Json manifest = {{"sheet", full["sheet"]},
                            {"particle", {{"fly_coin_gold_flare", full["particle"]["fly_coin_gold_flare"]}}}};
  cache.preloadAll(manifest);
  morvane::loadStoryboard();
  morvane::loadUiKit();
  eng::Fx::startUpdates();
  morvane::Util& util = morvane::loadUtil();
  for (int i = 0; i < 50; ++i)
    util.fly("coin", {.x1 = -150 + 6.0 * i, .y1 = 200, .x2 = 120, .y2 = -220, .time = 1e7});  // in flight throughout
  engine.advance(3000);
  for (auto _ : state) engine.step();
  int particles = 0;
  for (int i = 1; i <= 50; ++i)
    if (const eng::Emitter* e = eng::Fx::find("emtGoldFlare" + std::to_string(i))) particles += e->particleCount();
  state.counters["particles"] = particles;
}
BENCHMARK(BM_FlyCoinsFrame)->Unit(benchmark::kMillisecond);

void BM_CoinBurstFrame(benchmark::State& state) {
  eng::Engine engine;
  morvane::ResourceCache& cache = loadEffectsRuntime();
  cache.preloadAll(morvane::resourceManifest());  // the start-up walk: the coin sheet comes with the type
  eng::device().setPixelSize(640, 1136);
  eng::Renderer renderer;
  renderer.installHooks();
  auto group = std::make_shared<eng::Group>();
  eng::stage().insert(group);
  eng::Fx::createEmitter("burst", 0, 150, 0, false, false, false, group);
  eng::Fx::attach("burst", "bank_coin", 200, 99999, 0);
  renderer.render(eng::stage());
  int live = 0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::Fx::clear("burst");
    eng::Fx::start("burst", true);
    for (int i = 0; i < 18; ++i) eng::Fx::update(eng::kFrameMs);
    state.ResumeTiming();
    eng::Fx::update(eng::kFrameMs);
    renderer.render(eng::stage());
    live = eng::Fx::find("burst")->particleCount();
  }
  state.counters["particles"] = live;
}
BENCHMARK(BM_CoinBurstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
