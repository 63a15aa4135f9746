// The live intermission over a running match: the overlay in "explain" with one answer missing, its
// countdown running and eight bullet comments in flight; one frame of the engine per iteration. No
// renderer is installed: the figure is the overlay's own work per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/match_world.hpp"
#include "bench/screen_runtime.hpp"
#include "engine/audio/audio.hpp"
#include "engine/driver/driver.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/roundPicture.hpp"

namespace {

using namespace morvane;

void BM_HintFrame(benchmark::State& state) {
  bench::MatchWorld world;
  Storyboard& board = bench::loadScreenRuntime();
  registerGearModule();
  registerRoundPictureModule();
  registerChatBubbleModule();
  registerBarrModule();
  dialog::registerMatchDialogs();
  dialog::roomDialogPorts().engine = [&world] { return world.match.get(); };
  dialog::matchDialogPorts().isConnected = [] { return true; };
  ScenePtr main = board.newScene();
  board.root->insert(main);
  GameRecord& g = *world.game;
  g.mode = "live";
  g.uid = "h";
  g.isHost = true;
  g.host = HostRecord{.uid = "h", .fbid = "", .name = "主持人", .avatar = ""};
  g.pa = g.p1 = bench::seatRecord("pa", "阿明");
  g.pb = g.p2 = bench::seatRecord("pb", "小華");
  g.roundNow = 2;
  g.timeNow = 10;
  setAnswerAt(g.aa, 2, AnswerEntry{1, 3});

  ScenePtr hint = board.showOverlay("dialog.hint", {.data = Json{{"mode", "explain"}, {"round", 2}}});
  for (int i = 0; i < 120 && hint->lifecycle != SceneDef::shown; ++i) world.engine.step();
  auto* overlay = dynamic_cast<match::HintOverlay*>(hint.get());
  auto* layer = overlay ? dynamic_cast<Barr*>(&overlay->barr()) : nullptr;
  if (!overlay || !layer) {
    state.SkipWithError("the intermission did not open");
    return;
  }
  const auto refill = [&] {
    for (std::size_t n = layer->transList.size(); n < 8; ++n) overlay->barr().add("加油加油", "0");
  };
  refill();
  eng::Driver driver(world.engine);
  std::size_t frames = 0;
  for (auto _ : state) {
    if (++frames % 460 == 0) {  // the countdown has run out (7.2 s and the choice's fade): wait again
      state.PauseTiming();
      refill();
      driver.tap("dialog.hint.btnWait");
      state.ResumeTiming();
    }
    world.engine.step();
  }
  state.counters["bubbles"] = static_cast<double>(layer->transList.size());
}
BENCHMARK(BM_HintFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
