// The tutorial presenter on the second home grid (the tests' home world):
// BM_TutorZoomFrame/0: one frame while the presenter's zoom of the root runs toward the bank tile,
//   with the rectangular spotlight and the dark layer shown: the transitions of the root, the hole
//   and the fades, without drawing.
// BM_TutorZoomFrame/1: the same frame drawn by the renderer (the whole zoomed screen changes).
#include <benchmark/benchmark.h>

#include "engine/render/renderer.hpp"
#include "src/dialog/tutor.hpp"
#include "tests/src/home/home_world.hpp"

namespace {

using namespace morvane;

void BM_TutorZoomFrame(benchmark::State& state) {
  morvane::testing::HomeWorld h;
  setLogOutput([](const std::string&) {});
  eng::engine().wall().set(1'700'000'000);
  worker().wakeup();
  dialog::registerTutorPresenter();
  h.open();
  auto bank = h.tile("ui.tile.v2.bank");
  if (!bank) return state.SkipWithError("no bank tile");
  std::unique_ptr<eng::Renderer> renderer;
  if (state.range(0)) {
    renderer = std::make_unique<eng::Renderer>();
    renderer->installHooks();
  }
  auto t = std::dynamic_pointer_cast<dialog::TutorPresenter>(h.w.sb.board.showOverlay("dialog.tutor"));
  h.w.sb.settle();
  if (!t) return state.SkipWithError("no presenter");
  t->setTouchArea({.target = bank});
  t->setMask({.style = "rect", .target = bank});
  t->showMask();
  const auto zoom = [&] { t->zoom({.target = bank, .scale = 1.2, .time = 500, .slowZoomIn = 5000}); };
  zoom();
  std::int64_t frames = 0;
  for (auto _ : state) {
    // A zoom always running: started again once its slow part has ended.
    if (++frames % 300 == 0) zoom();
    h.w.sb.rt.engine.step(eng::kFrameMs);
    if (renderer) renderer->render(eng::stage());
  }
}
BENCHMARK(BM_TutorZoomFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
