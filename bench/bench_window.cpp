// BM_WindowPulsingButton: the game's real loop (real clock, 60 frames a second) showing one pulsing
// button over a full-screen gradient in a window of 0.75 of the 640 x 1136 frame, for the argument's
// seconds of wall time. Needs a display: run it under a virtual one (xvfb-run -a bench/bench_window).
// Counters: cpu_share = this process's CPU time (user and system, every thread) over the wall time;
// frames = frames presented; sent_per_frame = window pixels sent to the display per presented frame.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window.hpp"
#include "bench/fixtures/pulse_button.hpp"

namespace {

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_WindowPulsingButton(benchmark::State& state) {
  if (!eng::Window::displayAvailable()) return state.SkipWithError("no display: run under xvfb-run");
  const double seconds = double(state.range(0));
  eng::Engine engine(eng::EngineOptions{.virtualClock = false});
  eng::device().setPixelSize(640, 1136);
  eng::Renderer renderer;
  renderer.installHooks();
  auto bg = std::make_shared<eng::Rect>(320, 568);
  eng::LinearGradient slanted;
  slanted.p2 = {0.3, 1};
  slanted.stops = {{0, {0.17, 0.35, 0.46, 1}}, {0.6, {0.31, 0.26, 0.46, 1}}, {1, {0.12, 0.10, 0.20, 1}}};
  bg->setFill(eng::Paint::linear(slanted));
  eng::stage().insert(bg);
  const auto button = bench::addPulseButton(0, 150);

  eng::Window window;
  if (!window.open({.title = "pulse", .frameWidth = 640, .frameHeight = 1136, .windowScale = 0.75,
                    .suspendOnFocusLoss = false},
                   eng::engineHandlers(renderer)))
    return state.SkipWithError("the window did not open");
  engine.addPump([&window] { window.pollEvents(); });
  renderer.attach(engine, eng::stage(), [&](cairo_surface_t* frame, bool changed) {
    window.present(frame, changed, renderer.drawnAreas());
  });
  engine.onFrame([&](const eng::FrameEvent& ev) {
    const double s = 1 + 0.04 * std::sin(ev.timeMs / 1000 * 2 * 3.14159265);  // one pulse a second
    button->setScale(s, s);
    if (ev.timeMs >= seconds * 1000) engine.requestExit();
  });
  for (auto _ : state) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    engine.run();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    state.counters["cpu_share"] = cpu / wall;
  }
  state.counters["frames"] = double(window.framesPresented());
  state.counters["sent_per_frame"] =
      window.framesPresented() ? double(window.pixelsSent()) / double(window.framesPresented()) : 0;
}
BENCHMARK(BM_WindowPulsingButton)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
