#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/ext/duel_play_fixture.hpp"

namespace morvane::testing {
namespace {

// The races of two devices in one duel, each played to the results and compared on both.
struct DuelRoundsRace : DuelWorld {
  DuelRoundsRace() {
    rounds = 2;
    time = 10;
  }
  struct Result {
    std::string winner, reason;
    Json aa, ab;
    bool operator==(const Result&) const = default;
  };
  Result result(ClusterClient& c) {
    const GameRecord& m = g(c);
    return {m.winner, m.reason, answerListToJson(m.aa), answerListToJson(m.ab)};
  }
  void expectSameResult() {
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "fin" && scene(b) == "fin"; }, 40000, 1.0));
    const Result ra = result(a), rb = result(b);
    EXPECT_EQ(ra.winner, rb.winner);
    EXPECT_EQ(ra.reason, rb.reason);
    EXPECT_EQ(ra.aa, rb.aa);
    EXPECT_EQ(ra.ab, rb.ab);
  }
  std::vector<int> roundsShown(ClusterClient& c) {
    std::vector<int> out;
    for (const Json& x : calls(c, "room.labelRound", "show")) out.push_back(x["args"][0]);
    return out;
  }
  // Both answer every round from `from` at once, pb correctly.
  void playOut(int from) {
    for (int r = from; r <= rounds; ++r) {
      ASSERT_TRUE(untilTick(a, r, 1, 1.0));
      ASSERT_TRUE(untilTick(b, r, 1, 1.0));
      ASSERT_TRUE(tapOption(a, "錯一"));
      ASSERT_TRUE(tapOption(b, "對"));
    }
  }
};

// pa taps 990 ms into the last tick while the room's echo takes 150 ms: the tap stands.
TEST_F(DuelRoundsRace, ALastTickTapIsNotOverwrittenByZero) {
  open();
  enterRooms();
  cluster.hub().setDelay("7", 150);
  ASSERT_TRUE(untilTick(b, 1, 2, 1.0));
  ASSERT_TRUE(tapOption(b, "錯二"));
  ASSERT_TRUE(untilTick(a, 1, time, 1.0));
  cluster.advance(990, 1.0);
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_TRUE(cluster.stepUntil([&] { return g(a).roundNow == 2 && g(b).roundNow == 2; }, 8000, 1.0));
  EXPECT_EQ(roomList("aa")[0], Json::parse("[1,10]"));
  for (const Json& w : writes(a))
    if (w.contains("aa") && !w["aa"].empty()) {
      EXPECT_NE(w["aa"][0], Json::parse("[0,11]")) << w.dump();
    }
  playOut(2);
  expectSameResult();
  EXPECT_EQ(g(a).aa.at(0)->code, 1);
}

// The guest starts 3 s late and the host answers at tick 9: the host's step for round 2 comes while
// the guest's round 1 still runs; the guest plays round 2 and never answers it with 0 unseen.
TEST_F(DuelRoundsRace, ALateGuestPlaysTheNextRound) {
  open();
  enterRooms(3000, 1.0);
  ASSERT_TRUE(untilTick(b, 1, 2, 1.0));
  ASSERT_TRUE(tapOption(b, "對"));
  ASSERT_TRUE(untilTick(a, 1, 9, 1.0));
  ASSERT_TRUE(tapOption(a, "錯一"));
  ASSERT_TRUE(untilTick(b, 2, 1, 1.0));
  EXPECT_FALSE(answerAt(g(b).ab, 2)) << "no answer of round 2 before its clock";
  ASSERT_TRUE(tapOption(b, "對"));
  ASSERT_TRUE(untilTick(a, 2, 1, 1.0));
  ASSERT_TRUE(tapOption(a, "對"));
  expectSameResult();
  EXPECT_EQ(roundsShown(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(roundsShown(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(answerListToJson(g(b).ab), Json::parse("[[1,2],[1,1]]"));
}

// The host's step reaches the room but its echo is lost with the connection: after the recovery the
// host plays round 2 and publishes no second step for it.
TEST_F(DuelRoundsRace, ALostStepEchoSkipsNoRound) {
  rounds = 3;
  open();
  enterRooms();
  ASSERT_TRUE(untilTick(a, 1, 1, 1.0));
  ASSERT_TRUE(untilTick(b, 1, 1, 1.0));
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_TRUE(tapOption(b, "對"));
  ASSERT_TRUE(cluster.stepUntil([&] { return g(a).state == "check_is_answered"; }, 4000, 1.0));
  cluster.hub().setDelay("7", 2000);
  ASSERT_TRUE(cluster.stepUntil([&] { return roundSteps(a).size() == 1 && g(b).roundNow == 2; }, 4000, 1.0));
  ASSERT_EQ(g(a).state, "wait_next_round");
  cluster.with(a, [] { NET().testAbnormalDisconnect(); });
  cluster.hub().setDelay("7", 0);
  ASSERT_TRUE(cluster.stepUntil([&] { return g(a).roundNow == 2 && g(a).state == "round_start"; }, 4000, 1.0));
  playOut(2);
  expectSameResult();
  std::vector<int> published;
  for (const Json& s : roundSteps(a)) published.push_back(s["roundNow"]);
  EXPECT_EQ(published, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(roundsShown(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(roundsShown(b), (std::vector<int>{1, 2, 3}));
}

// Both devices wait for each other's answer and end their wait dialogs in the same frame, each
// naming the other: the room still hears both and marks nobody, so the duel plays on to the same
// result on both (nobody answers: a draw).
TEST_F(DuelRoundsRace, BothWaitDialogsEndedInOneFrameWhileBothAreHeardGiveOneResult) {
  open();
  enterRooms();
  cluster.hub().setDelay("7", 2500);
  cluster.hub().setDelay("8", 2500);
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(a, "dialog.waitReconnect", "show").empty() &&
                                             !calls(b, "dialog.waitReconnect", "show").empty(); },
                                30000, 5));
  ASSERT_TRUE(cluster.tap(a, "dialog.waitReconnect.btnFin"));
  ASSERT_TRUE(cluster.tap(b, "dialog.waitReconnect.btnFin"));
  expectSameResult();
  EXPECT_EQ(result(a).reason, "draw");
  EXPECT_TRUE(result(a).winner.empty());
  EXPECT_FALSE(roomTable().contains("giveup"));
}

}  // namespace
}  // namespace morvane::testing
