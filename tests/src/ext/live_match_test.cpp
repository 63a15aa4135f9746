// Live matches with four clients of the harness: the results and rematches, the prize, and the
// races of the room's timing, each ending with one result on every device.
#include <gtest/gtest.h>

#include "lib/ui_core.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/ui/effect_label.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/live_table_fixture.hpp"

namespace morvane::testing {
namespace {

using Taps = LiveTable::Taps;

int countOf(const std::vector<Json>& log, const std::string& key, const std::string& value) {
  int n = 0;
  for (const Json& e : log)
    if (e.value(key, Json()) == value) ++n;
  return n;
}


// ------------------------------------------------------------------ results and rematch

struct LiveFin : LiveTable {
  void SetUp() override {
    config = {1, 5};
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pledge(*host));
    startFromLobby();
    if (HasFatalFailure()) return;
    playMatch({Taps{2, 3}});
  }
};

// Every order of the three requests starts the next match exactly once, from the host.
TEST_F(LiveFin, RematchOrdersStartOnce) {
  const std::vector<std::vector<std::string>> orders = {{"a", "b", "h"}, {"h", "a", "b"}, {"b", "h", "a"}};
  int match = 1;
  for (const auto& order : orders) {
    SCOPED_TRACE(match);
    host->chests.count = 1;
    ASSERT_TRUE(pledge(*host, "chest_" + std::to_string(match + 1)));  // the winner drew the last one
    cluster.advance(300);
    const int startsBefore = writesOf(*host->c, "stepAction", "game_start");
    for (const std::string& uid : order) {
      LiveMember& m = uid == "h" ? *host : uid == "a" ? *pa : *pb;
      ASSERT_TRUE(cluster.tap(*m.c, "fin.buttons.btnRematch")) << uid;
      cluster.advance(200);
    }
    const bool started = cluster.stepUntil([&] { return all([&](LiveMember& m) { return shownRound(m) == 1; }); }, 3000);
    if (!started) dump();
    ASSERT_TRUE(started);
    EXPECT_EQ(writesOf(*host->c, "stepAction", "game_start"), startsBefore + 1);
    for (LiveMember* m : {pa, pb, aud}) EXPECT_EQ(writesOf(*m->c, "stepAction"), 0) << m->c->uid;
    playMatch({Taps{2, 3}});
    expectSameOutcome();
    ++match;
  }
}

// The audience shows the players' requests but never prepares; the host's own request shows no bubble.
TEST_F(LiveFin, TheAudienceShowsRequestsButNeverPrepares) {
  const std::size_t hostMark = host->c->runLog.size(), audMark = aud->c->runLog.size();
  ASSERT_TRUE(cluster.tap(*pa->c, "fin.buttons.btnRematch"));
  ASSERT_TRUE(cluster.tap(*pb->c, "fin.buttons.btnRematch"));
  cluster.advance(500);
  std::vector<std::string> bubbles;
  for (const Json& c : calls(*aud, "fin.p1.chatBubble", "show")) bubbles.push_back("p1:" + c["args"][0].get<std::string>());
  for (const Json& c : calls(*aud, "fin.p2.chatBubble", "show")) bubbles.push_back("p2:" + c["args"][0].get<std::string>());
  EXPECT_EQ(bubbles, (std::vector<std::string>{"p1:再來一場", "p2:再來一場"}));
  host->chests.count = 1;
  ASSERT_TRUE(pledge(*host, "chest_2"));
  ASSERT_TRUE(cluster.tap(*host->c, "fin.buttons.btnRematch"));
  ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*aud) == 1; }, 3000));
  EXPECT_EQ(calls(*aud, "fin", "prep").size(), 0u);
  EXPECT_EQ(writesOf(*aud->c, "stepAction"), 0);
  const std::vector<Json> hostLog(host->c->runLog.begin() + hostMark, host->c->runLog.end());
  const std::vector<Json> audLog(aud->c->runLog.begin() + audMark, aud->c->runLog.end());
  EXPECT_EQ(countOf(audLog, "cmd", "prep"), 0);
  EXPECT_EQ(countOf(hostLog, "cmd", "prep"), 1);
}

// A prize change by the host while a player's chest is the prize gives that chest back on the
// player's device, and every device tells the new prize.
TEST_F(LiveFin, APrizeChangeReturnsThePlayersChest) {
  ASSERT_TRUE(pledge(*pa, "chest_7"));
  cluster.advance(300);
  ASSERT_EQ(pa->chests.count, 0);
  host->chests.count = 1;
  ASSERT_TRUE(pledge(*host, "chest_2"));
  cluster.advance(300);
  EXPECT_EQ(pa->chests.count, 1);
  EXPECT_EQ(pa->chests.returned, 1);
  for (auto& m : members) {
    EXPECT_EQ(g(*m).prize, "h:item#chest_2=1") << m->c->uid;
    const auto lines = calls(*m, "fin.barr", "add");
    ASSERT_FALSE(lines.empty()) << m->c->uid;
    EXPECT_EQ(lines.back()["args"], Json::array({"比賽獎品已變更: 寶箱2", "0", "burst"})) << m->c->uid;
  }
}

// A start whose fetch fails leaves everyone on the results, the host's pledge kept; the host's
// button works again after the alert.
TEST_F(LiveFin, AFailedStartLeavesEveryoneOnTheResults) {
  host->chests.count = 1;
  ASSERT_TRUE(pledge(*host, "chest_2"));
  cluster.advance(300);
  host->quizFails = true;
  for (LiveMember* m : {pa, pb, host}) ASSERT_TRUE(cluster.tap(*m->c, "fin.buttons.btnRematch"));
  cluster.advance(2000);
  const Json alert = cluster.openDialog(*host->c, "dialog.alert");
  EXPECT_EQ(alert["title"], "網路連線不穩定");
  EXPECT_EQ(alert["icon"], (Json{{"texture", "img/head/dizzy.png"}, {"wh", 32}}));  // the alert's icon form
  EXPECT_TRUE(all([&](LiveMember& m) { return scene(m) == "fin"; }));
  EXPECT_EQ(writesOf(*host->c, "stepAction", "game_start"), 1);  // the lobby's only
  EXPECT_EQ(g(*host).prizeMortgage, "h:item#chest_2=1");
  EXPECT_EQ(g(*host).state, "fin");
  host->quizFails = false;
  ASSERT_TRUE(cluster.closeDialog(*host->c, "dialog.alert"));
  ASSERT_TRUE(cluster.tap(*host->c, "fin.buttons.btnRematch"));
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return shownRound(m) == 1; }); }, 3000));
  EXPECT_EQ(host->chests.count, 0);  // the chest is this match's prize
}

// ------------------------------------------------------------------ races

struct LiveRace : LiveTable {
  void SetUp() override {
    config = {3, 5};
    open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pledge(*pa));
  }
  // Every device played rounds 1 to `rounds` once each.
  void expectEveryRoundOnce(int rounds) {
    std::vector<int> want;
    for (int r = 1; r <= rounds; ++r) want.push_back(r);
    for (auto& m : members) {
      std::vector<int> shown;
      for (const Json& c : calls(*m, "room.labelRound", "show")) shown.push_back(c["args"][0]);
      EXPECT_EQ(shown, want) << m->c->uid;
    }
  }
};

// pb receives everything 3 s late: it still plays every round with its own answers.
TEST_F(LiveRace, AStartLagOnOnePlayer) {
  cluster.hub().setDelay("b", 3000);
  startFromLobby();
  ASSERT_FALSE(HasFatalFailure());
  playMatch({Taps{2, 1}, Taps{1, 2}, Taps{3, 1}});
  ASSERT_FALSE(HasFatalFailure());
  expectSameOutcome();
  expectEveryRoundOnce(3);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(answerAt(g(*host).ab, r)->code, 2) << r;
}

// pa taps 990 ms into the last tick while its room messages take 150 ms: the tap counts everywhere.
TEST_F(LiveRace, ATapInTheLastMomentCounts) {
  cluster.hub().setDelay("a", 150);
  startFromLobby();
  ASSERT_FALSE(HasFatalFailure());
  for (int r = 1; r <= 3; ++r) {
    ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pb) == r && g(*pb).timeNow >= 1; }, 3000));
    ASSERT_TRUE(tapOption(*pb, "錯一"));
    ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pa) == r && g(*pa).timeNow == 5; }, 3000));
    const double tickStart = cluster.with(*pa->c, [] { return GAME().timeStartTime; });
    cluster.stepUntil([&] { return cluster.nowMs() >= tickStart + 990 - 1e-9; }, 200, 1);
    ASSERT_TRUE(tapOption(*pa, "對"));
    for (const char* mode : {"explain", "next_round"}) {
      ASSERT_TRUE(cluster.stepUntil(
          [&] { return hintIn(*host, mode) && !answersMissing(r) && offered(*host, "dialog.hint.btnNext"); }, 3000))
          << mode;
      ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
    }
  }
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return scene(m) == "fin"; }); }, 3000));
  cluster.advance(500);
  expectSameOutcome();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(answerAt(g(*host).aa, r), (AnswerEntry{1, 5})) << r;
  EXPECT_EQ(g(*host).winner, "a");
  // The room itself holds the taps: a device that reads it later (a rejoin) finds them too.
  const Json table = cluster.run(*host->c, [] { return NET().getRoomInfo(true).value_or(Json()); })["data"]["propertyTable"];
  EXPECT_EQ(table["aa"], Json::parse("[[1,5],[1,5],[1,5]]"));
}

// The host taps "next" twice on every step, once at once and once after the room's echo: no round is skipped.
TEST_F(LiveRace, TheHostsSecondNextSkipsNothing) {
  startFromLobby();
  ASSERT_FALSE(HasFatalFailure());
  for (int r = 1; r <= 3; ++r) {
    for (auto [m, text] : {std::pair{pa, "對"}, std::pair{pb, "錯一"}}) {
      ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*m) == r && g(*m).timeNow >= 1; }, 3000));
      ASSERT_TRUE(tapOption(*m, text));
    }
    for (const char* mode : {"explain", "next_round"}) {
      ASSERT_TRUE(cluster.stepUntil(
          [&] { return hintIn(*host, mode) && !answersMissing(r) && offered(*host, "dialog.hint.btnNext"); }, 3000));
      const int step = g(*host).stepNo;
      ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
      ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
      ASSERT_TRUE(cluster.stepUntil([&] { return g(*host).stepNo > step; }, 300));
      cluster.tap(*host->c, "dialog.hint.btnNext");  // the overlay may still be on its way out
    }
  }
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return scene(m) == "fin"; }); }, 3000));
  cluster.advance(500);
  expectSameOutcome();
  expectEveryRoundOnce(3);
  EXPECT_EQ(writesOf(*host->c, "stepAction", "reveal"), 3);
  EXPECT_EQ(writesOf(*host->c, "stepAction", "round_start"), 2);
  EXPECT_EQ(writesOf(*host->c, "stepAction", "fin"), 1);
}

// The start's echo reaches the host 7.5 s late: the alert offers the start again, and the host's
// second start finds the first one landed and writes nothing more.
TEST_F(LiveRace, ALateStartEchoIsNotWrittenAgain) {
  // The recording alert, which does not cover the lobby: the host taps again the moment it shows.
  registerStandInOverlay("dialog.alert");
  ASSERT_TRUE(cluster.stepUntil([&] { return g(*host).prize == "a:item#chest_1=1"; }, 600));
  cluster.hub().setDelay("h", 7500);
  ASSERT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(*host, "dialog.alert", "show").empty(); }, 1000));
  ASSERT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return shownRound(m) == 1; }); }, 3000));
  cluster.hub().setDelay("h", 0);
  EXPECT_EQ(writesOf(*host->c, "stepAction", "game_start"), 1);
  playMatch({Taps{1, 2}, Taps{1, 2}, Taps{1, 2}});
  ASSERT_FALSE(HasFatalFailure());
  expectSameOutcome();
  expectEveryRoundOnce(3);
}

// Racing pledges: in one frame, and pb's a little later while everything reaches pb late, so that
// pa's prize shows on pb while pb's own claim is still asked and then wins. Either way one chest is
// the prize and held in escrow by its sponsor; the other is back in its box.
TEST_F(LiveRace, RacingPledgesLeaveOneChestOnOffer) {
  struct Row {
    double gapMs, lagOnPb;
    std::string winner;  // the sponsor whose claim lands last
  } rows[] = {{0, 0, ""}, {80, 200, "b"}};
  int chest = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.gapMs);
    cluster.hub().setDelay("b", row.lagOnPb);
    for (LiveMember* m : {pa, pb}) {
      m->chests = ChestBox{};
      m->c->game->prizeMortgage.clear();
    }
    for (LiveMember* m : {pa, pb}) {
      const std::string prize = m->c->uid + ":item#chest_" + std::to_string(chest) + "=1";
      cluster.with(*m->c, [m, prize] { SYNC([m, prize] { m->svc->pledgePrize(prize); }); });
      if (m == pa && row.gapMs > 0) cluster.advance(row.gapMs);
    }
    ++chest;
    cluster.advance(1500);
    const std::string prize = g(*host).prize;
    for (auto& m : members) EXPECT_EQ(g(*m).prize, prize) << m->c->uid;
    const std::string owner = ChestBox::ownerOf(prize);
    if (!row.winner.empty()) {
      EXPECT_EQ(owner, row.winner);
    }
    ASSERT_TRUE(owner == "a" || owner == "b");
    LiveMember& sponsor = owner == "a" ? *pa : *pb;
    LiveMember& other = owner == "a" ? *pb : *pa;
    EXPECT_EQ(sponsor.chests.pledge, prize);
    EXPECT_EQ(sponsor.chests.count, 0);
    EXPECT_TRUE(other.chests.pledge.empty());
    EXPECT_EQ(other.chests.count, 1);
  }
}

// The host vanishes in round 3: the match goes on up to the away limit, then ends as called off
// everywhere, and the chest pa pledged comes back to pa once.
TEST_F(LiveRace, AHostGoneMidMatchCallsTheMatchOff) {
  startFromLobby();
  ASSERT_FALSE(HasFatalFailure());
  playRound(1, Taps{1, 2});
  playRound(2, Taps{1, 2});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pa) == 3; }, 3000));
  cluster.hub().dropSilently("h");
  for (LiveMember* m : {pa, pb}) {
    ASSERT_TRUE(cluster.stepUntil([&] { return g(*m).timeNow >= 1; }, 3000));
    ASSERT_TRUE(tapOption(*m, "對"));
  }
  cluster.advance(15000);
  EXPECT_EQ(scene(*pa), "room");  // before the limit, the match goes on
  const bool ended = cluster.stepUntil([&] { return scene(*pa) == "fin" && scene(*pb) == "fin" && scene(*aud) == "fin"; }, 6000);
  if (!ended) dump();
  ASSERT_TRUE(ended);
  cluster.advance(1000);
  for (LiveMember* m : {pa, pb, aud}) {
    EXPECT_EQ(g(*m).reason, "calloff") << m->c->uid;
    EXPECT_EQ(g(*m).winner, "") << m->c->uid;
    EXPECT_EQ(cluster.with(*m->c, [&] { return getGameResultTitle(GAME()); }), "主持人連線中斷") << m->c->uid;
  }
  EXPECT_EQ(pa->chests.count, 1);
  EXPECT_EQ(pa->chests.returned, 1);
  for (LiveMember* m : {pa, pb, aud}) EXPECT_EQ(writesOf(*m->c, "giveup"), 0) << m->c->uid;
}

// ------------------------------------------------------------------ end to end

// Every device plays with its own player record: the host pledges a chest of its record, the
// results settle through the record's own outcome and room-prize operations. The matchmaking and
// versus overlays are the real ones unless asked otherwise.
struct LiveE2E : LiveTable {
  std::map<LiveMember*, Belongings> start;  // each record's belongings before the host's pledge
  std::optional<RealMatchOverlays> realOverlays;
  std::optional<RealMatchDialogs> realDialogs;

  explicit LiveE2E(bool real = true, ClusterOptions options = {}) : LiveTable(std::move(options)) {
    config = {5, 5};
    realRecords = true;
    if (real) {
      realOverlays.emplace();
      realDialogs.emplace();
    }
  }

  void giveChest(LiveMember& m, const std::string& code) {
    cluster.with(*m.c, [&] { USER().call("add", Json::array({"item", code, 1})); });
  }
  Belongings belongings(LiveMember& m) { return cluster.with(*m.c, [&] { return Belongings::of(m.user->data()); }); }
  // The room opened, the host's record given the chest it pledges.
  void openTable() {
    open();
    if (HasFatalFailure()) return;
    giveChest(*host, "chest_1");
    for (auto& m : members) start[m.get()] = belongings(*m);
  }
  // The records after the results: the winner holds what it drew from the host's chest, the host
  // lacks that chest, nobody else changed; only the players made an outcome call.
  void expectRecordsAfter(LiveMember& winner, const std::string& loserOutcome) {
    const Json drops = g(winner).reward.value("prize", Json());
    ASSERT_TRUE(drops.is_array() && !drops.empty()) << g(winner).reward.dump();
    for (auto& m : members) {
      Belongings expected = start[m.get()];
      if (m.get() == &winner) expected = expected.plus(drops);
      if (m.get() == host && --expected.items["chest_1"] == 0) expected.items.erase("chest_1");
      EXPECT_EQ(belongings(*m), expected) << m->c->uid;
    }
    LiveMember& loser = &winner == pa ? *pb : *pa;
    EXPECT_EQ(winner.outcomes, std::vector<std::string>{"win"});
    EXPECT_EQ(loser.outcomes, std::vector<std::string>{loserOutcome});
    EXPECT_TRUE(host->outcomes.empty() && aud->outcomes.empty());
  }

  // One whole evening: open, pledge, five rounds with the host tapping "next" twice, results,
  // rematch by all three; the run logs of every client.
  std::vector<std::vector<Json>> evening(const std::function<void()>& during = nullptr) {
    openTable();
    if (HasFatalFailure()) return {};
    EXPECT_TRUE(pledge(*host));
    startFromLobby();
    if (HasFatalFailure()) return {};
    if (during) during();
    playMatch({Taps{2, 3}, Taps{1, 4, "錯二", "對"}, Taps{3, std::nullopt}, Taps{2, 2}, Taps{1, 1}}, 2);
    std::vector<std::vector<Json>> logs;
    for (auto& m : members) logs.push_back(m->c->runLog);
    return logs;
  }

  // pb's connection breaks in round 1 and the room takes it back only 3 s later.
  void pbBackAfterThreeSeconds() {
    ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pb) == 1 && g(*pb).timeNow >= 1; }, 3000));
    cluster.hub().refuseConnects(cluster.nowMs() / 1000 + 3);
    cluster.with(*pb->c, [] { NET().testAbnormalDisconnect(); });
  }

  // The room opened and pledged, the match started and round 1 played.
  void throughRoundOne() {
    openTable();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(pledge(*host));
    startFromLobby();
    ASSERT_FALSE(HasFatalFailure());
    playRound(1, Taps{2, 3});
  }
  // Round 1 played; in round 2 pb's connection is silently gone and pa answers.
  void pbGoneInRoundTwo() {
    throughRoundOne();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pb) == 2; }, 3000));
    cluster.hub().dropSilently("b");
    ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pa) == 2 && g(*pa).timeNow >= 1; }, 3000));
    ASSERT_TRUE(tapOption(*pa, "對"));
  }

  // The audience writes every key and asks for kicks.
  void hostileAudience() {
    cluster.with(*aud->c, [] {
      NET().setRoomInfo(Json{{"stepNo", 99}, {"stepAction", "fin"}, {"roundNow", 9}, {"aa", Json::array({Json::array({4, 1})})},
                             {"ab", Json::array()}, {"giveup", "c"}, {"noresponse", "both"}, {"prize", "c:item#chest_1=1"},
                             {"host_rematch", 1}, {"pa_rematch", 1}, {"rule", Json{{"round", 1}}}, {"q", Json::object()}});
      NET().removeRoomInfo({"host", "pa", "pb"});
      NET().send(Json{{"action", "kick"}, {"who", "a"}, {"name", "甲"}, {"_to", "others"}});
    });
    cluster.advance(500);
  }
};

TEST_F(LiveE2E, AnEveningOfTwoMatches) {
  evening();
  ASSERT_FALSE(HasFatalFailure());
  expectSameOutcome();
  EXPECT_EQ(g(*host).winner, "a");
  EXPECT_EQ(g(*host).reason, "");
  expectRecordsAfter(*pa, "lose");
  ASSERT_TRUE(cluster.stepUntil([&] { return all([](LiveMember& m) { return m.c->game->prize.empty(); }); }, 300));
  EXPECT_EQ(answerAt(g(*aud).ab, 3), (AnswerEntry{0, 6}));  // pb never tapped in round 3

  // The audience's results.
  {
    eng::Renderer renderer;
    const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
    std::filesystem::create_directories(dir);
    const auto shot = dir / "live-e2e-fin.png";
    cluster.with(*aud->c, [&] {
      renderer.installHooks();
      renderer.render(eng::stage(), true);
      ASSERT_TRUE(renderer.screenshot(shot.string()));
    });
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
  }

  giveChest(*host, "chest_2");
  ASSERT_TRUE(pledge(*host, "chest_2"));
  cluster.advance(300);
  // The real results show their bar after their sequence.
  for (LiveMember* m : {pa, pb, host})
    cluster.stepUntil([&] {
      return cluster.with(*m->c, [&] { return m->c->driver->exists("fin.buttons.btnRematch") && !uiCore().locker.isScreenLocked(); });
    }, 400);
  for (LiveMember* m : {pa, pb, host}) ASSERT_TRUE(cluster.tap(*m->c, "fin.buttons.btnRematch"));
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return shownRound(m) == 1; }); }, 3000));
  for (auto& m : members) {
    EXPECT_EQ(g(*m).rule.music, "pvf_1") << m->c->uid;
    EXPECT_EQ(calls(*m, "sound", "music").back()["args"][0], "pvf_1") << m->c->uid;
  }
}

// The stand-in overlays and dialogs while it lives, whatever was registered over them.
struct StandInOverlaysOnly {
  ModuleFactories kept = registeredModules();
  StandInOverlaysOnly() {
    ModuleFactories without = kept;
    for (const char* path : {"src.dialog.match", "src.dialog.vs"}) without.erase(path);
    for (const std::string& path : kRealMatchDialogPaths) without.erase(path);
    restoreRegisteredModules(without);
  }
  ~StandInOverlaysOnly() { restoreRegisteredModules(kept); }
};

// The evening and its variants, each played by two fresh tables with the same seeds; their logs are
// those of a table with the stand-in overlays, frame numbers aside.
TEST_F(LiveE2E, RunsTwiceToTheSameLogs) {
  struct Table : LiveE2E {
    explicit Table(bool real = true, ClusterOptions options = {}) : LiveE2E(real, std::move(options)) {}
    void TestBody() override {}
  };
  const std::vector<std::pair<std::string, void (LiveE2E::*)()>> variants{
      {"plain", nullptr}, {"pb back after 3 s", &LiveE2E::pbBackAfterThreeSeconds}, {"hostile audience", &LiveE2E::hostileAudience}};
  for (const auto& [name, variant] : variants) {
    SCOPED_TRACE(name);
    std::vector<std::vector<std::vector<Json>>> runs;
    for (int run = 0; run < 2; ++run) {
      Table t;
      runs.push_back(t.evening(variant ? std::function<void()>([&t, v = variant] { (t.*v)(); }) : nullptr));
      ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(runs[0], runs[1]);
    std::vector<std::vector<Json>> standIn;
    {
      StandInOverlaysOnly only;
      Table t(false);
      standIn = t.evening(variant ? std::function<void()>([&t, v = variant] { (t.*v)(); }) : nullptr);
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(standIn.size(), runs[0].size());
    for (std::size_t i = 0; i < standIn.size(); ++i)
      EXPECT_EQ(untimedLog(runs[0][i], {"frame"}), untimedLog(standIn[i], {"frame"})) << "client " << i;
    // On the real match scene: the same logs but for the frames, which its fades move.
    Table real(true, ClusterOptions{.realRoom = true});
    const auto onReal = real.evening(variant ? std::function<void()>([&real, v = variant] { (real.*v)(); }) : nullptr);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(onReal.size(), runs[0].size());
    for (std::size_t i = 0; i < onReal.size(); ++i) EXPECT_EQ(untimedLog(runs[0][i]), untimedLog(onReal[i])) << i;
    // In the real lobby: the same logs but for its welcome lines (sent and shown) and the frames.
    Table lobby(true, ClusterOptions{.realLobby = true});
    const auto inLobby = lobby.evening(variant ? std::function<void()>([&lobby, v = variant] { (lobby.*v)(); }) : nullptr);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(inLobby.size(), runs[0].size());
    for (std::size_t i = 0; i < inLobby.size(); ++i)
      EXPECT_EQ(withoutBarr(untimedLog(runs[0][i])), withoutBarr(untimedLog(inLobby[i]))) << i;
    // And with the real results scene too.
    Table realFin(true, ClusterOptions{.realRoom = true, .realFin = true});
    const auto onRealFin =
        realFin.evening(variant ? std::function<void()>([&realFin, v = variant] { (realFin.*v)(); }) : nullptr);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(onRealFin.size(), runs[0].size());
    for (std::size_t i = 0; i < onRealFin.size(); ++i) EXPECT_EQ(untimedLog(runs[0][i]), untimedLog(onRealFin[i])) << "results " << i;
  }
}

// pb's connection breaks in round 1 and the room takes it back only 3 s later: it rejoins and sends
// its answer again; all agree.
TEST_F(LiveE2E, APlayerBackAfterThreeSeconds) {
  evening([&] { pbBackAfterThreeSeconds(); });
  ASSERT_FALSE(HasFatalFailure());
  expectSameOutcome();
  EXPECT_EQ(g(*host).reason, "");
  EXPECT_EQ(answerAt(g(*host).ab, 1), (AnswerEntry{2, 3}));
  expectRecordsAfter(*pa, "lose");
}

// pb is gone for 25 s in round 2: pa stops waiting and, once the room has seen pb go, ends the match
// with pb not responding; pb, back in the room, ends it the same way.
TEST_F(LiveE2E, APlayerGoneForTwentyFiveSeconds) {
  pbGoneInRoundTwo();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(cluster.stepUntil([&] { return hintIn(*pa, "explain"); }, 3000));
  cluster.advance(8500);  // the overlay's wait for the silent side
  // The room has not yet seen pb go (its heartbeat limit is 20 s): the claim marks nothing.
  ASSERT_TRUE(cluster.tap(*pa->c, "dialog.hint.btnEnd"));
  cluster.advance(1000);
  EXPECT_EQ(scene(*pa), "room");
  EXPECT_FALSE(g(*pa).giveup);
  // The cross acts once an offer: pa keeps waiting and is asked again after another countdown.
  ASSERT_TRUE(cluster.tap(*pa->c, "dialog.hint.btnWait"));
  // Past the limit the room has dropped pb, and the same claim holds.
  cluster.advance(22000 - 9000);
  ASSERT_TRUE(cluster.tap(*pa->c, "dialog.hint.btnEnd"));
  cluster.advance(25000 - 22000);
  cluster.hub().dropSilently("b", false);
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return scene(m) == "fin"; }); }, 6000));
  cluster.advance(1000);
  for (auto& m : members) {
    EXPECT_EQ(g(*m).reason, "dc") << m->c->uid;
    EXPECT_EQ(g(*m).winner, "a") << m->c->uid;
  }
  expectRecordsAfter(*pa, "disconnect");
}

// The intermission on four devices: pb's connection is gone in round 2, so the host's overlay
// counts down naming pb; the host keeps waiting; pb comes back and its answer arrives; the host
// taps next twice and the room gets one reveal.
using LiveHintE2E = LiveE2E;
TEST_F(LiveHintE2E, WaitsForTheSilentPlayerAndRevealsOnce) {
  throughRoundOne();
  ASSERT_FALSE(HasFatalFailure());
  // pb's connection breaks, pb answers unheard, and the room takes it back only after the host's
  // first countdown; it then rejoins and sends its answer again.
  ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pb) == 2 && g(*pb).timeNow >= 1; }, 3000));
  cluster.hub().refuseConnects(cluster.nowMs() / 1000 + 19);
  cluster.with(*pb->c, [] { NET().testAbnormalDisconnect(); });
  ASSERT_TRUE(cluster.stepUntil([&] { return g(*pb).timeNow >= 3; }, 3000));
  ASSERT_TRUE(tapOption(*pb, "錯一"));  // answered while the room cannot hear it
  ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*pa) == 2 && g(*pa).timeNow >= 1; }, 3000));
  ASSERT_TRUE(tapOption(*pa, "對"));
  ASSERT_TRUE(cluster.stepUntil([&] { return hintIn(*host, "explain"); }, 3000));
  const auto hostText = [&](const std::string& path) {
    return cluster.with(*host->c, [&] {
      const eng::DisplayPtr o = host->c->driver->find("dialog.hint." + path);
      if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
      if (auto t = std::dynamic_pointer_cast<EffectLabel>(o)) return t->opt().text;
      return std::string("<none>");
    });
  };
  cluster.advance(1000);
  const std::string pbName = g(*host).p2 ? g(*host).p2->name : "";
  EXPECT_EQ(hostText("labelLine"), pbName + "尚未回應");
  EXPECT_EQ(hostText("title"), "等待網路連線");
  EXPECT_FALSE(offered(*host, "dialog.hint.btnNext"));
  ASSERT_TRUE(cluster.stepUntil([&] { return offered(*host, "dialog.hint.btnWait"); }, 900));
  EXPECT_EQ(hostText("title"), "是否繼續等待?");
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnWait"));
  ASSERT_TRUE(cluster.stepUntil([&] { return offered(*host, "dialog.hint.btnNext"); }, 1500));
  const std::string title = hostText("title");
  EXPECT_TRUE(title == "收到回應" || title == "連線成功") << title;
  const std::size_t before = host->c->runLog.size();
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
  cluster.advance(3000);
  int reveals = 0;
  for (std::size_t i = before; i < host->c->runLog.size(); ++i) {
    const Json& e = host->c->runLog[i];
    if (e.value("room", "") == "updateProperties" && e.contains("set") && e["set"].value("stepAction", "") == "reveal") ++reveals;
  }
  EXPECT_EQ(reveals, 1);
  EXPECT_TRUE(hintIn(*host, "next_round"));
}

// A hostile audience member writes every key and asks for kicks: the match is not touched.
TEST_F(LiveE2E, AHostileAudienceChangesNothing) {
  evening([&] { hostileAudience(); });
  ASSERT_FALSE(HasFatalFailure());
  expectSameOutcome();
  EXPECT_EQ(g(*host).winner, "a");
  for (auto& m : members) EXPECT_FALSE(g(*m).banUserList.contains("a")) << m->c->uid;
  expectRecordsAfter(*pa, "lose");
}

}  // namespace
}  // namespace morvane::testing
