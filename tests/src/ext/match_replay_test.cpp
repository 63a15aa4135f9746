// Opponent replays: their scoring in advance, generated scenarios, chat lines and unfinished games.
#include <gtest/gtest.h>

#include "tests/src/ext/match_fixture.hpp"

namespace morvane::testing {
namespace {

// Scores p2's list of rounds before the match is played and checks what the engine writes on the
// way. replayOf or createReplay puts a replay on p2, then getReplayFinalResult turns it into a
// best streak, a score and the coins lost by leaving. That call also fills ab, which the live
// round functions read afterwards. The other tests cover generated replays, chat lookup, the leave
// counters of an unfinished game, and replays read from JSON, where a bad round must keep its
// position.
struct ReplayTest : MatchWorld {
  ReplayTest() {
    kyotoBoss();  // the boss "ronin" in pb
  }
  // Gives p2 a replay of (code, tick) rounds.
  void replayOf(std::initializer_list<std::pair<int, int>> rounds) {
    ReplayRecord r;
    // The chat stays null here, whereas createReplay gives its entries an empty object.
    for (const auto& [code, tick] : rounds) r.room.push_back(ReplayEntry{code, tick, nullptr});
    g().p2->replay = r;
  }
};

TEST_F(ReplayTest, TheLossOfLeavingFollowsTheReplaysBestStreak) {
  struct Case {
    double bet;
    std::initializer_list<std::pair<int, int>> rounds;
    int comboMax;
    // coinPlus grows by 0.2 for each correct answer of the streak after the first, and lose is the
    // bet minus twice the bet times coinPlus. A streak of 3 at bet 100 gives 1.4, so 100 - 280 =
    // -180.
    double coinPlus, lose;
  } cases[] = {
      {100, {{1, 1}, {1, 1}, {1, 1}, {2, 1}}, 3, 1.4, -180},
      {100, {{2, 1}, {0, 11}, {3, 1}, {4, 1}}, 0, 1, -100},
      {0, {{1, 1}, {1, 1}}, 2, 1.2, 0},
  };
  for (const Case& c : cases) {
    g().rule.bet = c.bet;
    replayOf(c.rounds);
    const ReplayResultRecord r = engine->getReplayFinalResult("p2");
    EXPECT_EQ(r.comboMax, c.comboMax);
    EXPECT_DOUBLE_EQ(r.coinPlus, c.coinPlus);
    EXPECT_EQ(r.lose, c.lose);
    if (c.lose == 0) {
      EXPECT_FALSE(std::signbit(r.lose));  // no "-0" in the dialog
    }
    EXPECT_EQ(r.mode, "pve");
    // The count comes from the rule, not from the replay: the last case has two entries and still
    // reports 4.
    EXPECT_EQ(r.round, 4);
  }
  // A streak of 8 at bet 10: 2.4 exactly, so 48 and not 49.
  MatchRule rule = g().rule;
  // Changes go to a copy, so g().rule keeps the 4 rounds that the score further down depends on.
  rule.bet = 10;
  rule.round = 8;
  replayOf({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  EXPECT_EQ(engine->getReplayFinalResult("p2", rule).lose, -38);
  // The streak and score of the seat are written; the list becomes ab.
  replayOf({{1, 1}, {1, 3}, {2, 1}, {1, 10}});
  const ReplayResultRecord r = engine->getReplayFinalResult("p2");
  // Round 4 is the rule's last, so the 20 points for tick 10 count double. The wrong answer in
  // round 3 adds nothing.
  EXPECT_EQ(r.score, 200 + 160 + 40);
  EXPECT_EQ(g().p2->score, 400);
  EXPECT_EQ(g().p2->comboMax, 2);
  EXPECT_EQ(g().ab, answers({{1, 1}, {1, 3}, {2, 1}, {1, 10}}));
}

TEST_F(ReplayTest, TheRoundChatStaysWithTheReplayWhenAnswersAreStored) {
  ReplayRecord rec;
  rec.room.push_back(ReplayEntry{1, 3, Json{{"3", Json::array({3, "看招！"})}}});
  g().p2->replay = rec;
  // Called for its side effect: without it ab would hold no answer for getAnswer to find.
  engine->getReplayFinalResult("p2");
  g().roundNow = 1;
  g().timeNow = 2;
  EXPECT_EQ(engine->getAnswer("p2"), std::nullopt);  // hidden until its tick
  // The round stores the pair at the entry's tick.
  g().timeNow = 3;
  setAnswerAt(engine->getAnswerList("p2"), 1, {1, 3});
  EXPECT_EQ(engine->getAnswer("p2"), 1);
  ASSERT_TRUE(g().p2->replay->room[0]);
  // An answer pair has no place for chat, so the text would be lost if storing the answer replaced
  // the replay's entry.
  EXPECT_EQ(g().p2->replay->room[0]->chat, (Json{{"3", Json::array({3, "看招！"})}}));
}

TEST_F(ReplayTest, GeneratedScenarios) {
  // With this at 2, the earliest tick generated for p2 is 2, while p1 may answer at 0.
  g().timeBooster = 2;
  struct Case {
    const char* scenario;
    bool user;
    int round;
    std::vector<int> codes;
    // Both bounds are inclusive. The 11 of all_timeout is one past a 10-second round and goes with
    // code 0, no answer.
    int tickLow, tickHigh;
  } cases[] = {
      {"all_timeout", false, 4, {0, 0, 0, 0}, 11, 11},
      {"all_correct", false, 4, {1, 1, 1, 1}, 2, 2},
      {"all_correct", true, 4, {1, 1, 1, 1}, 0, 0},
      {"all_min", false, 4, {1, 1, 1, 1}, 10, 10},
      {"all_wrong", false, 4, {2, 2, 2, 2}, 2, 10},
      {"3_correct", false, 2, {1, 1}, 2, 10},
      {"1_correct", true, 3, {1, 2, 2}, 0, 10},
      {"nonsense", false, 4, {}, 0, 0},
  };
  for (const Case& c : cases) {
    MatchRule rule = g().rule;
    // The round count limits a scenario: 3_correct in 2 rounds gives two correct answers, and
    // 1_correct in 3 rounds fills the other two with code 2.
    rule.round = c.round;
    const PlayerRecord& who = c.user ? *g().p1 : *g().p2;
    const ReplayRecord r = engine->createReplay(who, c.scenario, rule);
    std::vector<int> codes;
    for (const auto& e : r.room) {
      ASSERT_TRUE(e);
      codes.push_back(e->code);
      EXPECT_GE(e->tick, c.tickLow) << c.scenario;
      EXPECT_LE(e->tick, c.tickHigh) << c.scenario;
      EXPECT_EQ(e->chat, Json::object());
    }
    // This also checks the length. For "nonsense" the room is empty, the loop above does not run,
    // and this comparison carries the case.
    EXPECT_EQ(codes, c.codes) << c.scenario;
    // fin is taken over from the replay the player already has; without one it is an empty array,
    // not null.
    EXPECT_EQ(r.fin, who.replay ? who.replay->fin : Json::array());
  }
  // The draws are random and one replay could stay in range by luck, so 50 are checked.
  for (int i = 0; i < 50; ++i)
    for (const auto& e : engine->createReplay(*g().p2, "random").room) {
      EXPECT_GE(e->code, 1);
      EXPECT_LE(e->code, 4);
      EXPECT_GE(e->tick, 2);
      EXPECT_LE(e->tick, 10);
    }
  // An unknown scenario scores nothing.
  g().p2->replay = engine->createReplay(*g().p2, "nonsense");
  EXPECT_EQ(engine->getReplayFinalResult("p2").score, 0);
  EXPECT_EQ(engine->boostDownReplay(*g().p2->replay), std::nullopt);
  g().timeBooster = 0;
  // The replay is the same empty one as before; only the booster time has changed, from 2 to 0,
  // and now there is a result.
  EXPECT_TRUE(engine->boostDownReplay(*g().p2->replay));
}

TEST_F(ReplayTest, ChatLinesAndUnfinishedGames) {
  EXPECT_EQ(engine->getChat("好險！"), "好險！");
  EXPECT_EQ(engine->getChat(3), std::nullopt);  // the quick-chat module has no numbered lines
  EXPECT_EQ(engine->getChat(Json::array({"a", "b", "c"})), std::nullopt);

  EXPECT_EQ(engine->getUnfinishedGame(), std::nullopt);
  user.set("game", Json{{"mode", "pve"}, {"lose", 0}, {"comboMax", 2}});
  user.data().stat["leaveCombo"] = 4;
  user.data().stat["leaveComboMax"] = 4;
  // Reading a game that was left open also counts the leave. The total and the running streak go
  // up by one, and the best streak follows because 5 passes the old 4.
  auto first = engine->getUnfinishedGame();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)["comboMax"], 2);
  EXPECT_EQ(user.data().stat["leaveTotal"], 1);
  EXPECT_EQ(user.data().stat["leaveCombo"], 5);
  EXPECT_EQ(user.data().stat["leaveComboMax"], 5);
  (*first)["lose"] = -50;  // a copy
  EXPECT_EQ(user.data().attrs.get("game")["lose"], 0);
  // An empty object means that no game is open, so nothing is returned and the total stays at 1.
  user.set("game", Json::object());
  EXPECT_EQ(engine->getUnfinishedGame(), std::nullopt);
  EXPECT_EQ(user.data().stat["leaveTotal"], 1);
}

TEST_F(ReplayTest, AReplayFromTheServerKeepsItsChatAndDropsBadRounds) {
  const Json sent = Json::parse(R"({"room":[[1,3,{"3":[3,"看招！"]}],"bad",[2,5]],"fin":[[[0,"再來！"]]]})");
  const ReplayRecord r = ReplayRecord::fromJson(sent);
  // The unreadable middle entry becomes a gap. If it were removed, [2,5] would slide from round 3
  // to round 2.
  ASSERT_EQ(r.room.size(), 3u);
  ASSERT_TRUE(r.room[0] && r.room[2]);
  EXPECT_FALSE(r.room[1]);
  EXPECT_EQ(r.room[0]->chat, sent["room"][0][2]);
  EXPECT_EQ(r.room[2]->code, 2);
  // The gap is written as null, and a round that came without chat goes out as a pair again.
  EXPECT_EQ(r.toJson(), Json::parse(R"({"room":[[1,3,{"3":[3,"看招！"]}],null,[2,5]],"fin":[[[0,"再來！"]]]})"));
  // Input that is not an object gives an empty replay instead of an exception.
  const ReplayRecord none = ReplayRecord::fromJson(Json("x"));
  EXPECT_TRUE(none.room.empty());
  EXPECT_EQ(none.fin, Json::array());
}

}  // namespace
}  // namespace morvane::testing
