// Widgets. BM_MotionFrame: one frame step of 500 Bézier motions with fade-in, fade-out and
// rotation. BM_GlowLabelRepaint: setText of a glow label about 200 × 40 units, then the render at
// scale 2 that draws its new snapshot through the glow effect.
#include <benchmark/benchmark.h>

#include "bench/runtime.hpp"
#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_APP.hpp"
#include "lib/motion.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace {

void BM_MotionFrame(benchmark::State& state) {
  eng::Engine engine;
  bench::loadQuietRuntime();
  auto parent = std::make_shared<eng::Group>();
  eng::stage().insert(parent);
  std::vector<std::shared_ptr<eng::Rect>> boxes;
  for (int i = 0; i < 500; ++i) {
    boxes.push_back(std::make_shared<eng::Rect>(8, 8));
    parent->insert(boxes.back());
  }
  auto start = [&] {
    for (int i = 0; i < 500; ++i)
      morvane::motion().play(boxes[i], {.x = double(i % 100) - 50,
                                        .y = -200,
                                        .time = 1e7,  // they all stay in flight while measured
                                        .rotation = 360,
                                        .timeFadein = 200,
                                        .timeFadeout = 200});
  };
  start();
  engine.step();
  for (auto _ : state) engine.step();
  state.counters["motions"] = double(morvane::motion().count());
}
BENCHMARK(BM_MotionFrame)->Unit(benchmark::kMillisecond);

void BM_GlowLabelRepaint(benchmark::State& state) {
  eng::Engine engine;
  eng::device().setPixelSize(640, 960);
  eng::Renderer renderer;
  renderer.installHooks();
  bench::loadQuietRuntime();
  morvane::loadUiKit();
  auto label = morvane::GLOW_LABEL(
      {.text = "12,345,678,901", .fontSize = 27, .glowColor = "blue", .set = {.parent = &eng::stage()}});
  renderer.render(eng::stage(), true);
  const char* texts[2] = {"12,345,678,902", "12,345,678,901"};
  int k = 0;
  for (auto _ : state) {
    label->setText(texts[k ^= 1]);
    renderer.render(eng::stage());
  }
  state.counters["snapshot_w"] = label->snapshot()->width();
  state.counters["snapshot_h"] = label->snapshot()->height();
}
BENCHMARK(BM_GlowLabelRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
