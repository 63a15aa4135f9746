// Answers, scores, streaks and the running standing.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/src/ext/match_fixture.hpp"

namespace morvane::testing {
namespace {

// Checks how lists of {code, tick} answers become points, streaks and a standing between two
// seats. The constructor opens a pvf match and seats u1 and u2; the tests then set answers, rule
// and buffs directly on the shared match state and ask the engine. getScore and getCombo return
// their result and also store it on the player, and getGameSituration refreshes the scores before
// it compares them. Code 1 is a correct answer and 0 is none given, while -1 in answers() makes a
// round without entry.
struct ScoringTest : MatchWorld {
  ScoringTest() {
    GameOptions o;
    o.mode = "pvf";
    engine->initGame(o);
    seat("u1", true);
    seat("u2", false);
  }
  // One correct answer of pa in the only round counted; `last` makes it the rule's last round.
  int one(int time, int tick, double buff, int skill, bool booster, bool last) {
    MatchRule rule;
    rule.time = time;
    // Only the round whose number equals the rule's round count is doubled, so 5 keeps round 1
    // plain.
    rule.round = last ? 1 : 5;
    PlayerRecord& pa = *g().pa;
    // The list is needed even when buff is 0, because without it the skill percent is not applied
    // either.
    pa.buff = std::vector<std::optional<double>>{buff, 0, 0, 0};
    pa.skill = std::map<int, double>{{3, 1}};
    pa.booster = Booster{0, booster ? 1 : 0, 0};
    // The hook supplies the percent for id 3, the c2id of the question passed below; the 1 in the
    // skill map is not the percent. It captures by value because it stays installed after this
    // method returns.
    engine->hooks().getSkillPlus = [skill](int id) { return id == 3 ? skill : 0; };
    g().aa = answers({{1, tick}});
    return engine->getScore(pa, rule, Json::array({Json{{"c2id", 3}}}), 1);
  }
};

TEST_F(ScoringTest, PointsByTickBuffSkillBoosterAndLastRound) {
  struct Case {
    int time, tick;
    double buff;
    int skill;
    bool booster, last;
    // Tick 3 of 10 gives (10 - 3 + 1) * 20 = 160; 10 and 4 percent are added together, making
    // 182.4, rounded up to 183. The booster's 60 comes before the doubling: (200 + 60) * 2 = 520.
    // Ticks are held within 1 and the round time, so 0 scores like 1 and 11 like 10.
    int points;
  } cases[] = {
      {10, 1, 0, 0, false, false, 200},  {10, 3, 0, 0, false, false, 160}, {10, 10, 0, 0, false, false, 20},
      {10, 0, 0, 0, false, false, 200},  {10, 11, 0, 0, false, false, 20}, {12, 12, 0, 0, false, false, 17},
      {10, 1, 0, 0, false, true, 400},   {10, 1, 0, 0, true, true, 520},   {10, 3, 10, 4, false, false, 183},
      {10, 1, 10, 0, false, false, 220},  // the compass buff at tick 1: no point over
      {10, 1, 10, 4, false, false, 228},
  };
  for (const Case& c : cases)
    EXPECT_EQ(one(c.time, c.tick, c.buff, c.skill, c.booster, c.last), c.points)
        << c.time << "s tick " << c.tick << " buff " << c.buff << " skill " << c.skill;
}

TEST_F(ScoringTest, RoundingMatchesTheExactFractionEverywhere) {
  int checked = 0;
  for (int time : {5, 8, 10, 12})
    for (int tick = 0; tick <= time + 1; ++tick)
      for (int pct = 0; pct <= 120; ++pct)
        for (bool booster : {false, true})
          for (bool last : {false, true}) {
            // At multiples of 3, up to 7 percent moves from the buff to the skill: 9 becomes buff
            // 2 and skill 7. The expected points depend on the sum alone.
            const int skill = pct % 3 == 0 ? std::min(pct, 7) : 0;  // part of the percent from the skill
            const int t = std::clamp(tick, 1, time);
            // (time - t + 1) * 200 / time * (100 + pct) / 100 + 60 * booster, doubled: an exact
            // fraction over 100 * time, rounded up.
            const long long num = ((time - t + 1) * 200LL * (100 + pct) + (booster ? 6000LL * time : 0)) * (last ? 2 : 1);
            const long long den = 100LL * time;
            // Integer division with a remainder check rounds up without any floating-point error
            // in the expected value.
            const long long exact = num / den + (num % den ? 1 : 0);
            ASSERT_EQ(one(time, tick, pct - skill, skill, booster, last), exact)
                << time << "s tick " << tick << " pct " << pct << " booster " << booster << " last " << last;
            ++checked;
          }
  // The loops make 43 ticks * 121 percents * 4 = 20812 cases, so the bound fails if a range is cut
  // short.
  EXPECT_GT(checked, 20000);
}

TEST_F(ScoringTest, PercentOnlyWithABuffListAndDoublingOnlyInTheRulesLastRound) {
  PlayerRecord& pb = *g().pb;
  pb.skill = std::map<int, double>{{3, 50}};
  engine->hooks().getSkillPlus = [](int) { return 40; };
  g().quiz = Json::array({Json{{"c2id", 3}}, Json{{"c2id", 3}}});
  g().rule.round = 2;
  g().ab = answers({{1, 1}, {1, 1}});
  EXPECT_EQ(engine->getScore("pb", std::nullopt, std::nullopt, 1), 200);  // skill map alone: nothing
  // Both rounds count here, and round 2 is the rule's last: 200 + 400.
  EXPECT_EQ(engine->getScore("pb"), 600);
  // An absent first entry works like no list at all: neither the fives after it nor the skill's 40
  // percent are added.
  pb.buff = std::vector<std::optional<double>>{std::nullopt, 5, 5, 5};
  EXPECT_EQ(engine->getScore("pb"), 600);  // first entry absent
  EXPECT_EQ(engine->getScore("nobody"), 0);
}

TEST_F(ScoringTest, StreaksAndGaps) {
  struct Case {
    AnswerList list;
    // streak is the run still going at the last counted round, best the longest so far. A wrong
    // answer at the end therefore gives 0 and 3 in the second case.
    int rounds, streak, best, score;
  } cases[] = {
      {answers({{1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}, {1, 1}}), 6, 3, 3, 1000},
      {answers({{1, 1}, {1, 1}, {1, 1}, {2, 1}}), 4, 0, 3, 600},
      {answers({{1, 1}, {1, 1}, {-1, 0}, {1, 1}}), 4, 2, 2, 400},  // stops at the first missing round
      {answers({{0, 11}, {3, 2}}), 2, 0, 0, 0},
  };
  // Ten rounds keep the last-round doubling out of these scores, as the longest case counts only
  // 6.
  g().rule.round = 10;
  for (const Case& c : cases) {
    g().aa = c.list;
    EXPECT_EQ(engine->getCombo("pa", c.rounds), std::make_pair(c.streak, c.best));
    EXPECT_EQ(g().pa->comboMax, c.best);
    EXPECT_EQ(engine->getScore("pa", std::nullopt, std::nullopt, c.rounds), c.score);
    EXPECT_EQ(g().pa->score, c.score);
  }
}

TEST_F(ScoringTest, AnswersAreHiddenUntilTheirTick) {
  g().ab = answers({{1, 6}, {0, 3}});
  g().roundNow = 1;
  g().timeNow = 4;
  EXPECT_EQ(engine->getAnswer("pb"), std::nullopt);
  // Only the answer is withheld: its tick can be read at second 4 already.
  EXPECT_EQ(engine->getAnswerTime("pb"), 6);
  g().timeNow = 6;
  EXPECT_EQ(engine->getAnswer("pb"), 1);
  EXPECT_EQ(engine->getAnswer("u2", 2), 0);  // no answer is 0, not none
  EXPECT_EQ(engine->getAnswer("pb", 3), std::nullopt);
  // Addresses are compared because the list is returned by reference, so writing through it
  // changes the match state. An unknown name falls back to ab.
  EXPECT_EQ(&engine->getAnswerList("stranger"), &g().ab);
  EXPECT_EQ(&engine->getAnswerList("p1"), &g().aa);
  EXPECT_EQ(&engine->getAnswerList("user"), &g().au);
}

TEST_F(ScoringTest, StandingHasADrawBandBelowATenthOfTheTop) {
  // 5 rounds: the band is 120. pb's buff of 1 % turns 80 into 81.
  g().rule.round = 5;
  g().roundNow = 1;
  g().aa = answers({{1, 1}});
  struct Case {
    int pbTick;
    double pbBuff;
    const char* pa;
    // The top score is 4 * 200 + 400 = 1200, which makes the band 120. The edge belongs to the
    // win: 200 - 80 = 120 wins, while 200 - 81 = 119 is a draw.
    const char* pb;
  } cases[] = {{7, 1, "draw", "draw"}, {7, 0, "win", "lose"}, {1, 0, "draw", "draw"}};
  for (const Case& c : cases) {
    g().pb->buff = std::vector<std::optional<double>>{c.pbBuff, 0, 0, 0};
    g().ab = answers({{1, c.pbTick}});
    EXPECT_EQ(engine->getGameSituration("u1"), c.pa) << c.pbTick;
    EXPECT_EQ(engine->getGameSituration("u2"), c.pb) << c.pbTick;
  }
  EXPECT_EQ(g().pa->score, 200);

  // "explain" counts one round fewer: the second round's lead is not counted yet.
  g().roundNow = 2;
  g().aa = answers({{1, 1}, {1, 1}});
  g().ab = answers({{1, 1}, {0, 11}});
  // One round counts here, 200 against 200. The next call counts both, 400 against 200, and that
  // lead is past the band.
  EXPECT_EQ(engine->getGameSituration("u1", "explain"), "draw");
  EXPECT_EQ(engine->getGameSituration("u1"), "win");

  // From here the points no longer decide: u1 still leads by 200 and loses.
  g().reason = "giveup";
  EXPECT_EQ(engine->getGameSituration("u1"), "lose");
  EXPECT_EQ(engine->getGameSituration("u2"), "win");
  g().winner = "u2";
  EXPECT_EQ(engine->getGameSituration("u2"), "win");
}

TEST_F(ScoringTest, UserInSeatPbLeadingByThreeHundredWins) {
  GameOptions o;
  o.mode = "pvf";
  // A second start lets the seats be swapped, since the constructor had put u1 in pa.
  engine->initGame(o);
  seat("u2", true);
  seat("u1", false);
  g().roundNow = 2;
  g().aa = answers({{2, 1}, {1, 6}});
  g().ab = answers({{1, 1}, {1, 1}});  // 400 against 100
  // Without a name the standing is that of the user, u1, who now sits in pb.
  EXPECT_EQ(engine->getGameSituration(), "win");
  EXPECT_EQ(engine->getGameSituration("u2"), "lose");
}

// Position in the list is the round number, so an unreadable entry has to stay as a gap or later
// answers would move to earlier rounds. A fraction such as 1.5 is refused, not cut to 1.
TEST_F(ScoringTest, AnswerListsAsJsonKeepTheirGapsAndDropBadEntries) {
  const AnswerList list = answers({{1, 3}, {-1, 0}, {0, 11}});
  EXPECT_EQ(answerListToJson(list), Json::parse("[[1,3],null,[0,11]]"));
  EXPECT_EQ(answerListFromJson(answerListToJson(list)), list);
  // From other players: numeric texts are read, anything else is a round without entry.
  EXPECT_EQ(answerListFromJson(Json::parse(R"([["1","4"],[1],{"a":1},[1.5,2],"x",[2,1e300]])")),
            answers({{1, 4}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}));
  // An object keyed by round is not accepted as a list, even though its entry is a valid pair.
  EXPECT_TRUE(answerListFromJson(Json{{"1", Json::array({1, 1})}}).empty());
  // Rounds count from 1. Writing round 3 into an empty list fills rounds 1 and 2 with gaps.
  setAnswerAt(g().aa, 3, {1, 2});
  EXPECT_EQ(g().aa, answers({{-1, 0}, {-1, 0}, {1, 2}}));
}

}  // namespace
}  // namespace morvane::testing
