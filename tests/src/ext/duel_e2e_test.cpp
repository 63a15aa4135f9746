#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/match/matchmaking.hpp"
#include "src/ext/pvf/match_pvf.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/duel_script_fixture.hpp"

namespace morvane::testing {
namespace {

// Runs a scenario on fresh clusters with the same seeds: with the stand-in overlays, twice with the
// real matchmaking and versus overlays and the real dialogs over the match (the same logs), with the
// real match scene too, with the real results scene as well, and in the real box. All give the same
// logs but for the frames, which the real screens' fades move, and the box's welcome lines.
void twice(const std::function<void(DuelScript&)>& scenario) {
  std::vector<Json> standIn, first;
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    std::optional<RealMatchOverlays> real;
    std::optional<RealMatchDialogs> dialogs;
    if (run > 0) {
      real.emplace();
      dialogs.emplace();
    }
    DuelScript s(ClusterOptions{.realRoom = run >= 3, .realFin = run == 4, .realBox = run == 5});
    scenario(s);
    if (::testing::Test::HasFatalFailure()) return;
    if (run == 0) standIn = s.logs();
    else if (run == 1) first = s.logs();
    else if (run == 2) EXPECT_TRUE(first == s.logs()) << "the two runs differ";
    else if (run == 3) EXPECT_EQ(untimedLog(first), untimedLog(s.logs())) << "the real room's run differs";
    else if (run == 4) EXPECT_EQ(untimedLog(first), untimedLog(s.logs())) << "the real room's and results' run differs";
    // The real box sends and shows its welcome lines; all else is the same.
    else EXPECT_EQ(withoutBarr(untimedLog(first)), withoutBarr(untimedLog(s.logs()))) << "the real box's run differs";
  }
  EXPECT_EQ(untimedLog(first, {"frame"}), untimedLog(standIn, {"frame"})) << "the real overlays change the run";
}

TEST(DuelE2E, ADuelFromTheBoxToTheResultsAndARematch) {
  twice([](DuelScript& s) {
    s.toFirstRound();
    // The box's publication carries the room look and the theme's music.
    std::vector<Json> starts;
    for (const Json& w : s.steps(s.a))
      if (w["stepAction"] == "game_start") starts.push_back(w);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["rule"]["room"], "room_2");
    EXPECT_EQ(starts[0]["rule"]["music"], "pvf_1");
    EXPECT_TRUE(s.roundSteps(s.b).empty() && s.steps(s.b).empty()) << "the guest publishes no step";
    s.playRounds();
    s.toResults();
    s.expectAgreed("8", s.g(s.a).reason);
    EXPECT_GT(s.outcome(s.b).scoreB, s.outcome(s.b).scoreA);
    EXPECT_EQ(s.outcomes(s.b), std::vector<std::string>{"win"});
    EXPECT_EQ(s.outcomes(s.a), std::vector<std::string>{"lose"});
    s.expectRecordsAfter(s.b);
    const auto roundsPublished = s.roundSteps(s.a);
    ASSERT_EQ(roundsPublished.size(), 5u);
    EXPECT_EQ(roundsPublished.back()["stepAction"], "fin");
    // Rematch: the host pledges again (the first chest was drawn), both ask, a second duel starts.
    s.cluster.advance(2000);
    ASSERT_TRUE(s.cluster.run(s.a, [&] { return Json(s.services[&s.a]->pledgePrize(kFreeChest)); }).get<bool>());
    ASSERT_TRUE(s.tapButton(s.b, "fin.buttons.btnRematch"));
    // pb's results, for people to look at.
    eng::Renderer renderer;
    s.cluster.with(s.b, [&] { renderer.installHooks(); });
    s.cluster.advance(300);
    const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "duel-e2e-fin.png").string();
    s.cluster.with(s.b, [&] {
      renderer.render(eng::stage(), true);
      EXPECT_TRUE(renderer.screenshot(shot));
    });
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
    ASSERT_TRUE(s.tapButton(s.a, "fin.buttons.btnRematch"));
    ASSERT_TRUE(s.cluster.stepUntil([&] { return s.scene(s.a) == "room" && s.scene(s.b) == "room"; }, 1200));
    EXPECT_TRUE(s.g(s.a).isRematch && s.g(s.b).isRematch);
    EXPECT_FALSE(s.steps(s.a).back()["rule"].contains("room"));
    s.playRounds();
    s.toResults();
    s.expectAgreed("8", s.g(s.a).reason);
  });
}

TEST(DuelE2E, PbAwayFor21SecondsLosesByDisconnection) {
  twice([](DuelScript& s) {
    s.beforeRound = [&s](int r) {
      if (r != 2) return;
      // pb's app goes to the background, its connection with it; back after 21 s, too late.
      ASSERT_TRUE(s.untilTick(s.b, 2, 1));
      s.cluster.with(s.b, [&] { s.b.driver->suspend(); });
      s.cluster.hub().dropSilently("8");
      s.cluster.advance(21000);
      s.cluster.hub().dropSilently("8", false);
      s.cluster.with(s.b, [&] { s.b.driver->resume(); });
      // pa has waited for pb's answer all along; its user stops waiting.
      ASSERT_TRUE(s.waitShown(s.a));
      ASSERT_TRUE(s.cluster.tap(s.a, "dialog.waitReconnect.btnFin"));
    };
    s.toFirstRound();
    s.playRounds();
    s.toResults();
    s.expectAgreed("7", "dc");
    EXPECT_EQ(s.outcomes(s.b), std::vector<std::string>{"disconnect"});
    s.expectRecordsAfter(s.a);
  });
}

// The real wait dialog: pb goes silent in round 3; pa's dialog names pb and counts down, pa ends the
// match from it once the room has dropped pb, and both agree on the result.
TEST(DuelWaitE2E, PbSilentInRoundThreeEndsTheSameOnBoth) {
  RealMatchOverlays real;
  RealMatchDialogs dialogs;
  DuelScript s;
  s.beforeRound = [&s](int r) {
    if (r != 3) return;
    ASSERT_TRUE(s.untilTick(s.b, 3, 1));
    s.cluster.with(s.b, [&] { s.b.driver->suspend(); });
    s.cluster.hub().dropSilently("8");
    ASSERT_TRUE(s.cluster.stepUntil([&] { return s.waitShown(s.a); }, 1200));
    s.cluster.advance(500);
    const std::string name = s.g(s.a).p2 ? s.g(s.a).p2->name : "";
    const std::string subtitle = s.cluster.with(s.a, [&] {
      auto t = std::dynamic_pointer_cast<eng::Text>(s.a.driver->find("dialog.waitReconnect.subtitle"));
      return t ? t->text() : std::string("<none>");
    });
    EXPECT_EQ(subtitle, name + "尚未回應");
    s.cluster.advance(21000);
    s.cluster.hub().dropSilently("8", false);
    s.cluster.with(s.b, [&] { s.b.driver->resume(); });
    ASSERT_TRUE(s.waitShown(s.a));
    ASSERT_TRUE(s.cluster.tap(s.a, "dialog.waitReconnect.btnFin"));
    s.cluster.tap(s.a, "dialog.waitReconnect.btnFin");  // once: the choice is gone
  };
  s.toFirstRound();
  s.playRounds();
  s.toResults();
  s.expectAgreed("7", "dc");
  EXPECT_EQ(s.outcomes(s.b), std::vector<std::string>{"disconnect"});
  EXPECT_EQ(s.outcomes(s.a), std::vector<std::string>{"win"});
}

TEST(DuelE2E, PaLeavesMidMatchAndPbWinsByGiveUp) {
  twice([](DuelScript& s) {
    s.beforeRound = [&s](int r) {
      if (r != 3) return;
      ASSERT_TRUE(s.untilTick(s.a, 3, 1));
      ASSERT_TRUE(s.cluster.tap(s.a, "room.clock"));
      s.cluster.advance(100);
      ASSERT_TRUE(s.cluster.tap(s.a, "dialog.giveup.btnYes"));
    };
    s.toFirstRound();
    s.playRounds();
    s.toResults();
    s.expectAgreed("8", "giveup");
  });
}

TEST(DuelE2E, BothWaitDialogsEndedInTheSameFrameGiveOneWinner) {
  twice([](DuelScript& s) {
    s.beforeRound = [&s](int r) {
      if (r != 2) return;
      // Neither sees the other's answer in time: both wait, both countdowns run out, then both
      // give up waiting at once.
      s.cluster.hub().setDelay("7", 10000);
      s.cluster.hub().setDelay("8", 10000);
      ASSERT_TRUE(s.cluster.stepUntil([&] { return s.waitShown(s.a) && s.waitShown(s.b); }, 4000));
      s.cluster.advance(7000);
      ASSERT_TRUE(s.cluster.tap(s.a, "dialog.waitReconnect.btnFin"));
      ASSERT_TRUE(s.cluster.tap(s.b, "dialog.waitReconnect.btnFin"));
    };
    s.toFirstRound();
    s.playRounds();
    s.toResults();
    EXPECT_EQ(s.outcome(s.a).winner, s.outcome(s.b).winner);
    EXPECT_FALSE(s.outcome(s.a).winner.empty());
    EXPECT_EQ(s.outcome(s.a).reason, "dc");
    EXPECT_EQ(s.outcomes(s.a).size() + s.outcomes(s.b).size(), 2u);
    const bool aWon = s.outcome(s.a).winner == "7";
    EXPECT_EQ(s.outcomes(aWon ? s.a : s.b), std::vector<std::string>{"win"});
    s.expectRecordsAfter(aWon ? s.a : s.b);
  });
}

TEST(DuelE2E, ALateGuestAndAHostAnsweringAtTickNinePlayRoundTwo) {
  twice([](DuelScript& s) {
    s.toFirstRound();
    // The guest runs 3 s behind from round 2 on; the host answers round 2 at tick 9.
    s.cluster.hub().setDelay("8", 3000);
    ASSERT_TRUE(s.untilTick(s.a, 1, 3));
    ASSERT_TRUE(s.tapOption(s.a, "錯一"));
    ASSERT_TRUE(s.untilTick(s.b, 1, 2));
    ASSERT_TRUE(s.tapOption(s.b, "對"));
    ASSERT_TRUE(s.untilTick(s.a, 2, 9));
    ASSERT_TRUE(s.tapOption(s.a, "錯一"));
    ASSERT_TRUE(s.untilTick(s.b, 2, 1));
    ASSERT_TRUE(s.tapOption(s.b, "對"));
    s.cluster.hub().setDelay("8", 0);
    s.playRounds(3);
    s.toResults();
    s.expectAgreed("8", s.g(s.a).reason);
    EXPECT_EQ(answerAt(s.g(s.a).ab, 2)->code, 1) << "round 2 was played by the guest";
  });
}

TEST(DuelE2E, TheHostsStepEchoLostInADropSkipsNoRound) {
  twice([](DuelScript& s) {
    s.beforeRound = [&s](int r) {
      if (r != 3) return;
      // Round 2's step reaches the room; its echo to the host is lost with the connection.
      ASSERT_TRUE(s.cluster.stepUntil(
          [&] { return s.g(s.a).state == "check_is_answered" && s.g(s.a).roundNow == 2; }, 4000));
      s.cluster.hub().setDelay("7", 2000);
      ASSERT_TRUE(s.cluster.stepUntil([&] { return s.g(s.b).roundNow == 3; }, 4000));
      s.cluster.with(s.a, [] { NET().testAbnormalDisconnect(); });
      s.cluster.hub().setDelay("7", 0);
    };
    s.toFirstRound();
    s.playRounds();
    s.toResults();
    s.expectAgreed("8", s.g(s.a).reason);
    std::vector<int> published;
    for (const Json& step : s.roundSteps(s.a)) published.push_back(step["roundNow"]);
    EXPECT_EQ(published, (std::vector<int>{2, 3, 4, 5, 6}));
  });
}

}  // namespace
}  // namespace morvane::testing
