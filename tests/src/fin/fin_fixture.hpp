// The real results scene on one cluster client: a match record set by the test, the scene entered
// with its services noted, and readers for its parts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/_CMD.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/fin/fin.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_fin.hpp"

namespace morvane::testing {

struct FinFixture : ::testing::Test {
  MatchCluster cluster;
  ClusterClient& user = cluster.add("u1");

  FinFixture() {
    user.installMatchEngine();
    cluster.with(user, [this] {
      dialog::roomDialogPorts().engine = [this] { return user.matchEngine.get(); };
      useRealFin();
      standInSetup().fin = [](match::FinScreen& fin) {
        fin.services.showFinAnimation = [](match::FinScreen&) { noteCall("services", "showFinAnimation"); };
        fin.services.logEvent = [] { noteCall("services", "logEvent"); };
      };
    });
  }

  static std::shared_ptr<PlayerRecord> seat(const std::string& uid, const std::string& name, int score = 0, int combo = 0) {
    auto p = std::make_shared<PlayerRecord>();
    p->uid = uid;
    p->name = name;
    p->avatar = "tutor";
    p->score = score;
    p->comboMax = combo;
    return p;
  }
  // A match of `mode` between the user (pa, p1) and "rival" (pb, p2); `winner` "u1", "rival" or "".
  GameRecord& match(const std::string& mode, const std::string& winner, const std::string& reason = "") {
    return cluster.with(user, [&]() -> GameRecord& {
      GameRecord& g = GAME();
      g = GameRecord{};
      g.uid = "u1";
      g.mode = mode;
      g.isPlayer = true;
      g.role = "pa";
      g.rule.time = 10;
      g.rule.round = 5;
      g.pa = g.p1 = seat("u1", "玩家", 880, 5);
      g.pb = g.p2 = seat("rival", "對手", 640, 1);
      g.winner = winner;
      g.loser = winner == "u1" ? "rival" : winner == "rival" ? "u1" : "";
      g.reason = reason;
      g.reward = Json{{"coin", 120}, {"exp", 30}};
      return g;
    });
  }
  GameRecord& game() {
    return cluster.with(user, []() -> GameRecord& { return GAME(); });
  }
  // Enters the scene with a fresh call log.
  void enter() {
    cluster.with(user, [] {
      standInLog().calls.clear();
      storyboard().gotoScene("fin");
    });
  }
  ResultsScene& fin() {
    return cluster.with(user, []() -> ResultsScene& {
      auto f = std::dynamic_pointer_cast<ResultsScene>(storyboard().getScene("fin"));
      if (!f) throw std::runtime_error("no results scene");
      return *f;
    });
  }
  std::vector<Json> noted(const std::string& who, const std::string& op = {}) {
    return cluster.with(user, [&] { return standInLog().of(who, op); });
  }
  double at(const std::string& who, const std::string& op) {
    const auto n = noted(who, op);
    return n.empty() ? -1 : n.front()["at"].get<double>();
  }
  // Steps until the sequence has unlocked the screen.
  bool finished(double frameMs = eng::kFrameMs) {
    return cluster.stepUntil([&] { return !noted("fin.sequence", "unlock").empty(); }, frameMs < 2 ? 8000 : 600, frameMs) &&
           (cluster.advance(20), true);
  }
  std::string mainScene() {
    return cluster.with(user, [] {
      auto s = storyboard().getScene("#main");
      return s ? s->id() : std::string();
    });
  }
};

}  // namespace morvane::testing
