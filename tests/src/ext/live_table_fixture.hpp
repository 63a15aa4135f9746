// A live room of four harness clients: the host "h", the players "a" (pa) and "b" (pb) and the
// audience "c", each with the live room service, the live plug-ins and a chest box standing in for
// the player record's online prizes. The host opens the room through the matchmaking, the guests
// join by its code, and helpers play scripted matches through the stand-in screens.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/match/matchmaking.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/live/live.hpp"
#include "src/ext/live/match_live.hpp"
#include "src/ext/live/room_live.hpp"
#include "src/ext/live/service_live.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/room_fin_port.hpp"

namespace morvane::testing {

// The online prizes of one player record: chests in the box, the pledge in escrow, the draws won.
struct ChestBox {
  int count = 1;
  std::string pledge;
  std::vector<std::string> drew;
  int returned = 0;

  static std::string ownerOf(const std::string& prize) {
    const auto colon = prize.find(':');
    return colon == std::string::npos ? "" : prize.substr(0, colon);
  }
  Json op(const std::string& uid, const std::string& name, const Json& args) {
    GameRecord& g = GAME();
    const std::string arg = args.is_array() && !args.empty() && args[0].is_string() ? args[0].get<std::string>() : "";
    if (name == "getOnlinePrizeInfo") {
      if (ownerOf(arg).empty()) return nullptr;
      const std::string code = arg.substr(arg.find('#') + 1, arg.find('=') - arg.find('#') - 1);
      return Json{{"uid", ownerOf(arg)}, {"code", code}, {"name", "寶箱" + code.substr(6)}};
    }
    if (name == "removeOnlinePrize") {
      if (ownerOf(arg) != uid || count < 1) return nullptr;
      --count;
      pledge = arg;
      g.prizeMortgage = arg;
      return nullptr;
    }
    if (name == "returnsOnlinePrize") {
      const std::string prize = arg == "mortgage" ? g.prizeMortgage : g.prizeReserved;
      if (prize.empty() || ownerOf(prize) != uid) return false;
      if (arg == "mortgage") g.prizeMortgage.clear();
      if (prize != pledge) return false;
      pledge.clear();
      ++count;
      ++returned;
      return true;
    }
    return nullptr;
  }
};

// The outcome of a match on the chests, as the player record settles it: the winner draws the
// reserved prize and clears the room's; a match without a winner gives the sponsor its pledge back.
struct ChestPort : RoomFinPort {
  ChestBox& box;
  std::string uid;
  ChestPort(ChestBox& b, std::string u) : box(b), uid(std::move(u)) {}
  void outcome(const std::string& name) override {
    const GameRecord& g = GAME();
    if (name == "win" && !g.prizeReserved.empty()) {
      box.drew.push_back(g.prizeReserved);
      if (box.pledge == g.prizeReserved) box.pledge.clear();
      clearRoomPrize();
    } else if ((name == "draw" || name == "calloff") && returnReservedPrize()) {
      clearRoomPrize();
    } else if (box.pledge == g.prizeReserved) {
      forgetPrize();
    }
  }
  bool returnReservedPrize() override { return box.op(uid, "returnsOnlinePrize", Json::array({"reserved"})) == true; }
  void forgetPrize() override { box.pledge.clear(); }
  void saveRecord() override {}
};

// Room writes of a client that set a key (or remove it).
inline int writesOf(ClusterClient& c, const std::string& key, const Json& value = nullptr) {
  int n = 0;
  for (const Json& e : c.runLog) {
    if (e.value("room", Json()) != "updateProperties" && e.value("room", Json()) != "lock") continue;
    const Json set = e.contains("set") ? e["set"] : e.value("properties", Json());
    if (set.is_object() && set.contains(key) && (value.is_null() || set[key] == value)) ++n;
  }
  return n;
}

struct LiveMember {
  ClusterClient* c = nullptr;
  std::shared_ptr<live::LiveService> svc;
  ChestBox chests;
  User* user = nullptr;               // the real player record, on a table that plays with it
  std::vector<std::string> outcomes;  // its outcome calls
  bool quizFails = false;
};

struct LiveTable : ::testing::Test {
  MatchCluster cluster;
  std::map<std::string, std::string> codes;  // invite code -> room
  std::vector<std::unique_ptr<LiveMember>> members;
  std::pair<int, int> config{3, 5};  // the host's rounds and seconds
  bool realRecords = false;          // the players' own records in place of the chest boxes
  // Each device with a session of its own (`_SESSION`, not loaded): what lives only for the run,
  // such as the invite codes it was kicked by, which its matchmaking then refuses.
  bool sessions = false;
  LiveMember *host = nullptr, *pa = nullptr, *pb = nullptr, *aud = nullptr;

  explicit LiveTable(ClusterOptions options = {}) : cluster(std::move(options)) {}

  static HttpEvent reply(Json data) {
    HttpEvent e;
    e.status = 200;
    e.json = Json{{"code", 1}, {"data", std::move(data)}};
    return e;
  }
  static Json quiz(int rounds) {
    Json q = Json::array();
    for (int i = 1; i <= rounds; ++i)
      q.push_back(Json{{"id", i}, {"q", "第" + std::to_string(i) + "題"}, {"o", {"對", "錯一", "錯二", "錯三"}}, {"p", ""}});
    return q;
  }

  LiveMember& add(const std::string& uid) {
    auto m = std::make_unique<LiveMember>();
    LiveMember* raw = m.get();
    m->c = &cluster.add(uid);
    m->c->installMatchEngine();
    ClusterClient* c = m->c;
    match::ServiceHooks h;
    h.engine = [c] { return c->matchEngine.get(); };
    h.ownUid = [uid] { return uid; };
    h.roomRow = [](const std::string& code) -> Json { return Json{{"code", code}}; };
    if (realRecords) {
      raw->user = &c->installUser();
      h.user = [](const std::string& op, const Json& args) { return USER().call(op, args); };
      h.saveUser = [] { USER().save(); };
    } else {
      h.user = [raw, uid](const std::string& op, const Json& args) { return raw->chests.op(uid, op, args); };
    }
    h.wallClock = [c] { return c->engine->wall().now(); };
    cluster.with(*c, [&] {
      if (sessions) {
        auto session = std::make_shared<Session>(c->ds);
        session->game = c->game;
        declareGlobal("_SESSION", std::move(session));
      }
      live::registerLiveModules();
      // The matchmaking dialog makes this engine's room service and strategy from these.
      live::liveBindings().service = [h] { return h; };
      live::liveBindings().match = [this, raw] { return matchHooks(*raw); };
      live::LiveHooks lh;
      lh.base = h;
      lh.settle = [raw, uid] {
        // The record's user, as the player record would give it.
        raw->c->game->uid = uid;
        if (raw->user) {
          RecordedUserPort port;
          fin(*raw->c->matchEngine, port);
          raw->outcomes.insert(raw->outcomes.end(), port.outcomes.begin(), port.outcomes.end());
          return;
        }
        ChestPort port(raw->chests, uid);
        fin(*raw->c->matchEngine, port);
      };
      live::setLiveHooks(lh);
      c->matchEngine->hooks().getQuiz = [raw] {
        GameRecord& g = GAME();
        g.isError = raw->quizFails;
        if (!raw->quizFails) g.quiz = quiz(g.rule.round);
      };
    });
    members.push_back(std::move(m));
    return *raw;
  }

  live::MatchLiveHooks matchHooks(LiveMember& m) {
    live::MatchLiveHooks h;
    h.setInvite = [this](const Json& f) {
      if (!f.contains("iid")) {
        codes["123456"] = "0";
        return reply(Json{{"iid", "123456"}});
      }
      const std::string iid = f["iid"];
      codes[iid] = f["rid"].is_string() ? f["rid"].get<std::string>() : f["rid"].dump();
      return reply(Json{{"iid", iid}});
    };
    h.getInvite = [this](const std::string& iid) {
      const auto it = codes.find(iid);
      return it == codes.end() ? reply(Json::object()) : reply(Json{{"iid", iid}, {"rid", it->second}, {"mode", 3}});
    };
    h.getQuizsetList = [] { return reply(Json::array()); };
    // The game's own check, on the device's session when it has one.
    h.isBanned = [](const std::string& iid) { return findSession() && match::sessionMatchmakingHooks().isBanned(iid); };
    const std::string uid = m.c->uid;
    h.userSeat = [uid] { return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}}; };
    h.friendList = [] { return std::optional<Json>(); };
    h.liveConfig = [this] { return config; };
    h.service = [] { return match::installedService(); };
    h.gotoScene = [](const std::string& scene) {
      storyboard().gotoScene(scene);
      if (scene == "lobby")
        if (auto lobby = standInLobby()) live::installLobbyLive(*lobby);
    };
    return h;
  }

  GameRecord& g(LiveMember& m) { return *m.c->game; }
  std::string scene(LiveMember& m) {
    return cluster.with(*m.c, [] {
      const auto main = storyboard().getScene("#main");
      const std::string id = main ? main->id() : "";
      return id.rfind("src.", 0) == 0 ? id.substr(4) : id;
    });
  }
  std::vector<Json> calls(LiveMember& m, const std::string& who, const std::string& op = {}) {
    return cluster.with(*m.c, [&] { return standInLog().of(who, op); });
  }
  // The run log and debug lines of every client on stderr, when LIVE_DEBUG is set.
  void dump() {
    if (!std::getenv("LIVE_DEBUG")) return;
    for (auto& m : members) {
      std::fprintf(stderr, "== %s scene %s state %s\n", m->c->uid.c_str(), scene(*m).c_str(), g(*m).state.value_or("-").c_str());
      for (const Json& e : m->c->runLog)
        if (!e.contains("http") && e.value("cmd", Json()) != "gc") std::fprintf(stderr, "%s\n", e.dump().substr(0, 300).c_str());
      for (const Json& c : calls(*m, "fin.buttons")) std::fprintf(stderr, "  %s\n", c.dump().c_str());
      for (const std::string& l : m->c->log)
        if (l.find("[room_live]") != std::string::npos || l.find("[fin_live]") != std::string::npos || l.find("rror") != std::string::npos)
          std::fprintf(stderr, "  log %s\n", l.substr(0, 300).c_str());
    }
  }
  bool all(const std::function<bool(LiveMember&)>& f) {
    for (auto& m : members)
      if (!f(*m)) return false;
    return true;
  }

  // The host opens the room, the guests join by its code: a and b take the seats, c watches.
  void open() {
    host = &add("h");
    pa = &add("a");
    pb = &add("b");
    aud = &add("c");
    for (LiveMember* m : {host, pa, pb, aud}) {
      cluster.with(*m->c, [&] {
        GameRecord& r = GAME();
        r.mode = "live";
        r.isHost = m == host;
        if (m == host) r.rule.music = "live_1";  // as the live menu opens a room
        if (m != host) r.iid = "123456";
        storyboard().showOverlay("dialog.match");
        m->svc = std::dynamic_pointer_cast<live::LiveService>(match::installedService());
      });
      ASSERT_TRUE(m->svc) << m->c->uid;
      ASSERT_TRUE(cluster.stepUntil([&] { return scene(*m) == "lobby"; }, 1500)) << m->c->uid;
      // A dialog that kept its command thread once hidden would drop what the lobby runs.
      const auto hiding = [&] {
        return cluster.with(*m->c, [] {
          const ScenePtr d = storyboard().getScene("dialog.match");
          return !d || d->lifecycle >= SceneDef::hiding;
        });
      };
      ASSERT_TRUE(cluster.stepUntil(hiding, 300)) << m->c->uid;
      cluster.with(*m->c, [] {
        if (auto d = shownMatchDialog()) d->stopThread();
      });
    }
    ASSERT_TRUE(cluster.stepUntil([&] { return all([](LiveMember& m) { return m.c->game->pa && m.c->game->pb; }); }, 600));
  }

  // A pledge through the room's prize lock (what the prize chooser does); whether it held.
  bool pledge(LiveMember& m, const std::string& chest = "chest_1") {
    const std::string prize = m.c->uid + ":item#" + chest + "=1";
    return cluster.run(*m.c, [&m, prize] { return Json(m.svc->pledgePrize(prize)); }).get<bool>();
  }

  // The host's start from the lobby; every device reaches round 1.
  void startFromLobby() {
    ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return g(m).prize == g(*host).prize; }); }, 600));
    ASSERT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
    const bool ok = cluster.stepUntil([&] { return all([&](LiveMember& m) { return shownRound(m) == 1; }); }, 3000);
    if (!ok) dump();
    ASSERT_TRUE(ok);
  }

  int shownRound(LiveMember& m) {
    if (scene(m) != "room") return 0;
    const auto shows = calls(m, "room.labelRound", "show");
    return shows.empty() ? 0 : shows.back()["args"][0].get<int>();
  }
  bool tapOption(LiveMember& m, const std::string& text) {
    for (int i = 1; i <= 4; ++i) {
      const std::string path = "room.buttons.btn" + std::to_string(i);
      const bool found = cluster.with(*m.c, [&] {
        auto label = std::dynamic_pointer_cast<eng::Text>(m.c->driver->find(path + ".label"));
        return label && label->text() == text;
      });
      if (found) return cluster.tap(*m.c, path);
    }
    return false;
  }
  // The intermission overlay when shown in `mode` (its last opening), stand-in or real.
  bool hintIn(LiveMember& m, const std::string& mode) {
    return cluster.with(*m.c, [&] {
      const auto s = storyboard().getScene("dialog.hint");
      if (!s || s->lifecycle < SceneDef::showing || s->lifecycle > SceneDef::shown) return false;
      return s->opt.data.is_object() && s->opt.data.value("mode", Json()) == mode;
    });
  }
  // Whether a button of the overlay can take a tap now (the real one offers some only in time).
  bool offered(LiveMember& m, const std::string& path) {
    return cluster.with(*m.c, [&] {
      const eng::DisplayPtr found = m.c->driver->find(path);
      if (!found) return false;
      for (const eng::DisplayObject* o = found.get(); o; o = o->parent())
        if (!o->isVisible() || o->alpha() <= 0) return false;
      return true;
    });
  }

  struct Taps {
    std::optional<int> a, b;  // the tick each player taps at (none: never)
    std::string codeA = "對", codeB = "錯一";
  };
  // Plays round r: the players tap as scripted, the host reveals and moves on, tapping "next"
  // `nextTaps` times on each step.
  void playRound(int r, const Taps& t, int nextTaps = 1) {
    for (auto [m, tick, text] : {std::tuple{pa, t.a, t.codeA}, std::tuple{pb, t.b, t.codeB}}) {
      if (!tick) continue;
      const bool due = cluster.stepUntil([&] { return shownRound(*m) == r && g(*m).state == "round_start" && g(*m).timeNow >= *tick; }, 3000);
      if (!due) dump();
      ASSERT_TRUE(due) << m->c->uid << " round " << r;
      ASSERT_TRUE(tapOption(*m, text)) << m->c->uid;
    }
    for (const char* mode : {"explain", "next_round"}) {
      ASSERT_TRUE(cluster.stepUntil(
          [&] { return hintIn(*host, mode) && !answersMissing(r) && offered(*host, "dialog.hint.btnNext"); }, 3000))
          << mode << " " << r;
      for (int i = 0; i < nextTaps; ++i) {
        ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
        cluster.step();
      }
    }
  }
  bool answersMissing(int r) {
    return !answerAt(g(*host).aa, r) || !answerAt(g(*host).ab, r);
  }
  void playMatch(const std::vector<Taps>& taps, int nextTaps = 1) {
    for (std::size_t i = 0; i < taps.size(); ++i) {
      playRound(static_cast<int>(i) + 1, taps[i], nextTaps);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return scene(m) == "fin"; }); }, 3000));
    cluster.advance(1000);
  }

  // What every device must agree on after a match.
  Json outcome(LiveMember& m) {
    const GameRecord& r = g(m);
    return Json{{"winner", r.winner},
                {"reason", r.reason},
                {"scorePa", r.pa ? r.pa->score : -1},
                {"scorePb", r.pb ? r.pb->score : -1},
                {"aa", answerListToJson(r.aa)},
                {"ab", answerListToJson(r.ab)},
                {"series", nlohmann::json::parse(m.c->series.dump())}};  // in key order
  }
  void expectSameOutcome() {
    const Json first = outcome(*host);
    for (auto& m : members) EXPECT_EQ(outcome(*m), first) << m->c->uid;
  }
};

}  // namespace morvane::testing
