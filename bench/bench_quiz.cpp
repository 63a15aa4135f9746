// Cleaning a stage reply's question list: 10 questions with padded options, no-break spaces, names
// of categories and subjects, and sponsor logos.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/user_world.hpp"
#include "src/ext/_SESSION/session_quiz.hpp"

namespace {

void BM_CleanQuiz(benchmark::State& state) {
  bench::UserWorld world;
  morvane::DS& ds = world.ds;
  ds.load("c1");
  ds.load("skill");
  const std::string nbsp4 = "\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0";
  const char* subjects[][2] = {{"理科", "數學"}, {"文科", "歷史"}, {"藝文", "音樂"}, {"流行", "科技"},
                               {"娛樂", "電影"}, {"生活", "飲食"}};
  morvane::Json list = morvane::Json::array();
  for (int i = 0; i < 10; ++i) {
    const auto& [c1, c2] = subjects[i % 6];
    list.push_back(morvane::Json{{"id", 1000 + i},
                                 {"q", "下列哪一個選項是正確的答案？第" + std::to_string(i) + "題"},
                                 {"o", {"  正確答案  ", "錯誤" + nbsp4 + "\xC2\xA0\xC2\xA0選項", "另一個錯誤選項", "\t最後一個\n"}},
                                 {"c1", c1},
                                 {"c2", c2},
                                 {"p", i % 3 ? "" : "sponsor_" + std::to_string(i % 2) + ".png"},
                                 {"v", i % 3 ? "" : "贊助商"}});
  }
  // The reply's list is cleaned in place: each round gets a fresh copy, made outside the measured time.
  for (auto _ : state) {
    morvane::Json reply = list;
    const auto start = std::chrono::steady_clock::now();
    morvane::CleanedQuiz cleaned = morvane::cleanQuiz(ds, std::move(reply));
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(cleaned);
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_CleanQuiz)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
