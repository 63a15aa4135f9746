// The common dialogs: one frame of an alert coming in (its tweens), and opening a picker of forty
// rows up to its first frame. No renderer is installed: the figures are the dialogs' own work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/screen_runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/_R.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/options.hpp"

namespace {

using namespace morvane;

struct DialogWorld {
  eng::Engine engine;
  Storyboard* board = nullptr;
  DialogWorld() {
    board = &bench::loadScreenRuntime();
    dialog::registerMessageDialogs();
    dialog::registerOptionPickers();
    ScenePtr main = board->newScene();
    board->root->insert(main);
  }
  // Steps until no dialog is loaded under `name`.
  void close(const std::string& name) {
    if (ScenePtr s = board->getScene(name)) board->removeScene(s);
    engine.step();
  }
};

// Each iteration is one frame of the entry (the backdrop, band, title, message and picture tweens);
// a new alert is opened, untimed, whenever the last one has come in.
void BM_MessageDialogEnterFrame(benchmark::State& state) {
  DialogWorld world;
  ScenePtr alert;
  int frames = 0, opened = 0;
  for (auto _ : state) {
    if (!alert || alert->lifecycle == SceneDef::shown) {
      state.PauseTiming();
      if (alert) world.close("dialog.alert");
      alert = world.board->showOverlay(
          "dialog.alert", {.data = Json{{"title", "網路連線不穩定"}, {"msg", "請稍候再試"}, {"icon", "img/head/dizzy.png"}}});
      world.engine.step();  // beforeEnter builds it
      ++opened;
      state.ResumeTiming();
    }
    world.engine.step();
    ++frames;
  }
  state.counters["framesPerEntry"] = opened ? double(frames) / opened : 0;
}
BENCHMARK(BM_MessageDialogEnterFrame)->Unit(benchmark::kMillisecond);

// Opening "dialog.options" with forty rows and a title, and its first frame (the panel, the scroll
// view and every row built, the current row marked).
void BM_OptionPickerOpen40(benchmark::State& state) {
  DialogWorld world;
  auto list = std::make_shared<Json>(Json::array());
  for (int i = 1; i <= 40; ++i) list->push_back(Json{{"text", "第" + std::to_string(i) + "個題庫"}, {"value", i}});
  for (auto _ : state) {
    ScenePtr picker = world.board->showOverlay(
        "dialog.options", {.options = dialog::PickerOptions{.list = list, .value = 3, .title = "請選擇題庫"}});
    world.engine.step();
    benchmark::DoNotOptimize(picker->lifecycle);
    state.PauseTiming();
    world.close("dialog.options");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OptionPickerOpen40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
