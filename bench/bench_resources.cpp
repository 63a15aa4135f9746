// The resource manifest and the text kernels. BM_PreloadAllManifest: one walk of the whole game
// manifest on a fresh engine with the shipped resources and the null audio back end.
// BM_GlowTextKernel: the glow over a 200 × 40-unit label snapshot at scale 2 (400 × 80 pixels).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include "bench/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/surface.hpp"
#include "lib/_APP.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/shader/shader.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"

namespace {

void BM_PreloadAllManifest(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      eng::Engine engine;
      bench::loadQuietRuntime();
      eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
      morvane::loadAudioEx();
      morvane::ResourceCache& cache = morvane::loadR();
      morvane::Json manifest = morvane::makeResourceManifest();
      state.ResumeTiming();
      cache.preloadAll(manifest);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PreloadAllManifest)->Unit(benchmark::kMillisecond);

void BM_GlowTextKernel(benchmark::State& state) {
  eng::Engine engine;
  morvane::shader::loadGlow();
  eng::Surface text = eng::makeSurface(400, 80);
  {
    eng::Cairo cr(cairo_create(text.get()));
    cairo_set_font_size(cr.get(), 70);
    cairo_set_source_rgb(cr.get(), 1, 0.9, 0.5);
    cairo_move_to(cr.get(), 10, 64);
    cairo_show_text(cr.get(), "12,345,678");
  }
  eng::Surface work = eng::makeSurface(400, 80);
  const eng::EffectValues values = {{"width", 200}, {"height", 40}, {"size", 40}, {"glowColor", 3}};
  for (auto _ : state) {
    state.PauseTiming();
    {
      eng::Cairo cr(cairo_create(work.get()));
      cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr.get(), text.get(), 0, 0);
      cairo_paint(cr.get());
    }
    cairo_surface_flush(work.get());
    state.ResumeTiming();
    eng::effects().apply("glow_text", values, work.get());
  }
}
BENCHMARK(BM_GlowTextKernel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
