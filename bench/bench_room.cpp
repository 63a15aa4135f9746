// BM_RoomTickFrame: one frame of the whole real match screen of a stage match at tick 5 of round 1,
// against the local server: rain over the room, both portraits' thinking rings turning, the speed
// lines and the rival's gauge counting up. The update is the engine's
// frame step (the widgets, tweens, timers, particles and the command thread); the render draws the
// frame at 640 x 1136 through the renderer's damage regions. Counters: update and render ms a frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/render/renderer.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/room/room.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/scoreBar.hpp"
#include "tests/harness/stage_client.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using morvane::Json;

void BM_RoomTickFrame(benchmark::State& state) {
  morvane::server::ServerOptions options;
  options.seed = 36036;
  morvane::test::LocalServerFixture server{options};
  server.switches().setReplayScenario("2_correct");
  morvane::testing::TempFolder folder;
  morvane::testing::StageClient c(server, folder.path(), {.debug = false, .realRoom = true});
  if (c.signIn() != "login_success") return state.SkipWithError("the sign-in failed");
  c.user().data().setCoin(1000);
  morvane::storyboard().gotoScene("home");
  c.step();
  morvane::GameOptions o;
  o.mode = "pve";
  o.stage = "taipei";
  c.session().match().initGame(o);
  c.game().rule.merge(Json{{"round", 5}, {"time", 10}, {"bet", 100}});
  morvane::storyboard().showOverlay("dialog.match");
  const auto untilTick = [&](int tick) {
    return c.stepUntil([&] { return c.game().roundNow == 1 && c.game().timeNow == tick; }, 4000);
  };
  // The user has not answered yet, so the round runs on to tick 5.
  if (!untilTick(5)) return state.SkipWithError("round 1 never reached tick 5");
  auto room = std::dynamic_pointer_cast<morvane::MatchRoom>(morvane::storyboard().getScene("room"));
  if (!room) return state.SkipWithError("no match scene");
  room->bgWidget->setEffect(std::string("rain"));
  room->p1().thinking().start();
  room->p2().thinking().start();
  room->speedLine().show();
  room->bar2->setValue(600, std::nullopt, 3000.0);
  c.advance(300);

  eng::Renderer renderer;
  renderer.installHooks();
  renderer.render(eng::stage(), true);
  double updateMs = 0, renderMs = 0;
  int frames = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    c.engine().step();
    const auto t1 = Clock::now();
    renderer.render(eng::stage());
    const auto t2 = Clock::now();
    updateMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    renderMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++frames;
  }
  state.counters["update_ms"] = frames ? updateMs / frames : 0;
  state.counters["render_ms"] = frames ? renderMs / frames : 0;
}
// 40 frames stay inside tick 5 (two thirds of a second).
BENCHMARK(BM_RoomTickFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
