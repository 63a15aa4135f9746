// Two scripted duel clients from the matchmaking through the box to the results: "7" opens a duel
// without a code, "8" joins by the code.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/ui_core.hpp"
#include "src/ext/match/matchmaking.hpp"
#include "src/ext/pvf/match_pvf.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/duel_play_fixture.hpp"

namespace morvane::testing {

inline const std::string kFreeChest = "7:item#chest_free=1";

inline HttpEvent duelReply(Json data) {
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
      return duelReply(Json{{"iid", iid}});
    };
    h.getInvite = [this](const std::string& iid) {
      return duelReply(codes.contains(iid) ? Json{{"iid", iid}, {"rid", codes[iid]}, {"mode", 2}} : Json::object());
    };
    h.getQuizsetList = [] { return duelReply(Json::array()); };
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
    cluster.advance(600);  // the real box runs its queue 500 ms into its entry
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

}  // namespace morvane::testing
