// A whole stage match without a window, against the local server: from opening the matchmaking
// (the reservation, the search, the question fetch, the fee and the booking) through five rounds of
// ten ticks that nobody answers to the results with their outcome, unlock and match log. About 85 s
// of virtual time a match (target below 100 ms of wall time, Release).
#include <benchmark/benchmark.h>

#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/harness/stage_client.hpp"

namespace {

using morvane::Json;
using morvane::testing::StageClient;

bool sentLog(const StageClient& c, std::size_t from) {
  for (std::size_t i = from; i < c.runLog.size(); ++i)
    if (c.runLog[i].contains("http") && c.runLog[i]["http"].get<std::string>().find("log/event_2.php") != std::string::npos)
      return true;
  return false;
}

void BM_StageMatchHeadless(benchmark::State& state) {
  morvane::test::LocalServerFixture server;
  server.switches().setReplayScenario("all_timeout");
  morvane::testing::TempFolder folder;
  StageClient c(server, folder.path(), {.debug = false});
  if (c.signIn() != "login_success") return state.SkipWithError("the sign-in failed");
  morvane::storyboard().gotoScene("home");
  c.step();
  double virtualMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    c.user().data().setCoin(1000);
    morvane::GameOptions o;
    o.mode = "pve";
    o.stage = "taipei";
    c.session().match().initGame(o);
    c.game().rule.merge(Json{{"round", 5}, {"time", 10}});
    const std::size_t logFrom = c.runLog.size();
    const double from = c.now();
    state.ResumeTiming();

    morvane::storyboard().showOverlay("dialog.match");
    const bool done = c.stepUntil([&] {
      return c.current() == "fin" && sentLog(c, logFrom) && !morvane::recordChannel(c.user()).isBusy();
    }, 12000);

    state.PauseTiming();
    virtualMs += c.now() - from;
    if (!done) return state.SkipWithError("the match did not reach its results");
    morvane::storyboard().gotoScene("home");
    c.advance(1500);
    c.runLog.clear();
    state.ResumeTiming();
  }
  state.counters["virtual_s"] = benchmark::Counter(virtualMs / 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StageMatchHeadless)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
