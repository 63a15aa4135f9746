// BM_VsPotFrame: one update of the particle library while the stake pot is at its peak: the four
// coin and flare emitters of a large amount (the highest coin rate) bent by the two force fields,
// 900 ms into the pour. The pot is poured afresh whenever the measured frames have moved it 300 ms on.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/runtime.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "src/_R.hpp"
#include "src/ui/match/betAnimation.hpp"

namespace {

struct PotWorld {
  eng::Engine engine;
  std::shared_ptr<morvane::BetAnimation> pot;
  PotWorld() {
    bench::loadQuietRuntime();
    morvane::loadStoryboard();
    morvane::loadUiKit();
    morvane::Json manifest = morvane::makeResourceManifest();
    morvane::Json wanted{{"sheet", manifest["sheet"]}, {"particle", manifest["particle"]}};
    morvane::loadR().preloadAll(wanted);
    eng::Fx::startUpdates();  // as the start-up does, so that the pour reaches its peak
  }
  // A fresh pour, moved to its peak.
  void pour() {
    if (pot) pot->removeSelf();
    pot = std::make_shared<morvane::BetAnimation>();
    morvane::storyboard().getLayer("hud")->insert(pot);
    auto p = pot;
    morvane::SYNC([p] { p->play("pve", 2e9); });
    engine.advance(900);
  }
  int particles() const {
    int n = 0;
    for (const char* name : morvane::BetAnimation::kEmitters)
      if (const eng::Emitter* e = eng::Fx::find(name)) n += e->particleCount();
    return n;
  }
};

void BM_VsPotFrame(benchmark::State& state) {
  PotWorld world;
  world.pour();
  const int peak = world.particles();
  int frames = 0;
  for (auto _ : state) {
    eng::Fx::update(eng::kFrameMs);
    benchmark::ClobberMemory();
    if (++frames % 18 == 0) {
      state.PauseTiming();
      world.pour();
      state.ResumeTiming();
    }
  }
  state.counters["particles"] = peak;
}
BENCHMARK(BM_VsPotFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
