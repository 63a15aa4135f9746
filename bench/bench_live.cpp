// The live and the duel room service on one notification with a full table of their mode: the
// writer filter and the checks of the record, as every device runs them on each property change
// (targets below 50 µs for live, 30 µs for a duel).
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
#include "src/ext/pvf/service_pvf.hpp"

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

// The world a room service runs in: an engine on temporary roots, the queue, the bots, the data
// sets and the match engine.
struct ServiceWorld {
  eng::Engine engine;
  std::string dir = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
  morvane::DS ds;
  std::shared_ptr<morvane::GameRecord> game;
  Json series;
  std::unique_ptr<morvane::SessionGame> match;

  ServiceWorld() {
    if (!::mkdtemp(dir.data())) std::abort();
    eng::io::setRoots({dir, dir, dir});
    morvane::loadCmd();
    morvane::loadBot();
    morvane::data::addGameDataSets(ds);
    morvane::data::loadRule();
    match = morvane::installMatchEngine(ds, game, series);
  }
  ~ServiceWorld() { std::filesystem::remove_all(dir); }

  morvane::match::ServiceHooks hooks(const std::string& uid) {
    morvane::match::ServiceHooks h;
    h.engine = [this] { return match.get(); };
    h.ownUid = [uid] { return uid; };
    return h;
  }
};

// The service sees `table` first, then, alternately, two notifications by `writer` in which the
// writer's current answer in `list` changes.
void runNotifications(benchmark::State& state, morvane::match::RoomService& svc, const Json& table,
                      const std::string& writer, const char* list, const Json& locks) {
  svc.on_room_info_changed(Json{{"rid", "r"}, {"data", table}});  // the room as first seen
  Json events[2];
  for (int i = 0; i < 2; ++i) {
    Json t = table;
    t[list][4] = Json::array({1, 3 + i});
    events[i] = Json{{"rid", "r"}, {"owner", writer}, {"data", t}, {"lock", locks}};
  }
  int n = 0;
  for (auto _ : state) {
    svc.on_room_info_changed(events[n++ & 1]);
    if ((n & 1023) == 0) morvane::CMD().clear();
  }
}

void BM_RoomInfoChanged(benchmark::State& state) {
  ServiceWorld world;
  auto svc = morvane::live::makeLiveService(world.hooks("z"));  // a member of the audience
  world.game->mode = "live";
  world.game->state = "round_start";
  // Each notification: pb's current answer, written by its holder.
  runNotifications(state, *svc, fullTable(), "b", "ab", Json{{"host", "h"}, {"pa", "a"}, {"pb", "b"}});
}
BENCHMARK(BM_RoomInfoChanged);

// A duel table in round 5 of 7: both seats, rule, prize, step, question, both answer lists and a
// rematch flag.
Json fullDuelTable() {
  Json t = fullTable();
  t.erase("host");
  t.erase("host_rematch");
  return t;
}

void BM_DuelRoomInfoChanged(benchmark::State& state) {
  ServiceWorld world;
  auto svc = morvane::pvf::makeDuelService(world.hooks("a"));  // pa's device, the host
  world.game->mode = "pvf";
  world.game->state = "round_start";
  // Each notification: pb's current answer, written by its holder.
  runNotifications(state, *svc, fullDuelTable(), "b", "ab", Json{{"pa", "a"}, {"pb", "b"}});
}
BENCHMARK(BM_DuelRoomInfoChanged);

}  // namespace

BENCHMARK_MAIN();
