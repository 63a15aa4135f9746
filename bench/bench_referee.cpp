// Refereeing a 7-round live match and making its headline, as the results scene does on entry.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace {

void BM_RefereeGame(benchmark::State& state) {
  eng::Engine engine;
  const std::string base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
  std::string dir = base;
  if (!::mkdtemp(dir.data())) std::abort();
  eng::io::setRoots({dir, dir, dir});
  morvane::DS ds;
  morvane::data::addGameDataSets(ds);
  morvane::data::loadRule();
  std::shared_ptr<morvane::GameRecord> game;
  morvane::Json series;
  auto match = morvane::installMatchEngine(ds, game, series);
  morvane::GameOptions o;
  o.mode = "live";
  o.rule = morvane::Json{{"round", 7}, {"time", 10}};
  match->initGame(o);
  morvane::SeatOptions host;
  host.uid = "h";
  host.name = "主持";
  host.isHost = true;
  match->setPlayer(host);
  for (const char* uid : {"a", "b"}) {
    morvane::SeatOptions s;
    s.uid = uid;
    s.name = std::string("player ") + uid;
    s.isPlayer = true;
    s.pa = uid[0] == 'a';
    s.pb = !s.pa;
    match->setPlayer(s);
  }
  morvane::GameRecord& g = *game;
  g.uid = "h";
  for (int i = 1; i <= 7; ++i) {
    morvane::setAnswerAt(g.aa, i, {i % 3 ? 1 : 2, i});
    morvane::setAnswerAt(g.ab, i, {i % 2 ? 1 : 3, 8 - i});
  }
  g.giveup = "b";  // pb gave up in the last round
  std::string title;
  for (auto _ : state) {
    g.isRefereeGameFinished = false;
    g.reason.clear();
    morvane::refereeGame(*match);
    title = morvane::getGameResultTitle(g);
    benchmark::DoNotOptimize(title);
  }
  if (title != "player b 投降") state.SkipWithError("unexpected title");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RefereeGame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
