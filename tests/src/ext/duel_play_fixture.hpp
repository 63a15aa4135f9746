// Two duel clients in one cluster: "7" opens the room and holds `pa` (the host), "8" joins and holds
// `pb`. Each runs the duel's room service on its own match engine, the stand-in
// screens with the duel's plug-ins, and a small prize ledger (or, with realRecords, its own player
// record); questions come from a fixed set whose option 1 ("對") is right.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/room_service.hpp"
#include "src/ext/pvf/duel_ports.hpp"
#include "src/ext/pvf/duel_screens.hpp"
#include "src/ext/pvf/service_pvf.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/room_fin_port.hpp"

namespace morvane::testing {

// The chests of one player and the one pledge.
struct DuelLedger {
  int chests = 3;
  std::string pledge;
  int saves = 0, returned = 0;
};

struct DuelPlay {
  MatchCluster cluster;
  ClusterClient& a;
  ClusterClient& b;
  int rounds = 5, time = 10;
  bool realRecords = false;  // each client's own player record in place of the prize ledger
  std::map<ClusterClient*, std::shared_ptr<pvf::DuelService>> services;
  std::map<ClusterClient*, std::shared_ptr<DuelLedger>> ledgers;
  std::map<ClusterClient*, bool> quizFails;
  std::map<ClusterClient*, std::vector<Json>> commands;  // {at, action, data} as each thread ran them

  explicit DuelPlay(ClusterOptions options = {}) : cluster(std::move(options)), a(cluster.add("7")), b(cluster.add("8")) {
    pvf::registerDuelScreenModules();
    registerSceneModule("src.home", [] { return storyboard().newScene<Scene>(); });
  }

  static Json question(int r) {
    return Json{{"id", r}, {"q", "題目" + std::to_string(r)}, {"o", {"對", "錯一", "錯二", "錯三"}}};
  }
  static Json seatOf(const std::string& uid) {
    return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}};
  }
  ClusterClient& other(ClusterClient& c) { return &c == &a ? b : a; }
  GameRecord& g(ClusterClient& c) { return *c.game; }

  match::ServiceHooks hooks(ClusterClient& c) {
    match::ServiceHooks h;
    h.engine = [&c] { return c.matchEngine.get(); };
    h.ownUid = [uid = c.uid] { return uid; };
    if (realRecords) {
      h.user = [](const std::string& op, const Json& args) { return USER().call(op, args); };
      h.saveUser = [] { USER().save(); };
    } else {
      h.user = [this, &c](const std::string& op, const Json& args) { return ledgerOp(c, op, args); };
      h.saveUser = [l = ledgers[&c]] { ++l->saves; };
    }
    h.roomRow = [](const std::string& code) -> Json { return Json{{"code", code}}; };
    h.wallClock = [&c] { return c.engine->wall().now(); };
    h.leaveGame = [] { storyboard().gotoScene("home"); };
    return h;
  }
  Json ledgerOp(ClusterClient& c, const std::string& op, const Json& args) {
    DuelLedger& l = *ledgers[&c];
    const std::string prize = args.is_array() && !args.empty() && args[0].is_string() ? args[0].get<std::string>() : "";
    if (op == "getOnlinePrizeInfo") {
      const auto colon = prize.find(':');
      return colon == std::string::npos ? Json() : Json{{"uid", prize.substr(0, colon)}, {"name", "寶箱"}};
    }
    if (op == "removeOnlinePrize" && c.game->prizeMortgage.empty()) {
      --l.chests;
      l.pledge = prize;
      c.game->prizeMortgage = prize;
    }
    if (op == "returnsOnlinePrize" && !l.pledge.empty()) {
      const std::string which = prize.empty() ? "mortgage" : prize;
      if (which == "reserved" ? c.game->prizeReserved != l.pledge : c.game->prizeMortgage != l.pledge) return false;
      ++l.chests;
      ++l.returned;
      l.pledge.clear();
      if (which == "mortgage") c.game->prizeMortgage.clear();
      return true;
    }
    return false;
  }

  // The outcome of a finished match on a client: what it drew or gave back, and the room prize.
  struct Port : RoomFinPort {
    DuelPlay* world;
    ClusterClient* c;
    std::vector<std::string> outcomes;
    void outcome(const std::string& name) override { outcomes.push_back(name); }
    bool returnReservedPrize() override {
      return world->ledgerOp(*c, "returnsOnlinePrize", Json::array({"reserved"})) == Json(true);
    }
    void forgetPrize() override { world->ledgers[c]->pledge.clear(); }
    void saveRecord() override { ++world->ledgers[c]->saves; }
  };
  std::map<ClusterClient*, std::shared_ptr<Port>> finPorts;
  std::map<ClusterClient*, std::shared_ptr<RecordedUserPort>> userPorts;  // with realRecords
  // The outcome calls of a client's results, on whichever port it settles with.
  const std::vector<std::string>& outcomes(ClusterClient& c) {
    return realRecords ? userPorts.at(&c)->outcomes : finPorts.at(&c)->outcomes;
  }

  // One client's record, ports, service and command log.
  void install(ClusterClient& c) {
    ledgers[&c] = std::make_shared<DuelLedger>();
    c.installMatchEngine();
    if (realRecords) c.installUser();
    cluster.with(c, [&] {
      GameOptions o;
      o.mode = "pvf";
      o.rule = Json{{"round", rounds}, {"time", time}};
      c.matchEngine->initGame(o);
      GAME().uid = c.uid;
      pvf::DuelPorts& ports = pvf::duelPorts();
      ports.engine = [&c] { return c.matchEngine.get(); };
      const match::ServiceHooks base = hooks(c);
      ports.user = base.user;
      ports.saveUser = base.saveUser;
      ports.getQuiz = [this, &c] {
        if (quizFails[&c]) return false;
        Json quiz = Json::array();
        for (int r = 1; r <= GAME().rule.round; ++r) quiz.push_back(question(r));
        GAME().quiz = quiz;
        return true;
      };
      ports.theme = [] { return Json{{"room", "room_2"}, {"music", "pvf_1"}}; };
      ports.sound = [](const std::string& name) { noteCall("sound", "play", Json::array({name})); };
      auto port = std::make_shared<Port>();
      port->world = this;
      port->c = &c;
      finPorts[&c] = port;
      std::shared_ptr<RecordedUserPort> userPort = realRecords ? std::make_shared<RecordedUserPort>() : nullptr;
      userPorts[&c] = userPort;
      standInSetup().fin = [&c, port, userPort](match::FinScreen& fin) {
        fin.services.refereeGame = [&c] { refereeGame(*c.matchEngine); };
        fin.services.fin = [&c, port, userPort] {
          if (userPort) morvane::fin(*c.matchEngine, *userPort);
          else morvane::fin(*c.matchEngine, *port);
        };
      };
      services[&c] = pvf::makeDuelService(hooks(c));
      NET().setService(services[&c]->netService());
      CMD().observer = [this, &c](const std::string& target, const Command& cmd) {
        commands[&c].push_back(Json{{"at", cluster.nowMs()}, {"action", cmd.action()}, {"data", cmd.data}});
        c.runLog.push_back(Json{{"frame", cluster.frame()}, {"cmd", cmd.action()}, {"target", target}});
      };
    });
  }

  // Both clients in one room with their seats taken.
  void open() {
    install(a);
    install(b);
    const Json room = cluster.run(a, [&] { return NET().joinGame("7", std::nullopt, 2); });
    ASSERT_FALSE(room.value("isError", true)) << room.dump();
    ASSERT_FALSE(cluster.run(b, [&] { return NET().joinGame("8", room["rid"].get<std::string>(), std::nullopt); })
                     .value("isError", true));
    for (auto* c : {&a, &b}) {
      const std::string key = c == &a ? "pa" : "pb";
      ASSERT_FALSE(cluster.run(*c, [&] { return NET().lock(Json{{key, seatOf(c->uid)}}); }).value("isError", true));
    }
    ASSERT_TRUE(cluster.stepUntil([&] { return g(a).pb && g(b).pa && g(a).isHost; }, 200));
  }

  // The host's game start written by hand, both devices in the match scene (the guest `lag` ms later).
  void enterRooms(double lag = 0, double frameMs = eng::kFrameMs) {
    cluster.with(a, [&] {
      Json quiz = Json::array();
      for (int r = 1; r <= rounds; ++r) quiz.push_back(question(r));
      GAME().quiz = quiz;
      NET().setRoomInfo(Json{{"rule", {{"round", rounds}, {"time", time}}}, {"roundNow", 1}, {"q", question(1)},
                             {"aa", Json::array()}, {"ab", Json::array()}, {"stepNo", 1}, {"stepAction", "game_start"}});
    });
    ASSERT_TRUE(cluster.stepUntil([&] { return g(a).stepNo == 1 && g(b).stepNo == 1; }, 200));
    for (auto* c : {&a, &b})
      cluster.with(*c, [] {
        CMD().clear();
        GAME().quiz[0] = question(1);
      });
    cluster.with(a, [] { storyboard().gotoScene("room"); });
    if (lag > 0) cluster.advance(lag, frameMs);
    cluster.with(b, [] { storyboard().gotoScene("room"); });
  }

  std::vector<Json> calls(ClusterClient& c, const std::string& who, const std::string& op = {}) {
    return cluster.with(c, [&] { return standInLog().of(who, op); });
  }
  // The wait dialog is on the client's screen, stand-in or real.
  bool waitShown(ClusterClient& c) {
    return cluster.with(c, [] { return storyboard().getScene("dialog.waitReconnect") != nullptr; });
  }
  std::vector<Json> allCalls(ClusterClient& c) {
    return cluster.with(c, [&] { return standInLog().calls; });
  }
  std::vector<Json> ran(ClusterClient& c, const std::string& action) {
    std::vector<Json> out;
    for (const Json& x : commands[&c])
      if (x["action"] == action) out.push_back(x);
    return out;
  }
  // The frame time at which tick t of round r began on a client; -1 when it did not.
  double tickAt(ClusterClient& c, int r, int t) {
    int round = 0;
    for (const Json& x : allCalls(c)) {
      if (x["who"] == "room.labelRound" && x["op"] == "show") round = x["args"][0].get<int>();
      if (round == r && x["who"] == "room.clock" && x["op"] == "seGaugeUser" && x["args"][0] == t) return x["at"];
    }
    return -1;
  }
  std::string scene(ClusterClient& c) {
    return cluster.with(c, [] {
      const auto main = storyboard().getScene("#main");
      const std::string id = main ? main->id() : "";
      return id.rfind("src.", 0) == 0 ? id.substr(4) : id;
    });
  }
  bool untilTick(ClusterClient& c, int r, int t, double frameMs = eng::kFrameMs, int limit = 40000) {
    // The round's own clock: its banner shown (the room's counter may be ahead of the running round).
    return cluster.stepUntil(
        [&] {
          return g(c).roundNow == r && g(c).timeNow >= t && g(c).state == "round_start" &&
                 calls(c, "room.labelRound", "show").size() >= static_cast<std::size_t>(r);
        },
        limit, frameMs);
  }
  // Taps the option labelled `text` in the client's room.
  bool tapOption(ClusterClient& c, const std::string& text) {
    for (int i = 1; i <= 4; ++i) {
      const std::string path = "room.buttons.btn" + std::to_string(i);
      const bool found = cluster.with(c, [&] {
        auto label = std::dynamic_pointer_cast<eng::Text>(c.driver->find(path + ".label"));
        return label && label->text() == text;
      });
      if (found) return cluster.tap(c, path);
    }
    return false;
  }
  // The room's answer list of a seat, as the service fetched it.
  Json roomList(const std::string& list) {
    const Json info = cluster.run(a, [] { return NET().getRoomInfo(true).value_or(Json()); });
    return info.value("data", Json::object()).value("propertyTable", Json::object()).value(list, Json());
  }
  Json roomTable() {
    const Json info = cluster.run(a, [] { return NET().getRoomInfo(true).value_or(Json()); });
    return info.value("data", Json::object()).value("propertyTable", Json::object());
  }
  // Every room write of a client ("updateProperties" frames' `set`).
  std::vector<Json> writes(ClusterClient& c) {
    std::vector<Json> out;
    for (const Json& e : c.runLog)
      if (e.value("room", "") == "updateProperties" && e.contains("set")) out.push_back(e["set"]);
    return out;
  }
  std::vector<Json> steps(ClusterClient& c) {
    std::vector<Json> out;
    for (const Json& w : writes(c))
      if (w.contains("stepNo")) out.push_back(w);
    return out;
  }
  // The round machine's steps ("round_start" and "fin").
  std::vector<Json> roundSteps(ClusterClient& c) {
    std::vector<Json> out;
    for (const Json& w : steps(c))
      if (w.value("stepAction", "") == "round_start" || w.value("stepAction", "") == "fin") out.push_back(w);
    return out;
  }
};

struct DuelWorld : ::testing::Test, DuelPlay {};

}  // namespace morvane::testing
