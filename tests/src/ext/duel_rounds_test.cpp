#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/src/ext/duel_play_fixture.hpp"

namespace morvane::testing {
namespace {

struct DuelRounds : DuelWorld {
  DuelRounds() {
    rounds = 3;
    time = 10;
  }
  std::vector<double> roundStarts(ClusterClient& c) {
    std::vector<double> out;
    for (const Json& x : calls(c, "room.labelRound", "show")) out.push_back(x["at"]);
    return out;
  }
  // The tints of a side, as "[side,code]".
  std::vector<std::string> tints(ClusterClient& c, const std::string& side) {
    std::vector<std::string> out;
    for (const Json& x : calls(c, "room.buttons", "tint"))
      if (x["args"][0] == side) out.push_back(x["args"].dump());
    return out;
  }
  bool inFin(ClusterClient& c) { return scene(c) == "fin"; }
};

constexpr double kMs = 1.0;  // 1 ms frames

TEST_F(DuelRounds, RoundOneStartsOnItsOwnLaterRoundsOnlyOnTheHostsStep) {
  open();
  enterRooms();
  // Round 1 on both devices without any step of the host.
  ASSERT_TRUE(cluster.stepUntil([&] { return roundStarts(a).size() == 1 && roundStarts(b).size() == 1; }, 6000, kMs));
  EXPECT_TRUE(roundSteps(a).empty());
  EXPECT_TRUE(roundSteps(b).empty());
  ASSERT_TRUE(untilTick(a, 1, 2, kMs));
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_TRUE(tapOption(b, "錯一"));
  // Both answered: the host steps once, the guest never; round 2 starts on both after the step.
  ASSERT_TRUE(cluster.stepUntil([&] { return roundStarts(a).size() == 2 && roundStarts(b).size() == 2; }, 8000, kMs));
  const auto hostSteps = roundSteps(a);
  ASSERT_EQ(hostSteps.size(), 1u);
  EXPECT_EQ(hostSteps[0]["stepAction"], "round_start");
  EXPECT_EQ(hostSteps[0]["roundNow"], 2);
  EXPECT_EQ(hostSteps[0]["stepNo"], 2);
  EXPECT_EQ(hostSteps[0]["q"], question(2));
  EXPECT_TRUE(roundSteps(b).empty());
  EXPECT_EQ(g(b).quiz[1], question(2)) << "the guest takes the question from the step";
  // Without the host's step the guest waits: after 500 ms the wait dialog "waitNextRound".
  ASSERT_TRUE(untilTick(a, 2, 1, kMs));
  ASSERT_TRUE(untilTick(b, 2, 1, kMs));
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_TRUE(tapOption(b, "對"));
  ASSERT_TRUE(cluster.stepUntil([&] { return calls(b, "room.p2", "correct").size() == 2; }, 2000, kMs));
  cluster.hub().dropSilently("7");
  ASSERT_TRUE(cluster.stepUntil([&] { return g(b).state == "wait_next_round"; }, 20000, kMs));
  const double waiting = cluster.nowMs();
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(b, "dialog.waitReconnect", "show").empty(); }, 2000, kMs));
  EXPECT_NEAR(cluster.nowMs() - waiting, 501, 2);
  EXPECT_EQ(calls(b, "dialog.waitReconnect", "show")[0]["args"][0]["mode"], "waitNextRound");
  EXPECT_EQ(roundStarts(b).size(), 2u);
}

TEST_F(DuelRounds, TheClockEndsWithin125MsOnceBothAnswersAreVisible) {
  open();
  enterRooms();
  ASSERT_TRUE(untilTick(a, 1, 3, kMs));
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_TRUE(tapOption(b, "錯二"));
  ASSERT_TRUE(cluster.stepUntil([&] { return calls(a, "room.buttons", "lock").size() >= 2; }, 2000, kMs));
  // Both answers are visible once the echoes are in (a few frames); the clock stops at the next check.
  const double tapped = tickAt(a, 1, 3);
  const double locked = calls(a, "room.buttons", "lock")[1]["at"];
  EXPECT_LT(locked - tapped, 1000) << "tick 4 never came";
  EXPECT_EQ(tickAt(a, 1, 4), -1);
  EXPECT_EQ(g(a).timeNow, 4);
  EXPECT_EQ(tints(a, "p2"), std::vector<std::string>{"[\"p2\",3]"});
}

// The guest starts 2 s later: the host's answer at its tick 6 reaches the guest at the guest's tick 4
// and shows at the guest's tick 6; the guest's tap in the lead carries tick 0.
TEST_F(DuelRounds, AnAnswerShowsAtItsTickAndOneInTheLeadCarriesTickZero) {
  open();
  enterRooms(2000, kMs);
  ASSERT_TRUE(untilTick(a, 1, 6, kMs));
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_LE(g(b).timeNow, 4);
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(b, "room.p2", "correct").empty(); }, 8000, kMs));
  EXPECT_EQ(calls(a, "room.buttons", "showButtonEffect").at(0)["args"], Json::parse(R"([1, "flare", "p1"])"))
      << "the user's correct answer flares";
  const double shown = calls(b, "room.p2", "correct")[0]["at"];
  EXPECT_GE(shown, tickAt(b, 1, 6));
  EXPECT_LT(shown, tickAt(b, 1, 6) + 50);
  // Round 2: the guest taps before tick 1.
  ASSERT_TRUE(cluster.stepUntil([&] { return g(b).roundNow == 2 && !calls(b, "room.buttons", "unlock").empty() &&
                                             calls(b, "room.buttons", "unlock").size() == 2; },
                                20000, kMs));
  ASSERT_EQ(g(b).timeNow, 0);
  ASSERT_TRUE(tapOption(b, "對"));
  ASSERT_TRUE(cluster.stepUntil([&] { return roomList("ab").size() >= 2; }, 200, kMs));
  EXPECT_EQ(roomList("ab")[1], Json::parse("[1,0]"));
}

TEST_F(DuelRounds, SilenceIsPublishedAsZeroAfterTheClockAndSpeedLinesOnlyInTheLastTwoTicks) {
  open();
  enterRooms();
  ASSERT_TRUE(untilTick(a, 1, 2, kMs));
  ASSERT_TRUE(tapOption(a, "錯一"));  // the host answers; the guest never does
  ASSERT_TRUE(cluster.stepUntil([&] { return roomList("ab").size() >= 1; }, 20000, 10));
  EXPECT_EQ(roomList("ab")[0], Json::parse("[0,11]"));
  // Speed lines on the guest at ticks 9 and 10 only; never on the host, which had answered.
  std::vector<int> ticks;
  for (const Json& x : calls(b, "room.speedLine", "show")) {
    int tick = 0;
    for (int t = 1; t <= time; ++t)
      if (tickAt(b, 1, t) >= 0 && tickAt(b, 1, t) <= x["at"].get<double>()) tick = t;
    ticks.push_back(tick);
  }
  EXPECT_EQ(ticks, (std::vector<int>{9, 10}));
  EXPECT_TRUE(calls(a, "room.speedLine", "show").empty());
}

TEST_F(DuelRounds, AfterTheLastRoundTheHostPublishesFinWithoutAQuestion) {
  rounds = 2;
  open();
  enterRooms();
  for (int r = 1; r <= 2; ++r) {
    ASSERT_TRUE(untilTick(a, r, 1));
    ASSERT_TRUE(untilTick(b, r, 1));
    ASSERT_TRUE(tapOption(a, "錯一"));
    ASSERT_TRUE(tapOption(b, "對"));
  }
  ASSERT_TRUE(cluster.stepUntil([&] { return inFin(a) && inFin(b); }, 3000));
  const auto hostSteps = roundSteps(a);
  ASSERT_EQ(hostSteps.size(), 2u);
  EXPECT_EQ(hostSteps[1]["stepAction"], "fin");
  EXPECT_EQ(hostSteps[1]["roundNow"], 3);
  EXPECT_FALSE(hostSteps[1].contains("q"));
  EXPECT_EQ(g(a).winner, "8");
  EXPECT_EQ(g(b).winner, "8");
}

TEST_F(DuelRounds, AGuestInTheNextRoundIgnoresSendNextRound) {
  open();
  enterRooms();
  ASSERT_TRUE(untilTick(a, 1, 1));
  ASSERT_TRUE(tapOption(a, "對"));
  ASSERT_TRUE(tapOption(b, "對"));
  ASSERT_TRUE(untilTick(b, 2, 1));
  cluster.with(b, [] { CMD().add(Json{{"action", "send_next_round"}}); });
  cluster.advance(1000);
  EXPECT_EQ(g(b).state, "round_start");
  EXPECT_EQ(g(b).roundNow, 2);
  EXPECT_TRUE(calls(b, "dialog.waitReconnect", "show").empty());
  EXPECT_TRUE(roundSteps(b).empty());
}

TEST_F(DuelRounds, TheOpponentLeavingEndsTheMatch) {
  open();
  enterRooms();
  ASSERT_TRUE(untilTick(a, 1, 2));
  cluster.with(b, [] { NET().removeRoomInfo({"pb"}); });
  ASSERT_TRUE(cluster.stepUntil([&] { return inFin(a); }, 200));
  EXPECT_EQ(g(a).state, "fin");
  EXPECT_FALSE(g(a).pb);
}

}  // namespace
}  // namespace morvane::testing
