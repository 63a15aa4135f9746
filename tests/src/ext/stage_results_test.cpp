#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/locker.hpp"
#include "src/ext/match/match_screens.hpp"
#include "tests/src/ext/stage_fixture.hpp"

namespace morvane::testing {
namespace {

struct StageModeResults : StageWorld {
  std::vector<Json> said;  // {at, msg} of each chat command the results ran

  StageModeResults() {
    session.load();
    rec().attrs.set("uid", "5");
  }
  // A finished match against r1 with its closing script.
  void finished(bool boss, const std::string& winner, const Json& script) {
    if (boss) stageMatch("kyoto", 1);
    else stageMatch("taipei");
    g().isBossBattle = boss;
    SessionGame& e = session.match();
    ReplayRecord rr;
    rr.fin = Json::array({script});
    seat(e, rr);
    g().winner = winner;
    // An empty winner is a draw and leaves the loser empty too; otherwise the loser is the other
    // one of 5 and r1.
    g().loser = winner == "5" ? "r1" : winner == "r1" ? "5" : "";
  }
  void enterFin() {
    board.gotoScene("fin");
    ASSERT_TRUE(stepUntil([&] { return standInFin() != nullptr; }, 10));
    standInFin()->setHandler("exec_chat", [this](CommandTarget&, Command& c, double) {
      said.push_back(Json{{"at", now()}, {"msg", c.data["msg"]}});
    });
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const Json& s : said) out.push_back(s["msg"]);
    return out;
  }
};

TEST_F(StageModeResults, ClosingLinesByOutcomeAndChatSwitch) {
  // An entry is a delay in seconds and a text, or three texts picked by the outcome: opponent won,
  // draw, user won. With winner r1 the first entry gives 你輸了, with winner 5 it gives 算你厲害.
  const Json script = Json::array({Json::array({0, {"你輸了", "平手", "算你厲害"}}), Json::array({1, "下次再來"})});
  struct Case {
    const char* name;
    bool boss, chat;
    std::string winner;
    std::vector<std::string> lines;
  };
  // The chat switch silences a recorded player's lines but not a boss's: the two boss cases with
  // chat off still expect both lines.
  const std::vector<Case> cases{
      {"boss beaten", true, false, "5", {"算你厲害", "下次再來"}},
      {"boss wins", true, false, "r1", {"你輸了", "下次再來"}},
      {"draw", true, true, "", {"平手", "下次再來"}},
      {"recorded player, chat off", false, false, "5", {}},
      {"recorded player, chat on", false, true, "5", {"算你厲害", "下次再來"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    said.clear();
    session.sys["chat"] = k.chat;
    finished(k.boss, k.winner, script);
    enterFin();
    // Long enough for the delays 0 and 1 to run out.
    advance(2500);
    EXPECT_EQ(lines(), k.lines);
    board.gotoScene("home");
    advance(600);
  }
}

TEST_F(StageModeResults, LeavingBeforeALineIsDueCancelsIt) {
  finished(true, "5", Json::array({Json::array({3, "等一下"})}));
  enterFin();
  advance(1000);
  board.gotoScene("home");
  // Goes to about 5000 ms after entry, well past the 3 seconds at which the line was due.
  advance(4000);
  EXPECT_TRUE(said.empty());
}

TEST_F(StageModeResults, RematchWithTooFewCoinsOpensTheShortageDialog) {
  finished(true, "r1", Json::array());
  g().rule.merge(Json{{"bet", 50}});
  rec().setCoin(40);
  enterFin();
  advance(300);
  const auto before = session.game;
  // The test takes the lock itself, so the later check proves that a refused rematch releases it.
  lockScreen();
  CMD().add(Json{{"action", "rematch"}});
  ASSERT_TRUE(stepUntil([&] { return !calls("dialog.resourceNotEnough", "show").empty(); }, 30));
  EXPECT_EQ(calls("dialog.resourceNotEnough", "show")[0]["args"][0],
            (Json{{"title", "入場費不足"}, {"price", {{"coin", 50}}}}));
  EXPECT_EQ(calls("fin.buttons", "reset").size(), 2u);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(session.game, before);
  EXPECT_TRUE(calls("dialog.showBoss", "show").empty());
  // With enough coins: a new record for the same boss, and the boss dialog.
  rec().setCoin(60);
  lockScreen();
  CMD().add(Json{{"action", "rematch"}});
  ASSERT_TRUE(stepUntil([&] { return !calls("dialog.showBoss", "show").empty(); }, 30));
  EXPECT_NE(session.game, before);
  EXPECT_EQ(g().stage->code, "kyoto");
  ASSERT_TRUE(g().quest);
  EXPECT_EQ(calls("dialog.showBoss", "show")[0]["args"][0], (Json{{"stage", "kyoto"}, {"quest", g().quest->id}}));
  EXPECT_FALSE(isScreenLocked());
}

TEST_F(StageModeResults, NewOpponentOpensTheMatchmakingAfterHalfASecond) {
  finished(false, "5", Json::array());
  g().rule.merge(Json{{"bet", 50}});
  rec().setCoin(100);
  enterFin();
  advance(300);
  const auto before = session.game;
  lockScreen();
  const double asked = now();
  CMD().add(Json{{"action", "new_player"}});
  ASSERT_TRUE(stepUntil([&] { return session.game != before; }, 60));
  // No earlier than the half second, and at most three frames late.
  EXPECT_GE(now() - asked, 500);
  EXPECT_LE(now() - asked, 500 + 3 * eng::kFrameMs);
  EXPECT_EQ(g().mode, "pve");
  EXPECT_EQ(g().stage->code, "taipei");
  EXPECT_FALSE(g().quest);
  ASSERT_TRUE(stepUntil([&] { return standInMatchDialog() != nullptr; }, 10));
  EXPECT_TRUE(stepUntil([&] { return !isScreenLocked(); }, 60));
}

}  // namespace
}  // namespace morvane::testing
