// The live room service on one notification with a full live table: the writer filter and the
// checks of the record, as every device runs them on each property change (target below 50 µs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/live/service_live.hpp"

namespace {

using morvane::Json;

Json seat(const std::string& uid) {
  return Json{{"uid", uid}, {"fbid", "1234567890"}, {"name", "玩家" + uid}, {"avatar", "user_1"}};
}

// A live table in round 5 of 7: seats, rule, prize, step, question and both answer lists.
Json fullTable() {
  Json q{{"id", 812}, {"q", "下列哪一個城市是日本的首都？"}, {"o", {"東京", "大阪", "京都", "名古屋"}}, {"c1", "地理"},
         {"c2", "亞洲"}, {"p", "logo_812.png"}, {"v", 1}, {"seq", {3, 1, 4, 2}}, {"c1id", 3}, {"c2id", 17}};
  return Json{{"host", seat("h")}, {"pa", seat("a")}, {"pb", seat("b")},
              {"rule", {{"round", 7}, {"time", 10}, {"privacy", "public"}, {"stage", "tutor"}, {"music", "live_1"}, {"room", "tutor"}}},
              {"prize", "h:item#chest_3=1"}, {"stepNo", 9}, {"stepAction", "round_start"}, {"roundNow", 5}, {"q", q},
              {"aa", Json::parse("[[1,3],[2,4],[1,2],[1,6],[3,5]]")}, {"ab", Json::parse("[[1,5],[1,4],[4,8],[1,1],[1,3]]")},
              {"host_rematch", 1}, {"pa_rematch", 1}};
}

void BM_RoomInfoChanged(benchmark::State& state) {
  eng::Engine engine;
  const std::string base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
  std::string dir = base;
  if (!::mkdtemp(dir.data())) std::abort();
  eng::io::setRoots({dir, dir, dir});
  morvane::loadCmd();
  morvane::loadBot();
  morvane::DS ds;
  morvane::data::addGameDataSets(ds);
  morvane::data::loadRule();
  std::shared_ptr<morvane::GameRecord> game;
  Json series;
  auto match = morvane::installMatchEngine(ds, game, series);
  morvane::match::ServiceHooks hooks;
  hooks.engine = [&match] { return match.get(); };
  hooks.ownUid = [] { return std::string("z"); };  // a member of the audience
  auto svc = morvane::live::makeLiveService(hooks);
  game->mode = "live";
  game->state = "round_start";
  const Json table = fullTable();
  svc->on_room_info_changed(Json{{"rid", "r"}, {"data", table}});  // the room as first seen
  // Each notification: pb's current answer, written by its holder.
  Json events[2];
  for (int i = 0; i < 2; ++i) {
    Json t = table;
    t["ab"][4] = Json::array({1, 3 + i});
    events[i] = Json{{"rid", "r"}, {"owner", "b"}, {"data", t}, {"lock", {{"host", "h"}, {"pa", "a"}, {"pb", "b"}}}};
  }
  int n = 0;
  for (auto _ : state) {
    svc->on_room_info_changed(events[n++ & 1]);
    if ((n & 1023) == 0) morvane::CMD().clear();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RoomInfoChanged);

}  // namespace

BENCHMARK_MAIN();
