// The answer area of the match scene. BM_AnswerAreaTickFrame: one frame step (no renderer) inside
// a tick of a 10 s round: both rings' sequences running, the seconds label spinning, a flare's
// particles in flight and a bonus pop-up rising. Each tick (60 frames) is started again, untimed:
// the label, both rings, a flare and a pop-up, then two frames so the pop-up is made. Counters:
// the flare's mean live particles, the tasks running at a tick's start, the set's children.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/room/answerArea.hpp"
#include "src/ui/room/buttons.hpp"
#include "src/ui/room/clock.hpp"

namespace {

void BM_AnswerAreaTickFrame(benchmark::State& state) {
  eng::Engine engine;
  bench::loadQuietRuntime();
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  morvane::loadAudioEx();
  morvane::ResourceCache& cache = morvane::loadR();
  const morvane::Json full = morvane::makeResourceManifest();
  morvane::Json particles = morvane::Json::object();
  for (const char* t : {"answer_flare", "clock_smok", "clock_beam"}) particles[t] = full["particle"][t];
  morvane::Json manifest = {{"sheet", full["sheet"]}, {"bitmapFont", {"flat"}}, {"particle", particles}};
  cache.preloadAll(manifest);
  morvane::loadStoryboard();
  morvane::loadUiKit();
  eng::Fx::startUpdates();
  auto game = std::make_shared<morvane::GameRecord>();
  game->mode = "pvf";
  game->isPlayer = true;
  game->booster.score = 1;
  morvane::declareGlobal("_GAME", game);
  morvane::registerRoomAnswerModules();

  eng::Group* parent = morvane::storyboard().getLayer("hud");
  const double h = morvane::H() * 0.48;
  morvane::GROUP({.set = {.y = morvane::BOTTOM(30) - h / 2, .id = "scoreBarP1", .parent = parent}});
  morvane::RECT({.set = {.width = 12, .height = h, .parent = static_cast<eng::Group*>(morvane::field(*parent, "scoreBarP1").get())}});
  auto clock = std::dynamic_pointer_cast<morvane::RoundClock>(
      morvane::UI({.options = {{"path", "ui.room.clock"}}, .parent = parent}));
  auto set = std::dynamic_pointer_cast<morvane::AnswerButtons>(
      morvane::UI({.options = {{"path", "ui.room.buttons"}}, .parent = parent}));
  set->setAnswer(morvane::Json::array({"一", "二", "三", "四"}), true);
  set->show();
  clock->reset(10);
  clock->show();
  engine.advance(600);

  int frame = 0, tick = 0;
  double particleFrames = 0, tasks = 0;
  for (auto _ : state) {
    if (frame++ % 60 == 0) {
      state.PauseTiming();
      tick = tick % 9 + 1;
      if (tick == 1) clock->reset(10);
      clock->setText(10 - tick);
      clock->seGaugeUser(tick);
      clock->seGaugeRival(tick);
      set->showButtonEffect(1 + tick % 4, "flare", "p1");
      set->showBoosterPlus("p1", false);
      engine.step();
      engine.step();
      tasks += morvane::info().total;
      state.ResumeTiming();
    }
    engine.step();
    if (const eng::Emitter* flare = eng::Fx::find("emtAnsFlare_p1")) particleFrames += flare->particleCount();
  }
  // Means over the measured frames: the flare's live particles, the tasks at each tick's start.
  state.counters["flareParticles"] = particleFrames / std::max(1, frame);
  state.counters["tasksAtTick"] = tasks / std::max(1, (frame + 59) / 60);
  state.counters["setChildren"] = static_cast<double>(set->childCount());
}
BENCHMARK(BM_AnswerAreaTickFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
