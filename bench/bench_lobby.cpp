// The waiting rooms. BM_LobbyFrame: one frame step of the live lobby with both seats and the host
// filled, the gears turning and nine bullet comments in flight (target: update below 0.5 ms); the
// render of such a frame is reported as the counter renderMs. BM_BoxEnter: building the duel box
// and entering it: the button layer, the seats filled, the barrage layer, the prize and the gears
// (target below 3 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/screen_runtime.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_CMD.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/box/box.hpp"
#include "src/lobby/lobby.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/lobby/waitingRoom.hpp"
#include "src/ui/roomWidgets.hpp"

namespace {

using morvane::Json;

// A room's record with its seats and prize, on a runtime whose temporary files live in their own
// folder and whose resources come from the build's resource folder.
struct RoomWorld {
  eng::Engine engine;
  std::filesystem::path base = std::filesystem::temp_directory_path() / "morvane-bench-lobby";
  std::shared_ptr<morvane::GameRecord> game = std::make_shared<morvane::GameRecord>();

  explicit RoomWorld(const std::string& mode) {
    std::filesystem::create_directories(base);
    eng::io::setRoots({.documents = base.string(), .temporary = base.string()});
    bench::loadScreenRuntime();
    morvane::Json manifest = morvane::makeResourceManifest();
    morvane::loadR().preloadAll(manifest);
    morvane::loadCmd();
    morvane::registerCommonWidgets();
    morvane::registerRoomWidgets();
    morvane::registerWaitingRoomWidgets();
    game->mode = mode;
    game->uid = "h";
    game->isHost = true;
    game->isPlayer = mode == "pvf";
    game->iid = "100001";
    game->host = morvane::HostRecord{.uid = "h", .fbid = "", .name = "主持人小明", .avatar = "user_1"};
    game->pa = game->p1 = bench::seatRecord(mode == "pvf" ? "h" : "a", "玩家甲");
    game->pb = game->p2 = bench::seatRecord("b", "玩家乙");
    game->prize = "h:item#chest_3=1";
    morvane::declareGlobal("_GAME", game);
  }
  ~RoomWorld() {
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
  }
};

void BM_LobbyFrame(benchmark::State& state) {
  RoomWorld world("live");
  morvane::registerLobbyScene();
  morvane::storyboard().gotoScene("lobby");
  world.engine.advance(1500);  // entered, the seats filled
  auto lobby = std::dynamic_pointer_cast<morvane::Lobby>(morvane::storyboard().getScene("lobby"));
  if (!lobby) {
    state.SkipWithError("no lobby");
    return;
  }
  lobby->barrLayer->opt.timeMin = lobby->barrLayer->opt.timeMax = 1e9;  // nothing lands while measured
  for (int i = 0; i < 9; ++i) lobby->barrLayer->add("玩家" + std::to_string(i) + ": 加油加油", "u" + std::to_string(i));
  world.engine.advance(300);
  eng::Renderer renderer;
  renderer.installHooks();
  double renderMs = 0;
  std::size_t renders = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    world.engine.step();
    if (++frames % 20 == 0) {
      state.PauseTiming();
      const auto t0 = std::chrono::steady_clock::now();
      renderer.render(eng::stage(), true);
      renderMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      ++renders;
      state.ResumeTiming();
    }
  }
  state.counters["inFlight"] = double(lobby->barrLayer->transList.size());
  state.counters["renderMs"] = renders ? renderMs / double(renders) : 0;
}
BENCHMARK(BM_LobbyFrame)->Unit(benchmark::kMicrosecond);

// The box's own steps, run directly: what the storyboard runs on creation, before entering and
// 500 ms into the entry.
struct BenchBox : morvane::Box {
  using Box::Box;
  void buildAndEnter() {
    build();
    enter();
    fillSeats();
    gear1->start(0.8);
    gear2->start(0.8);
    buttons->show();
    showStartIfReady();
  }
};

void BM_BoxEnter(benchmark::State& state) {
  RoomWorld world("pvf");
  for (auto _ : state) {
    auto box = morvane::storyboard().newScene<BenchBox>();
    box->buildAndEnter();
    benchmark::DoNotOptimize(box->p2->uid);
    state.PauseTiming();
    morvane::storyboard().removeScene(box);
    box.reset();
    world.engine.step();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BoxEnter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
