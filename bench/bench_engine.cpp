// One frame step of a busy scene: 10,000 display objects, 1,000 running tweens, 1,000 pending timers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"

namespace {

// Builds the whole scene before timing, then runs one engine step per iteration and clocks each
// step itself beside the library's own timing. The scene holds 100 groups of 99 rectangles: 9,900
// rectangles, 100 groups and the stage, so the objects counter reads 10,001. Tweens and timers are
// set so far ahead that the load stays the same from the first frame to the last.
void BM_FrameStep(benchmark::State& state) {
  eng::Engine engine;
  auto& rng = engine.rng();
  std::vector<std::shared_ptr<eng::Rect>> rects;
  for (int g = 0; g < 100; ++g) {
    auto group = std::make_shared<eng::Group>();
    eng::stage().insert(group);
    for (int i = 0; i < 99; ++i) {
      auto r = std::make_shared<eng::Rect>(10, 10);
      r->setPosition(rng.uniformInt(-160, 160), rng.uniformInt(-240, 240));
      group->insert(r);
      // The flat list lets the tweens pick every ninth rectangle across the groups: the last index
      // is 999 * 9 = 8,991, below 9,900, and no rectangle gets two tweens.
      rects.push_back(r);
    }
  }
  // Tweens that never finish during the run, so 1,000 are always running.
  for (int i = 0; i < 1000; ++i)
    eng::tweenTo(rects[static_cast<std::size_t>(i) * 9], {.x = 100, .y = -50, .alpha = 0.5, .timeMs = 1e9,
                                                        .easing = eng::easing::inOutSine});
  // Timers far in the future: all pending.
  for (int i = 0; i < 1000; ++i) eng::after(1e9 + i, [](const eng::TimerEvent&) {});

  double totalUs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.step();
    totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }

  state.counters["objects"] = 1 + 100 + static_cast<double>(rects.size());
  // Read after the loop, so a tween or timer that had ended during the run would show as a count
  // below 1,000.
  state.counters["tweens"] = static_cast<double>(eng::tweens().activeCount());
  state.counters["timers"] = static_cast<double>(eng::timers().activeCount());
  state.counters["us_per_frame"] = totalUs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
