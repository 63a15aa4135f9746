// A stage win applied to the player record: coins, experience, a drop of three draws (the drop buff
// of dice_2) and the statistics, then the match log record built. Saving and the server unlock are
// not part of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/runtime.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/item.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_game.hpp"

namespace {

void BM_MatchOutcomeWin(benchmark::State& state) {
  eng::Engine engine;
  const std::string base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
  std::string dir = base;
  if (!::mkdtemp(dir.data())) std::abort();
  eng::io::setRoots({dir, dir, dir});
  bench::loadQuietRuntime();
  morvane::DS ds;
  morvane::data::addGameDataSets(ds);
  morvane::Session& session = morvane::loadSession(ds);
  session.load();
  morvane::User& user = morvane::USER();
  user.set("uid", "7");
  user.data().stat["playTotal"] = 10;  // past the first three matches' fixed prizes
  const double dice = morvane::data::findItem(ds, "dice_2")->id;

  morvane::GameOptions o;
  o.mode = "pve";
  o.stage = std::string("kyoto");
  session.match().initGame(o);
  morvane::GameRecord& g = *session.game;
  g.rule.merge(morvane::Json{{"bet", 10}, {"round", 5}, {"expWin", 3}});
  morvane::SeatOptions rival;
  rival.uid = "r1";
  rival.isPlayer = true;
  rival.pb = true;
  session.match().setPlayer(rival);
  for (int i = 0; i < 5; ++i) g.aa.push_back(morvane::AnswerEntry{i < 4 ? 1 : 2, 3});
  g.au = g.aa;
  g.quiz = morvane::Json::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}, {{"id", 4}}, {{"id", 5}}});

  for (auto _ : state) {
    user.data().buff["drop_id"] = dice;
    user.data().buff["drop_count"] = 2;
    g.isOutcomeSettled = false;  // each round stands for a match of its own
    morvane::applyOutcome(user, "win");
    benchmark::DoNotOptimize(morvane::pveLogRecord(user));
  }
  if (g.reward["prize"].size() != 3) state.SkipWithError("the win did not draw three drops");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MatchOutcomeWin)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
