/*
 * Plays the stage-mode matchmaking from the home scene against the local server and checks the
 * order of its steps: the search line, the reservation request, the question fetch, then the
 * payment and the room. The fixture notes each HTTP request with its frame time, so a test can
 * tell both when a step happened and that it never did. Refusals, a failed fetch and cancels
 * before and after the start announcement check which coins and items are taken. Tests with
 * several cases share one world, so each case resets what the last one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/src/ext/stage_fixture.hpp"

namespace morvane::testing {
namespace {

struct StageModeMatchmaking : StageWorld {
  std::vector<std::pair<double, std::string>> requests;  // frame time, url path

  StageModeMatchmaking() {
    signInAsTester();
    settle();
    // Installed after the sign-in has settled, so the list holds only later requests. The server's
    // origin is cut off; a URL from elsewhere is kept whole.
    eng::net::http().observer = [this](const std::string&, const std::string& url) {
      const std::string origin = rig.server.origin();
      requests.emplace_back(now(), url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url);
    };
    board.gotoScene("home");
    rig.rt.engine.step();
  }
  // Time of the first matching request, or -1 when there was none. Earlier cases would answer for
  // later ones unless the list is cleared between them.
  double requestAt(const std::string& part) {
    for (const auto& [t, url] : requests)
      if (url.find(part) != std::string::npos) return t;
    return -1;
  }
  void open() { board.showOverlay("dialog.match"); }
  bool reachedRoom() { return stepUntil([&] { return current() == "room"; }, 900); }
  std::string status() {
    auto t = std::dynamic_pointer_cast<eng::Text>(driver.find("dialog.match.status"));
    return t ? t->text() : "";
  }
};

TEST_F(StageModeMatchmaking, StatusLinesSearchWaitsAndTitle) {
  struct Case {
    const char* name;
    std::string stage;
    std::optional<int> quest;
    std::string questType;
    const char* status;
    double waitLo, waitHi;
  };
  // The waits are the bounds in ms between the reservation request and the question fetch.
  const std::vector<Case> cases{
      {"boss", "kyoto", 1, "boss", "正在準備比賽", 100, 500},
      {"player quest", "kyoto", 1, "player", "正在搜尋對手", 500, 2000},
      {"no quest", "new_york", std::nullopt, "", "正在搜尋對手", 100, 500},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    standInLog().calls.clear();
    requests.clear();
    rec().setCoin(1000);
    stageMatch(k.stage, k.quest);
    // The type is overwritten after the match is built, so quest 1 of one stage serves both quest
    // lines; the third case has no quest to change.
    if (g().quest) g().quest->type = k.questType;
    const double opened = now();
    open();
    ASSERT_TRUE(reachedRoom());
    const auto msgs = calls("dialog.match", "showMsg");
    ASSERT_GE(msgs.size(), 2u);
    // The plug-in's line replaces the dialog's opening line; the last one announces the start.
    EXPECT_EQ(msgs.at(msgs.size() - 2)["args"][0], k.status);
    EXPECT_EQ(msgs.back()["args"][0], "比賽即將開始");
    const double lock = requestAt("lock_user"), quiz = requestAt("quiz/");
    ASSERT_GT(lock, 0);
    ASSERT_GT(quiz, lock);
    // The reservation is not asked for in the first second after the dialog opens.
    EXPECT_GE(lock - opened, 1000);
    // The search wait, plus the lock's round trip of a few frames.
    EXPECT_GE(quiz - lock, k.waitLo);
    EXPECT_LE(quiz - lock, k.waitHi + 5 * eng::kFrameMs);
    if (!g().quest) {
      const auto title = calls("dialog.match.bg", "showTitle");
      ASSERT_EQ(title.size(), 1u);
      EXPECT_EQ(title[0]["args"], Json::array({"NEW YORK", ""}));
    }
    // Gives the reservation back before the next case asks for its own.
    run([&] { return user().call("unlock"); });
    settle();
    board.gotoScene("home");
    advance(3000);
  }
}

TEST_F(StageModeMatchmaking, ARefusedReservationTakesNothingAndConfirmReturnsToTheStart) {
  rig.server.switches().setFault("session/lock_user.php", {.kind = server::Fault::Kind::Code2, .error = "user_is_locked", .delayMs = 0, .body = {}});
  rec().setCoin(500);
  stageMatch("taipei");
  open();
  ASSERT_TRUE(stepUntil([&] { return !calls("dialog.match", "showError").empty(); }, 600));
  EXPECT_EQ(status(), "帳號目前在其他裝置上進行比賽中，請稍候再登入");
  // -1 means never requested: the refusal stops the chain before the questions are fetched.
  EXPECT_EQ(requestAt("quiz/"), -1);
  EXPECT_EQ(rec().coin(), 500);
  // The cancel button stays in the error state with a new label, and the same button then leads
  // home.
  auto label = std::dynamic_pointer_cast<eng::Text>(driver.find("dialog.match.btnCancel.label"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "確認");
  ASSERT_TRUE(driver.tap("dialog.match.btnCancel"));
  ASSERT_TRUE(stepUntil([&] { return current() == "home"; }, 120));
  EXPECT_EQ(rec().coin(), 500);
}

TEST_F(StageModeMatchmaking, AFetchFailureAfterTheReservationChangesNoBelongings) {
  rig.server.switches().setFault("quiz/", {.kind = server::Fault::Kind::Status500, .error = {}, .delayMs = 0, .body = {}});
  rec().setCoin(500);
  give("booster_ans", 2);
  give("ticket", 1);
  stageMatch("kyoto", 1);
  // A booster and the ticket are selected for this match, so unchanged counts show that nothing is
  // used up before the questions arrive.
  g().booster.ans = 1;
  g().ticket = 1;
  open();
  ASSERT_TRUE(stepUntil([&] { return !calls("dialog.match", "showError").empty(); }, 900));
  EXPECT_GT(requestAt("lock_user"), 0);
  EXPECT_NE(status().find("，"), std::string::npos) << status();
  EXPECT_EQ(rec().coin(), 500);
  EXPECT_EQ(items("booster_ans"), 2);
  EXPECT_EQ(items("ticket"), 1);
  // No loss has been booked either.
  EXPECT_EQ(rec().attrs.get("game"), Json::object());
}

TEST_F(StageModeMatchmaking, FeeBoostersAndTicketAreTakenAndThePreBookedLossIsSaved) {
  struct Case {
    const char* name;
    double coins, bet;
    Booster booster;
    int ticket;
    double coinsAfter;
    std::vector<double> itemsAfter;  // booster_ans, booster_score, booster_time, ticket
  };
  // With the ticket, 30 coins stay 30 despite the bet of 100 and the ticket count goes from 1 to
  // 0. Without it, 500 − 100 leaves 400, and each selected booster drops from 2 to 1.
  const std::vector<Case> cases{
      {"a ticket waives a bet above the coins", 30, 100, {}, 1, 30, {2, 2, 2, 0}},
      {"all three boosters", 500, 100, {1, 1, 1}, 0, 400, {1, 1, 1, 1}},
      {"no booster", 500, 100, {}, 0, 400, {2, 2, 2, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    standInLog().calls.clear();
    rec().setCoin(k.coins);
    // Adds only the difference to 2 of each booster and 1 ticket. After the ticket case that is 0,
    // 0, 0 and 1; after the booster case 1, 1, 1 and 0.
    for (const char* code : {"booster_ans", "booster_score", "booster_time", "ticket"})
      give(code, static_cast<int>((code == std::string("ticket") ? 1 : 2) - items(code)));
    // Drops the loss booked by the previous case, so the checks below see this one's.
    rec().attrs.set("game", Json::object());
    stageMatch("kyoto", 1);
    g().rule.merge(Json{{"bet", k.bet}});
    g().booster = k.booster;
    g().ticket = k.ticket;
    open();
    ASSERT_TRUE(stepUntil([&] { return !calls("dialog.match", "showVs").empty() || current() == "room"; }, 900)) << status() << " " << calls("dialog.match").size();
    EXPECT_EQ(rec().coin(), k.coinsAfter);
    const std::vector<double> after{items("booster_ans"), items("booster_score"), items("booster_time"), items("ticket")};
    EXPECT_EQ(after, k.itemsAfter);
    // The pre-booked loss is on disk, marked unsynced, from the frame in which the fee was taken.
    const Json game = rec().attrs.get("game");
    ASSERT_TRUE(game.is_object());
    EXPECT_EQ(game.value("mode", ""), "pve");
    // With a ticket the match is played at no bet: nothing is booked.
    if (k.ticket) {
      EXPECT_EQ(g().rule.bet, 0);
      // The fallback of 1 makes a missing entry fail here; the fallback of 0 does the same for the
      // negative check below.
      EXPECT_EQ(toNumber(game.value("lose", Json(1))).value_or(1), 0);
    } else {
      EXPECT_LT(toNumber(game.value("lose", Json(0))).value_or(0), 0);
    }
    // The new variable hides the member function of the same name, hence the explicit this.
    const Json saved = this->saved("_USER.es");
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(coinOf(saved), k.coinsAfter);
    // The fallbacks differ, so two unreadable values cannot pass as equal.
    EXPECT_EQ(toNumber(saved["game"].value("lose", Json())).value_or(1), toNumber(game["lose"]).value_or(0));
    const auto marker = readSyncMarker();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->uid, "5");
    EXPECT_TRUE(rec().attrs.table("bossLog") && rec().attrs.table("bossLog")->is_array());
    ASSERT_FALSE(g().ab.empty());  // the opponent's recording, ready for the rounds
    ASSERT_TRUE(reachedRoom());
    board.gotoScene("home");
    advance(1500);  // the dialog closes after the splash
    run([&] { return user().call("unlock"); });
    settle();
  }
}

TEST_F(StageModeMatchmaking, ACancelTapAfterTheStartIsAnnouncedIsRefused) {
  rec().setCoin(500);
  stageMatch("taipei");
  open();
  ASSERT_TRUE(stepUntil([&] { return status() == "比賽即將開始"; }, 900));
  // The button is fading out: a tap still reaches it, and is refused.
  ASSERT_TRUE(driver.tap("dialog.match.btnCancel"));
  // The refused tap is logged as its own operation, and the match goes on to the room with the fee
  // taken.
  EXPECT_EQ(calls("dialog.match", "cancel_refused").size(), 1u);
  EXPECT_TRUE(calls("dialog.match", "cancel").empty());
  ASSERT_TRUE(reachedRoom());
  EXPECT_EQ(rec().coin(), 500 - g().rule.bet);
}

TEST_F(StageModeMatchmaking, ACancelBeforeTheFeeTakesNothing) {
  rec().setCoin(500);
  stageMatch("taipei");
  open();
  // Half a second is before the earliest reservation request, which comes no sooner than 1000 ms
  // after opening.
  advance(500);
  ASSERT_TRUE(driver.tap("dialog.match.btnCancel"));
  EXPECT_EQ(calls("dialog.match", "cancel").size(), 1u);
  // Runs well past that moment, so a missing request means that the cancel stopped it, not that it
  // was still due.
  advance(3000);
  EXPECT_EQ(current(), "home");
  EXPECT_EQ(requestAt("lock_user"), -1);
  EXPECT_EQ(rec().coin(), 500);
}

}  // namespace
}  // namespace morvane::testing
