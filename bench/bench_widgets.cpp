// Frame costs of the animated widgets. BM_EmitterWidgetFrame: ten `_EMITTER` widgets of a manifest
// type, each with a rate change pending, under way for a second; the timed part is one frame step
// with the particle library's update. BM_RoundButtonExPulseFrame: one frame step with 100 awake
// glowing buttons pulsing.
#include <benchmark/benchmark.h>

#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_APP.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"

namespace {

// A runtime with the scene manager, the resource cache and the game's manifest.
struct WidgetWorld {
  eng::Engine engine;
  WidgetWorld() {
    const morvane::Json dev = morvane::readSettings();
    morvane::loadApp(morvane::Json{{"test", false}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
    morvane::setLogOutput([](const std::string&) {});
    morvane::loadHelperLayer();
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    morvane::loadAudioEx();
    morvane::loadStoryboard();
    morvane::Json manifest = morvane::makeResourceManifest();
    morvane::loadR().preloadAll(manifest);
    eng::Fx::startUpdates();
  }
};

void BM_EmitterWidgetFrame(benchmark::State& state) {
  WidgetWorld world;
  std::vector<std::shared_ptr<morvane::EmitterWidget>> widgets;
  for (int i = 0; i < 10; ++i) {
    widgets.push_back(morvane::EMITTER(
        {.particle = {{"name", "win_flare"}, {"rate", 30}, {"change", {{"delay", 1e9}, {"rate", 2}}}},
         .set = {.x = -100.0 + 20 * i}}));
  }
  world.engine.advance(1000);
  for (auto _ : state) world.engine.step();
  std::size_t particles = 0, pending = 0;
  for (const auto& w : widgets) {
    particles += eng::Fx::find(w->name)->particles().size();
    pending += w->pendingTimers();
  }
  state.counters["particles"] = double(particles);
  state.counters["pending"] = double(pending);
}
BENCHMARK(BM_EmitterWidgetFrame)->Unit(benchmark::kMillisecond);

void BM_RoundButtonExPulseFrame(benchmark::State& state) {
  WidgetWorld world;
  std::vector<std::shared_ptr<morvane::RoundButtonEx>> buttons;
  for (int i = 0; i < 100; ++i) {
    buttons.push_back(morvane::ROUND_BUTTON_EX({.text = "GO", .set = {.x = double(i % 10) * 30 - 135}}));
    buttons.back()->wakeup();
  }
  for (auto _ : state) world.engine.step();
  state.counters["awake"] = double(std::count_if(buttons.begin(), buttons.end(), [](auto& b) { return b->isAwake(); }));
}
BENCHMARK(BM_RoundButtonExPulseFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
