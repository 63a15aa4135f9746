// Scoring a seat over a whole match: 10 rounds with a skill map, a score buff and the score booster.
#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <vector>

#include "bench/match_world.hpp"

namespace {

void BM_GetScore(benchmark::State& state) {
  bench::MatchWorld world;
  auto& match = world.match;
  auto& game = world.game;
  match->hooks().getSkillPlus = [](int id) { return id % 5; };
  morvane::SeatOptions seat;
  seat.uid = "u1";
  seat.isPlayer = true;
  seat.pa = true;
  seat.skill = std::map<int, double>{{1, 3}, {2, 5}, {3, 1}};
  seat.buff = std::vector<std::optional<double>>{10, 0, 0, 0};
  seat.booster = morvane::Booster{0, 1, 0};
  match->setPlayer(seat);
  morvane::MatchRule rule;
  rule.round = 10;
  rule.time = 12;
  morvane::Json quiz = morvane::Json::array();
  for (int i = 1; i <= 10; ++i) {
    // The ids cycle 1, 2, 3, 0, so rounds 4 and 8 carry id 0, which has no entry in the seat's
    // skill map, while the other eight rounds find one.
    quiz.push_back(morvane::Json{{"c2id", i % 4}});
    // Rounds 3, 6 and 9 store 2 and the other seven store 1; the second value climbs from 1 to 10,
    // staying below rule.time.
    morvane::setAnswerAt(game->aa, i, {i % 3 ? 1 : 2, i});
  }
  morvane::PlayerRecord& pa = *game->pa;
  // Setup stays outside the loop, so only getScore is timed; DoNotOptimize keeps its otherwise
  // unused result from being discarded.
  for (auto _ : state) benchmark::DoNotOptimize(match->getScore(pa, rule, quiz));
}
BENCHMARK(BM_GetScore);

}  // namespace

BENCHMARK_MAIN();
