// BM_FinSequenceFrame: one frame of the results at the peak of their sequence: the win flare, the
// confetti and the coin spray (a stage win of 1,250,000 coins) all emitting, inside the scene's
// parts; the timed part is one frame step with the particle library's update.
#include <benchmark/benchmark.h>

#include "bench/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/fin/fin.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/fin/parts.hpp"
#include "src/ui/fin/picture.hpp"
#include "src/ui/fin/reward.hpp"

namespace {

void BM_FinSequenceFrame(benchmark::State& state) {
  eng::Engine engine;
  bench::loadQuietRuntime();
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  morvane::loadAudioEx();
  morvane::loadStoryboard();
  morvane::Json manifest = morvane::makeResourceManifest();
  morvane::loadR().preloadAll(manifest);
  morvane::loadUiKit();
  morvane::registerCommonWidgets();
  morvane::registerFinWidgetModules();
  eng::Fx::startUpdates();

  auto game = std::make_shared<morvane::GameRecord>();
  game->mode = "pve";
  game->p1 = std::make_shared<morvane::PlayerRecord>();
  game->p1->uid = "u1";
  game->p2 = std::make_shared<morvane::PlayerRecord>();
  game->p2->uid = "rival";
  game->winner = "u1";
  game->reward = morvane::Json{{"coin", 1250000}, {"exp", 40}};
  morvane::declareGlobal("_GAME", game);

  auto root = std::make_shared<eng::Group>();
  morvane::storyboard().root->insert(root);
  const auto part = [&](const char* path, morvane::Json options = morvane::Json::object()) {
    options["path"] = path;
    return morvane::UI({.options = options, .parent = root.get()});
  };
  auto bg = std::dynamic_pointer_cast<morvane::FinBackground>(part("ui.fin.bg"));
  part("ui.fin.picture", {{"style", "left"}, {"id", "p1"}});
  part("ui.fin.picture", {{"style", "right"}, {"id", "p2"}});
  auto confetti = std::dynamic_pointer_cast<morvane::Confetti>(part("ui.fin.confetti"));
  bg->show(0);
  std::shared_ptr<morvane::CoinSpray> spray;
  std::size_t particles = 0, peaks = 0;
  // The effects at their peak: the flare and confetti running, a fresh spray whose emitters started
  // after its first frame and are near their fullest; started again every half second.
  const auto peak = [&] {
    if (spray) spray->removeSelf();
    spray = std::dynamic_pointer_cast<morvane::CoinSpray>(part("ui.fin.rewardAnimation"));
    bg->showFlare();
    if (confetti && confetti->emitter) confetti->emitter->start(2000);
    spray->play();
    engine.advance(600);
    for (const char* name : {"emtWinFlare", "emtWinConfetti", morvane::CoinSpray::kCoin, morvane::CoinSpray::kFlare})
      if (auto* fx = eng::Fx::find(name)) particles += fx->particles().size();
    ++peaks;
  };
  peak();
  std::size_t frames = 0;
  for (auto _ : state) {
    if (++frames % 30 == 0) {
      state.PauseTiming();
      peak();
      state.ResumeTiming();
    }
    engine.step();
  }
  state.counters["particles"] = double(particles) / double(peaks);  // live at each peak, on average
}
BENCHMARK(BM_FinSequenceFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
