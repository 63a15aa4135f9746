#include <gtest/gtest.h>

#include "src/_SESSION.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/fin/fin.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {
namespace {

struct SampleFin : SessionWorld {
  SampleFin() {
    session.load();
    user().set("uid", "7");
  }
};

// The sample stage match of test builds: london's fifth quest, the user right every time at the
// last second and the rival at once, the quests up to the fifth finished and won; refereed, the
// rival wins on points.
TEST_F(SampleFin, LondonFifthQuestWithLastSecondAnswersAndTheQuestsBeforeItWon) {
  setUpSampleFin();
  GameRecord& g = GAME();
  ASSERT_EQ(g.mode, "pve");
  ASSERT_TRUE(g.stage && g.quest);
  EXPECT_EQ(g.stage->code, "london");
  EXPECT_EQ(g.quest->id, 5);
  for (const auto& q : g.stage->quest) {
    SCOPED_TRACE(q->id);
    if (q->id <= 5) {
      EXPECT_EQ(q->status, data::status::finished);
      EXPECT_GE(q->win, q->goal);
    } else {
      EXPECT_NE(q->status, data::status::finished);
    }
  }
  ASSERT_EQ(static_cast<int>(g.aa.size()), g.rule.round);
  for (int r = 1; r <= g.rule.round; ++r) {
    EXPECT_EQ(answerAt(g.aa, r), (AnswerEntry{1, g.rule.time})) << r;
    EXPECT_EQ(answerAt(g.au, r), (AnswerEntry{1, g.rule.time})) << r;
    ASSERT_TRUE(answerAt(g.ab, r)) << r;
    EXPECT_EQ(answerAt(g.ab, r)->code, 1) << r;
    EXPECT_LT(answerAt(g.ab, r)->tick, g.rule.time) << r;
  }
  refereeGame(session.match());
  ASSERT_TRUE(g.p2);
  EXPECT_EQ(g.winner, g.p2->uid) << "the rival was quicker every round";
  EXPECT_GT(g.p1->score, 0) << "the user's late answers still score";
}

}  // namespace
}  // namespace morvane::testing
