// Refereeing a 7-round live match and making its headline, as the results scene does on entry.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/match_world.hpp"
#include "src/ext/_SESSION/session_game.hpp"

namespace {

void BM_RefereeGame(benchmark::State& state) {
  bench::MatchWorld world;
  auto& match = world.match;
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
    // The first letter of the uid picks the side, so "a" gets pa and "b" gets pb, never both.
    s.pa = uid[0] == 'a';
    s.pb = !s.pa;
    match->setPlayer(s);
  }
  morvane::GameRecord& g = *world.game;
  g.uid = "h";
  for (int i = 1; i <= 7; ++i) {
    // The second numbers run in opposite directions and meet at round 4: round 3 stores {2, 3} for
    // a and {1, 5} for b, round 4 {1, 4} and {3, 4}.
    morvane::setAnswerAt(g.aa, i, {i % 3 ? 1 : 2, i});
    morvane::setAnswerAt(g.ab, i, {i % 2 ? 1 : 3, 8 - i});
  }
  g.giveup = "b";  // pb gave up in the last round
  std::string title;
  for (auto _ : state) {
    // The record is shared by all iterations, so the flag and reason are put back before each
    // pass.
    g.isRefereeGameFinished = false;
    g.reason.clear();
    morvane::refereeGame(*match);
    title = morvane::getGameResultTitle(g);
    benchmark::DoNotOptimize(title);
  }
  // Checked once, outside the timed loop, on the last title; it ties the giveup uid "b" to the
  // seat name "player b".
  if (title != "player b 投降") state.SkipWithError("unexpected title");
}
BENCHMARK(BM_RefereeGame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
