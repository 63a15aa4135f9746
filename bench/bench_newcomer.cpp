// A newcomer's whole first run, headless: a fresh server and phone, loading, the guest start, the
// tutorial match, its results and the home's bank step, in wall time.
#include <benchmark/benchmark.h>

#include "tests/app/newcomer_road.hpp"
#include "tests/harness/stage_client.hpp"

namespace {

using namespace morvane;
using namespace morvane::testing;

void BM_NewcomerHeadless(benchmark::State& state) {
  for (auto _ : state) {
    test::LocalServerFixture server{newcomerServerOptions()};
    server.switches().setReplayScenario("all_wrong");
    TempFolder folder;
    NewcomerPhone phone(server, folder.path());
    const std::string stop = playFirstRun(phone);
    if (!stop.empty()) {
      state.SkipWithError(("the run stopped at: " + stop).c_str());
      break;
    }
  }
}
BENCHMARK(BM_NewcomerHeadless)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
