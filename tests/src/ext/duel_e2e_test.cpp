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
#include "tests/src/ext/duel_play_fixture.hpp"

namespace morvane::testing {
namespace {

const std::string kFreeChest = "7:item#chest_free=1";

HttpEvent reply(Json data) {
  HttpEvent e;
  e.status = 200;
  e.json = Json{{"code", 1}, {"data", std::move(data)}};
  return e;
}

// Two scripted clients from the matchmaking to the results: "7" opens a duel without a code, "8"
// joins by the code; each round pb answers right at tick 2 and pa wrong at tick 3 unless a variant
// says otherwise.
struct DuelScript : DuelPlay {
  // Taps the results' button once the bar shows it and the screen is free (the real results show
  // it at the end of their locked sequence).
  bool tapButton(ClusterClient& c, const std::string& path) {
    cluster.stepUntil(
        [&] { return cluster.with(c, [&] { return c.driver->exists(path) && !uiCore().locker.isScreenLocked(); }); }, 400);
    return cluster.tap(c, path);
  }
  std::map<std::string, Json> codes;  // the invite codes: iid to room id
  int nextCode = 123456;
  std::function<void(int round)> beforeRound;  // a variant's step at the start of each round

  std::map<ClusterClient*, Belongings> start;  // each record's belongings before the pledge

  explicit DuelScript(ClusterOptions options = {}) : DuelPlay(std::move(options)) {
    rounds = 5;
    realRecords = true;
  }

  Belongings belongings(ClusterClient& c) { return cluster.with(c, [] { return Belongings::of(USER().data()); }); }
  // The records after the results: the winner holds what it drew from the pledged chest, the other
  // is as it was (the free chest is no item).
  void expectRecordsAfter(ClusterClient& winner) {
    const Json drops = g(winner).reward.value("prize", Json());
    ASSERT_TRUE(drops.is_array() && !drops.empty()) << g(winner).reward.dump();
    EXPECT_EQ(belongings(winner), start[&winner].plus(drops));
    EXPECT_EQ(belongings(other(winner)), start[&other(winner)]);
  }

  match::MatchmakingHooks matchmaking(ClusterClient& c) {
    match::MatchmakingHooks h;
    h.setInvite = [this](const Json& f) {
      const std::string iid = f.contains("iid") ? f["iid"].get<std::string>() : std::to_string(nextCode++);
      codes[iid] = f.value("rid", Json("0"));
      return reply(Json{{"iid", iid}});
    };
    h.getInvite = [this](const std::string& iid) {
      return reply(codes.contains(iid) ? Json{{"iid", iid}, {"rid", codes[iid]}, {"mode", 2}} : Json::object());
    };
    h.getQuizsetList = [] { return reply(Json::array()); };
    h.isBanned = [](const std::string&) { return false; };
    h.userSeat = [&c] { return seatOf(c.uid); };
    h.friendList = [] { return std::optional<Json>(); };
    h.liveConfig = [this] { return std::pair<int, int>{rounds, time}; };
    h.service = [this, &c] { return std::static_pointer_cast<match::RoomService>(services[&c]); };
    h.gotoScene = [](const std::string& s) { storyboard().gotoScene(s); };
    return h;
  }
  void matchmake(ClusterClient& c, const std::optional<std::string>& iid) {
    cluster.with(c, [&] {
      GameRecord& m = GAME();
      m.iid = iid;
      m.isHost = false;
      storyboard().showOverlay("dialog.match");
      pvf::installMatchPvf(*shownMatchDialog(), matchmaking(c), services[&c]->hooks());
    });
  }

  // Matchmaking, the box, the pledge and the start: both devices in round 1.
  void toFirstRound() {
    install(a);
    install(b);
    for (ClusterClient* c : {&a, &b}) start[c] = belongings(*c);
    matchmake(a, std::nullopt);
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "box"; }, 600));
    ASSERT_TRUE(g(a).iid);
    matchmake(b, *g(a).iid);
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(b) == "box" && g(a).pb && g(b).pa; }, 600));
    ASSERT_TRUE(cluster.run(a, [&] { return Json(services[&a]->pledgePrize(kFreeChest)); }).get<bool>());
    ASSERT_TRUE(cluster.stepUntil([&] { return g(b).prize == kFreeChest; }, 100));
    ASSERT_TRUE(cluster.tap(a, "box.btnStart"));
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "room" && scene(b) == "room"; }, 1200));
  }
  // Plays the rounds from `from`: each device answers once its round's tick has come.
  void playRounds(int from = 1) {
    for (int r = from; r <= rounds; ++r) {
      if (beforeRound) beforeRound(r);
      if (scene(a) == "fin" || scene(b) == "fin") return;
      bool tappedA = false, tappedB = false;
      const bool ok = cluster.stepUntil(
          [&] {
            if (scene(a) == "fin" || scene(b) == "fin") return true;
            if (!tappedA && g(a).roundNow == r && g(a).timeNow >= 3 && g(a).state == "round_start")
              tappedA = tapOption(a, "錯一");
            if (!tappedB && g(b).roundNow == r && g(b).timeNow >= 2 && g(b).state == "round_start")
              tappedB = tapOption(b, "對");
            return tappedA && tappedB;
          },
          4000);
      ASSERT_TRUE(ok) << "round " << r << " a: " << g(a).state.value_or("") << " " << g(a).roundNow << "/"
                      << g(a).timeNow << " b: " << g(b).state.value_or("") << " " << g(b).roundNow << "/" << g(b).timeNow
                      << " " << tappedA << tappedB << " " << g(b).quiz.dump();
    }
  }
  void toResults() { ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "fin" && scene(b) == "fin"; }, 4000)); }

  struct Outcome {
    std::string winner, reason;
    int scoreA = 0, scoreB = 0;
    Json series;
  };
  Outcome outcome(ClusterClient& c) {
    const GameRecord& m = g(c);
    return {m.winner, m.reason, m.pa ? m.pa->score : -1, m.pb ? m.pb->score : -1, c.series};
  }
  void expectAgreed(const std::string& winner, const std::string& reason) {
    const Outcome oa = outcome(a), ob = outcome(b);
    EXPECT_EQ(oa.winner, winner);
    EXPECT_EQ(ob.winner, winner);
    EXPECT_EQ(oa.reason, reason);
    EXPECT_EQ(ob.reason, reason);
    EXPECT_EQ(oa.scoreA, ob.scoreA);
    EXPECT_EQ(oa.scoreB, ob.scoreB);
    EXPECT_EQ(nlohmann::json::parse(oa.series.dump()), nlohmann::json::parse(ob.series.dump()));
  }
  // The run logs of both clients, for a comparison between two runs.
  std::vector<Json> logs() {
    std::vector<Json> out = a.runLog;
    out.insert(out.end(), b.runLog.begin(), b.runLog.end());
    return out;
  }
};

// Runs a scenario on fresh clusters with the same seeds: with the stand-in overlays, twice with the
// real matchmaking and versus overlays and the real dialogs over the match (the same logs), with the
// real match scene too, and with the real results scene as well. All give the same logs but for the
// frames, which the real screens' fades move.
void twice(const std::function<void(DuelScript&)>& scenario) {
  std::vector<Json> standIn, first;
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    std::optional<RealMatchOverlays> real;
    std::optional<RealMatchDialogs> dialogs;
    if (run > 0) {
      real.emplace();
      dialogs.emplace();
    }
    DuelScript s(ClusterOptions{.realRoom = run >= 3, .realFin = run == 4});
    scenario(s);
    if (::testing::Test::HasFatalFailure()) return;
    if (run == 0) standIn = s.logs();
    else if (run == 1) first = s.logs();
    else if (run == 2) EXPECT_TRUE(first == s.logs()) << "the two runs differ";
    else if (run == 3) EXPECT_EQ(untimedLog(first), untimedLog(s.logs())) << "the real room's run differs";
    else EXPECT_EQ(untimedLog(first), untimedLog(s.logs())) << "the real room's and results' run differs";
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
