// The particle library and bitmap texts. BM_ParticlesFrame: ten emitters with about 1,200 live
// particles and one force field; the timed part is the library's update of one frame, and the
// counter render_ms is the median full render of that frame at scale 2 (640 x 960).
// BM_BitmapTextLayout: setText and measuring of a ten-character counter in the font "number".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"

namespace {

// Measures a particle update and a bitmap text layout, each on its own engine and renderer. The
// particle run draws its own sprite image, brings ten emitters to a steady state, then times
// updates alone while collecting render times by hand; this helper reduces those to one figure. It
// takes its vector by value because nth_element reorders it, gives 0 for an empty one, and for an
// even count returns the upper middle value: {4, 1, 3, 2} gives 3.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_ParticlesFrame(benchmark::State& state) {
  eng::Engine engine;
  eng::Renderer renderer;
  eng::device().setPixelSize(640, 960);
  renderer.installHooks();
  const auto spark = std::filesystem::temp_directory_path() / "morvane_bench_spark.png";
  {
    eng::Surface s = eng::makeSurface(16, 16);
    eng::Cairo cr(cairo_create(s.get()));
    // A white dot, opaque at the centre and fully transparent at radius 8. A gradient continues
    // its last colour outwards, so the corners of the 16 x 16 image stay transparent too.
    cairo_pattern_t* dot = cairo_pattern_create_radial(8, 8, 0, 8, 8, 8);
    cairo_pattern_add_color_stop_rgba(dot, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(dot, 1, 1, 1, 1, 0);
    cairo_set_source(cr.get(), dot);
    cairo_paint(cr.get());
    cairo_pattern_destroy(dot);
    // The context is released before the surface is written, so no drawing is still tied to it.
    cr.reset();
    eng::writePng(s.get(), spark.string());
  }
  eng::ParticleProps p;
  p.imagePath = spark.string();
  p.speed = 80;
  p.speedVar = 60;
  p.directionSpread = 90;
  p.life = 2000;
  p.fadeOutDelay = 1000;
  p.fadeOutSpeed = 0.5;
  p.spin = 90;
  p.weight = 0.3;
  p.blend = eng::BlendMode::Add;
  p.colorStart = {1, 0.8, 0.4, 1};
  // The emitters below attach this type by its name, so it is registered before them.
  eng::Fx::registerType("spark", p);
  for (int i = 0; i < 10; ++i) {
    const std::string name = "e" + std::to_string(i);
    auto group = std::make_shared<eng::Group>();
    eng::stage().insert(group);
    // The emitters stand 30 apart, from x = -135 to x = 135, symmetrical about the centre.
    eng::Fx::createEmitter(name, -135 + i * 30, 150, 0, false, true, false, group);
    eng::Fx::attach(name, "spark", 60, 99999, 0);
    eng::Fx::start(name);
  }
  eng::Fx::createField("wind", 0, 0, 200, 4, 0);
  // At about 16.7 ms a frame this is some 2.5 s, longer than the particle life of 2000, so the
  // first particles have already run their course when timing begins.
  for (int i = 0; i < 150; ++i) eng::Fx::update(eng::kFrameMs);  // to the steady count
  std::vector<double> render;
  for (auto _ : state) {
    eng::Fx::update(eng::kFrameMs);
    state.PauseTiming();
    const auto t0 = std::chrono::steady_clock::now();
    // Rendered while the benchmark's timer is paused, so the cost goes into render_ms and not into
    // the reported time.
    renderer.render(eng::stage());
    render.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    state.ResumeTiming();
  }
  int live = 0;
  for (int i = 0; i < 10; ++i) live += eng::Fx::find("e" + std::to_string(i))->particleCount();
  state.counters["particles"] = live;
  state.counters["render_ms"] = median(render);
  // The particle type refers to the image by path, so the file is removed only after the last
  // render.
  std::filesystem::remove(spark);
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMicrosecond);

void BM_BitmapTextLayout(benchmark::State& state) {
  eng::Engine engine;
  eng::Renderer renderer;
  renderer.installHooks();
  auto text = std::make_shared<eng::BitmapText>("0000000000", "number", 30);
  const std::string counters[] = {"1234567890", "0987654321"};
  int i = 0;
  for (auto _ : state) {
    // The index flips 1, 0, 1, so each call sets a text different from the current one, starting
    // with "0987654321" over the zeros; an unchanged text could make setText cheaper.
    text->setText(counters[i ^= 1]);
    // Reading the size makes measuring part of the timed work.
    benchmark::DoNotOptimize(text->width() + text->height());
  }
  state.counters["glyphs"] = double(text->pieces().size());
}
BENCHMARK(BM_BitmapTextLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
