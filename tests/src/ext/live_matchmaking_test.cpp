/*
 * Google Test cases that drive live matchmaking across several simulated clients sharing one
 * cluster and one invite table. A test adds players, whose service and match hooks are bound
 * inside their own client, then opens the matchmaking dialog as host (no code) or guest (with a
 * code) and steps the cluster until a lobby opens or time has passed. Results are read from each
 * client's game record, from the room table as that client sees it, from the dialog's error log
 * and from the invite table. Hooks and friend lists have to be in place before the dialog opens.
 * The last fixture repeats one case with the real overlay and reads its displayed texts.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/dialog/match.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/live/live.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/invite_fixture.hpp"

namespace morvane::testing {
namespace {

// One simulated user and the knobs its hooks read. The client pointer is borrowed from the
// cluster. An unset friends value means no cached list, which is different from an empty list.
struct Player {
  ClusterClient* c = nullptr;
  std::string fbid;
  std::optional<Json> friends;
  bool quizsetFails = false;
  std::vector<std::string> scenes;
};

// Each client's dialog loads the live plug-ins by path, bound to the client's stand-ins below.
struct LiveMatchmaking : ::testing::Test {
  MatchCluster cluster;
  // One table for all players, because a guest can find a room only through the code the host
  // bound. A test that needs a fresh table assigns through the pointer, so the object itself stays
  // the same.
  std::shared_ptr<Invites> invites = std::make_shared<Invites>();
  // Held by unique_ptr so a Player keeps its address when the vector grows: the hooks capture raw
  // pointers, and tests keep the references that add() returns.
  std::vector<std::unique_ptr<Player>> players;

  LiveMatchmaking() { live::registerLiveModules(); }

  Player& add(const std::string& uid, const std::string& fbid = "") {
    auto p = std::make_unique<Player>();
    p->c = &cluster.add(uid);
    p->fbid = fbid;
    p->c->installMatchEngine();
    match::ServiceHooks h;
    // The lambdas copy this plain pointer rather than capture p, which is moved into players at
    // the end of add().
    ClusterClient* c = p->c;
    h.engine = [c] { return c->matchEngine.get(); };
    h.ownUid = [uid] { return uid; };
    // Only "tutor" has a look; another code yields a null Json. The guest test uses this to force
    // the fallback to the tutorial's look.
    h.roomRow = [](const std::string& code) -> Json { return code == "tutor" ? Json{{"code", "tutor"}} : Json(); };
    // "s_1" is the one stage code that resolves, with a new record per call; other codes give
    // nullptr.
    h.stageRow = [](const std::string& code) -> std::shared_ptr<data::StageRecord> {
      if (code != "s_1") return nullptr;
      auto row = std::make_shared<data::StageRecord>();
      row->code = code;
      return row;
    };
    Player* raw = p.get();
    // Reads the list when called, not now, so a test may set friends after add() and before
    // start().
    h.friendList = [raw] { return raw->friends; };
    cluster.with(*c, [&] {
      GAME().mode = "live";
      // Captures h by value because h is a local of add() and the binding is called after add()
      // has returned.
      live::liveBindings().service = [h] { return h; };
      live::liveBindings().match = [this, raw] { return hooksOf(*raw); };
    });
    players.push_back(std::move(p));
    return *raw;
  }

  // The pair 3 and 8 comes back in the tests as rule.round and rule.time.
  live::MatchLiveHooks hooksOf(Player& p) { return matchmakingHooks(p, invites, {3, 8}); }

  // Opens the matchmaking dialog: the host without a code, a guest with one.
  void start(Player& p, const std::optional<std::string>& iid) {
    // The mode, code and host flag are written before the overlay is shown, so the dialog finds
    // them when it starts. Without a code the record's iid is left untouched and the player
    // becomes host.
    cluster.with(*p.c, [&] {
      GameRecord& g = GAME();
      g.mode = "live";
      if (iid) g.iid = *iid;
      g.isHost = !iid;
      storyboard().showOverlay("dialog.match");
    });
  }
  // A player counts as in the lobby once a scene has been recorded for it. No test clears the
  // list, so a negative check covers the whole run so far.
  bool inLobby(Player& p) { return !p.scenes.empty(); }
  std::vector<std::string> errors(Player& p) { return dialogErrors(cluster, *p.c); }
  GameRecord& g(Player& p) { return *p.c->game; }
  bool connected(Player& p) { return cluster.with(*p.c, [] { return NET().isConnected(); }); }
  // Whether the invite code names a room.
  bool bound(const std::string& iid) { return invites->rid.contains(iid) && Invites::bound(invites->rid.at(iid)); }
  double errorDelay(Player& p) { return dialogErrorDelay(cluster, *p.c); }
  Json table(Player& p) { return roomTable(cluster, *p.c); }
  // A host with an open lobby.
  Player& hostRoom(const std::string& fbid = "", const std::string& privacy = "public") {
    // The uid is fixed to "h", and as the first player added the host is also players[0], which
    // later checks rely on.
    Player& host = add("h", fbid);
    // Privacy has to be in the rule before start(), since the room is opened with the rule as it
    // then stands.
    cluster.with(*host.c, [&] { GAME().rule.privacy = privacy; });
    start(host, std::nullopt);
    // EXPECT rather than ASSERT, because fatal assertions need a function returning void. A caller
    // therefore carries on even if the lobby did not open.
    EXPECT_TRUE(cluster.stepUntil([&] { return inLobby(host); }, 600));
    return host;
  }
};

TEST_F(LiveMatchmaking, HostOpensTheRoomAndItsLobby) {
  Player& host = hostRoom();
  EXPECT_EQ(g(host).iid, "123456");
  EXPECT_TRUE(g(host).isHost);
  EXPECT_EQ(g(host).state, "lobby");
  EXPECT_EQ(invites->rid["123456"], g(host).rid.value_or(""));
  cluster.advance(100);
  const Json t = table(host);
  EXPECT_EQ(t["stepNo"], 0);
  EXPECT_EQ(t["stepAction"], "lobby");
  EXPECT_EQ(t["prize"], "");
  EXPECT_EQ(t["rule"]["round"], 3);
  EXPECT_EQ(t["rule"]["time"], 8);
  EXPECT_EQ(t["aa"], Json::array());
  EXPECT_EQ(t["host"]["uid"], "h");
  // The dialog mixed in the live strategy by path and installed the live service, through which the
  // host's own claim came back.
  EXPECT_EQ(g(host).role, "host");
  // An ASSERT in here leaves only the lambda, not the test, so nothing that depends on these
  // checks may follow the call.
  cluster.with(*host.c, [] {
    const auto mixed = standInLog().of("dialog.match", "mixin");
    ASSERT_EQ(mixed.size(), 1u);
    EXPECT_EQ(mixed[0]["args"][0], "src.ext.live.match_live");
    const auto svc = match::installedService();
    ASSERT_TRUE(svc);
    EXPECT_EQ(svc->config().mode, "live");
    EXPECT_TRUE(svc->accepted().contains("host"));
  });
}

// Seats fill in order of arrival: "a" gets pa, "b" gets pb, and "z" finds both taken and becomes
// audience with no role. Each guest reaches its lobby before the next one starts, which keeps the
// order fixed.
TEST_F(LiveMatchmaking, GuestsTakeFreeSeatsOrWatch) {
  hostRoom();
  Player& a = add("a");
  start(a, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(a); }, 600));
  Player& b = add("b");
  start(b, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(b); }, 600));
  Player& z = add("z");
  start(z, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(z); }, 600));
  cluster.advance(200);
  EXPECT_EQ(g(a).role, "pa");
  EXPECT_EQ(g(b).role, "pb");
  EXPECT_TRUE(g(z).isAudience);
  EXPECT_FALSE(g(z).role.has_value());
  EXPECT_TRUE(errors(z).empty());  // no seat: no message
  // The guest copied the room's rule and sees the people seated before it.
  EXPECT_EQ(g(b).rule.time, 8);
  // Fatal, because the next line dereferences pa.
  ASSERT_TRUE(g(b).host && g(b).pa);
  EXPECT_EQ(g(b).pa->uid, "a");
}

TEST_F(LiveMatchmaking, ReturningPlayerClaimsItsSeatAgain) {
  Player& host = hostRoom();
  Player& a = add("a");
  start(a, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(a); }, 600));
  // "b" holds pb and drops out without leaving: the seat stays its own.
  Player& b = add("b");
  const std::string rid = g(host).rid.value_or("");
  // Joins through the network layer, without the dialog. The default of true makes a reply without
  // an isError flag count as a failure.
  ASSERT_FALSE(cluster.run(*b.c, [&] { return NET().joinGame("b", rid, std::nullopt); }).value("isError", true));
  ASSERT_FALSE(cluster.run(*b.c, [] {
    return NET().lock(Json{{"pb", {{"uid", "b"}, {"fbid", ""}, {"name", "nb"}, {"avatar", "user_1"}}}});
  }).value("isError", true));
  // Drops the connection below the game layer, so the pb entry with uid "b" stays in the room
  // table. The later dialog run matches that uid and gets pb back instead of an audience place.
  cluster.run(*b.c, [] {
    NET().tessel().leave(false);
    return Json();
  });
  cluster.advance(200);
  start(b, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(b); }, 600));
  cluster.advance(100);
  EXPECT_FALSE(g(b).isAudience);
  EXPECT_EQ(g(b).role, "pb");
  EXPECT_EQ(table(host)["pb"]["uid"], "b");
}

TEST_F(LiveMatchmaking, RefusalsAndTheirTexts) {
  hostRoom();
  // A running match: nobody enters, not even as audience.
  cluster.with(*players[0]->c, [] { NET().setRoomInfo(Json{{"stepNo", 3}, {"stepAction", "round_start"}}); });
  cluster.advance(100);
  Player& late = add("l");
  start(late, "123456");
  // Long enough to outlast the 800 ms for which some failure texts are held back.
  cluster.advance(1500);
  EXPECT_EQ(errors(late), (std::vector<std::string>{"比賽正在進行中，無法加入"}));
  // A kicked user's code; an unknown room, shown only after 800 ms.
  Player& kicked = add("k");
  // The value "0" alone does not cause this refusal: under "333333" in a later test the same value
  // lets two guests open a room.
  invites->rid["666666"] = "0";
  start(kicked, "666666");
  // 300 ms is enough here, which shows that this text does not wait the 800 ms.
  cluster.advance(300);
  EXPECT_EQ(errors(kicked), (std::vector<std::string>{"被列入黑名單，無法加入比賽"}));
  Player& lost = add("n");
  // The code resolves, but to a room id that does not exist, so the failure comes from the join
  // and not from the invite lookup.
  invites->rid["222222"] = "nosuchroom";
  start(lost, "222222");
  cluster.advance(1500);
  EXPECT_EQ(errors(lost), (std::vector<std::string>{"找不到比賽"}));
  // The join failed within a few frames of the cancel button; the message waited 800 ms more.
  EXPECT_GE(errorDelay(lost), 800);
  EXPECT_LT(errorDelay(lost), 1000);
  // A failed matchmaking leaves the room it had joined.
  EXPECT_FALSE(connected(late));
  // Only the host is still counted; the three refused guests left nobody behind in its room.
  EXPECT_EQ(cluster.with(*players[0]->c, [] { return GAME().onlineUser; }), 1);
}

TEST_F(LiveMatchmaking, JoinFailuresShowTheirTextsAfter800ms) {
  // Rooms of another owner "o" bound to codes: one full, one deleted.
  Player& o = add("o");
  // Joining without a room id creates a room, here with a capacity of 2. Once "o" and "o1" are in,
  // the guest of code 400001 would be the third.
  const Json made = cluster.run(*o.c, [] { return NET().joinGame("o", std::nullopt, 2); });
  const std::string full = made.value("rid", "");
  ASSERT_FALSE(full.empty()) << made.dump();
  Player& o1 = add("o1");
  ASSERT_FALSE(cluster.run(*o1.c, [&] { return NET().joinGame("o1", full, std::nullopt); }).value("isError", true));
  Player& o2 = add("o2");
  const std::string gone = cluster.run(*o2.c, [] { return NET().joinGame("o2", std::nullopt, 50); }).value("rid", "");
  cluster.run(*o2.c, [] {
    // The owner leaves with true, which ends the room. Its id stays known, so a guest is told the
    // match is over, not that it was not found.
    NET().leaveGame(true);
    return Json();
  });
  invites->rid["400001"] = full;
  invites->rid["400002"] = gone;
  invites->rid["400003"] = "room999";
  // Points to the full room as well, yet the connection is refused before the join can report
  // that, so the connection text is the one shown.
  invites->rid["400004"] = full;
  struct Row {
    const char* iid;
    const char* text;
    bool refuseConnects = false;
  };
  const std::vector<Row> rows{{"400001", "已達人數上限"},
                              {"400002", "比賽已結束"},
                              {"400003", "找不到比賽"},
                              {"400004", "無法連線對戰伺服器", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Refuses connections until 60 s past the cluster's current time, well beyond the 1500 ms of
    // this row. The hub is shared by all clients, so this row has to stay last.
    if (row.refuseConnects) cluster.hub().refuseConnects(cluster.nowMs() / 1000 + 60);
    Player& p = add(std::string("g") + row.iid);
    start(p, row.iid);
    cluster.advance(1500);
    EXPECT_EQ(errors(p), (std::vector<std::string>{row.text}));
    EXPECT_GE(errorDelay(p), 800);
    EXPECT_LT(errorDelay(p), 1200);
    EXPECT_FALSE(connected(p));
  }
}

TEST_F(LiveMatchmaking, LeavingAfterTheBindingReleasesTheCode) {
  struct Row {
    const char* how;
    std::vector<std::string> shown;
  };
  // Cancelling is the user's own act and shows no text, while coming back from the background
  // reports the cancelled connection. Both have to release the code.
  for (const Row& row : {Row{"cancel", {}}, Row{"resume", {"連線已取消"}}}) {
    SCOPED_TRACE(row.how);
    *invites = Invites{};
    Player& host = add(std::string("h") + row.how);
    start(host, std::nullopt);
    // Waits for the narrow window in which the code is already bound but the lobby has not opened.
    // Acting earlier would leave nothing to release, and later the dialog would have finished.
    ASSERT_TRUE(cluster.stepUntil([&] { return bound("123456") && !inLobby(host); }, 600));
    if (std::string(row.how) == "cancel") {
      EXPECT_TRUE(cluster.tap(*host.c, "dialog.match.btnCancel"));
    } else {
      cluster.with(*host.c, [&] { host.c->driver->resume(); });
    }
    cluster.advance(1500);
    EXPECT_EQ(errors(host), row.shown);
    EXPECT_FALSE(inLobby(host));
    EXPECT_FALSE(bound("123456"));
    // Releasing is a write of rid 0 for the same code, and it has to be the last write made.
    EXPECT_EQ(invites->sets.back(), (Json{{"iid", "123456"}, {"rid", 0}}));
    EXPECT_FALSE(connected(host));
  }
}

TEST_F(LiveMatchmaking, GuestCopiesTheRoomsRuleStageAndLook) {
  Player& host = add("h");
  cluster.with(*host.c, [] {
    GameRecord& g = GAME();
    // The stage code is one that stageRow resolves, while the room code below has no row. The
    // guest thus builds its own stage from the code, but must fall back for the look and still
    // keep "nosuch" in its rule.
    g.stage = std::make_shared<data::StageRecord>();
    g.stage->code = "s_1";
    g.rule.room = "nosuch";
    g.rule.music = "live_2";
  });
  start(host, std::nullopt);
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(host); }, 600));
  Player& a = add("a");
  start(a, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(a); }, 600));
  ASSERT_TRUE(g(a).stage);
  EXPECT_EQ(g(a).stage->code, "s_1");
  EXPECT_EQ(g(a).rule.music, "live_2");
  EXPECT_EQ(g(a).rule.room, "nosuch");
  EXPECT_EQ(g(a).room, (Json{{"code", "tutor"}}));  // no look of that code: the tutorial's
  EXPECT_EQ(g(a).rule.round, 3);
  EXPECT_EQ(g(a).rule.time, 8);
}

TEST_F(LiveMatchmaking, HostInviteFailureShowsMessageAndTitle) {
  // The request for a new code fails, so the host ends with no room left on the hub.
  invites->failNew = true;
  Player& host = add("h");
  start(host, std::nullopt);
  cluster.advance(500);
  EXPECT_EQ(errors(host), (std::vector<std::string>{"連線伺服器錯誤，請稍候再試"}));
  EXPECT_EQ(cluster.hub().core().roomCount(), 0u);
}

TEST_F(LiveMatchmaking, FriendsOnlyRooms) {
  hostRoom("5001", "friends");
  Player& stranger = add("s", "6001");
  start(stranger, "123456");
  cluster.advance(1500);
  EXPECT_EQ(errors(stranger), (std::vector<std::string>{"比賽限定好友才能參加"}));
  Player& nolist = add("t", "6002");  // no cached list
  start(nolist, "123456");
  cluster.advance(1500);
  EXPECT_EQ(errors(nolist), (std::vector<std::string>{"比賽限定好友才能參加"}));
  Player& fr = add("f", "6003");
  // The guest's own list is searched for the host's social id, 5001, and here it is found.
  fr.friends = Json::array({Json{{"fbid", "5001"}}});
  start(fr, "123456");
  EXPECT_TRUE(cluster.stepUntil([&] { return inLobby(fr); }, 600));
}

// With an empty host id there is nothing to look up in a friend list, so the guest gets in
// although it has no list at all.
TEST_F(LiveMatchmaking, FriendsOnlyRoomOfAHostWithoutSocialIdAdmitsEverybody) {
  hostRoom("", "friends");
  Player& a = add("a", "6001");
  start(a, "123456");
  EXPECT_TRUE(cluster.stepUntil([&] { return inLobby(a); }, 600));
}

TEST_F(LiveMatchmaking, HostKicksAStrangerSeatedInAFriendsOnlyRoom) {
  Player& host = hostRoom("5001", "friends");
  // The host checks seated players against its own list: 7001 is in it, the stranger's 9999 is
  // not.
  host.friends = Json::array({Json{{"fbid", "7001"}}});
  Player& x = add("x", "9999");
  // The stranger skips its own check and locks pa directly.
  const std::string rid = g(host).rid.value_or("");
  ASSERT_FALSE(cluster.run(*x.c, [&] { return NET().joinGame("x", rid, std::nullopt); }).value("isError", true));
  ASSERT_FALSE(cluster.run(*x.c, [] {
    return NET().lock(Json{{"pa", {{"uid", "x"}, {"fbid", "9999"}, {"name", "x"}, {"avatar", "user_1"}}}});
  }).value("isError", true));
  // Gives the host time to notice the seat and clear it; the freed pa then goes to "f".
  cluster.advance(300);
  EXPECT_FALSE(table(host).contains("pa"));
  Player& f = add("f", "7001");
  // "f" has to pass both checks: its list holds the host's 5001, and the host's list holds its
  // 7001.
  f.friends = Json::array({Json{{"fbid", "5001"}}});
  start(f, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(f); }, 600));
  cluster.advance(300);
  EXPECT_EQ(table(host)["pa"]["uid"], "f");
}

TEST_F(LiveMatchmaking, FailedOpeningReleasesTheCode) {
  Player& host = add("h");
  // The failure comes after the code was bound, so the opening has to be undone: the code is
  // released with rid 0 and the room is left.
  host.quizsetFails = true;
  start(host, std::nullopt);
  cluster.advance(1500);
  EXPECT_EQ(errors(host), (std::vector<std::string>{"連線伺服器錯誤，請稍候再試"}));
  EXPECT_FALSE(Invites::bound(invites->rid["123456"]));
  EXPECT_EQ(invites->sets.back()["rid"], 0);
  EXPECT_FALSE(connected(host));  // and the room is left
}

TEST_F(LiveMatchmaking, TwoGuestsOfAnUnboundCodeMeetInOneRoom) {
  invites->rid["333333"] = "0";
  Player& a = add("a");
  Player& b = add("b");
  // Both dialogs open before the cluster steps, so the two guests compete for the unbound code.
  // Which one becomes host is not fixed, and the checks below work for either outcome.
  start(a, "333333");
  start(b, "333333");
  ASSERT_TRUE(cluster.stepUntil([&] { return inLobby(a) && inLobby(b); }, 900));
  cluster.advance(200);
  EXPECT_EQ(g(a).rid, g(b).rid);
  EXPECT_EQ(invites->rid["333333"], g(a).rid.value_or(""));
  // One of them owns the room and hosts, with the lobby state written as a host's; the other plays.
  EXPECT_NE(g(a).isHost, g(b).isHost);
  EXPECT_TRUE(errors(a).empty() && errors(b).empty());
  Player& host = g(a).isHost ? a : b;
  const Json t = table(host);
  EXPECT_EQ(t["host"]["uid"], host.c->uid);
  EXPECT_EQ(t["stepAction"], "lobby");
  EXPECT_EQ(t["rule"]["round"], 3);
  EXPECT_EQ(g(g(a).isHost ? b : a).role, "pa");
}

TEST_F(LiveMatchmaking, AuthErrorGoesToSignInAtOnce) {
  Player& p = add("q");
  // Replaces the credential before the dialog opens, so that the connection is rejected as an
  // authentication error.
  cluster.with(*p.c, [] { NET().tessel().hooks.credential = [] { return std::string("wrong"); }; });
  start(p, std::nullopt);
  cluster.advance(300);
  cluster.with(*p.c, [] { EXPECT_EQ(standInLog().of("dialog.match", "gotoLoginScene").size(), 1u); });
  // Unlike the other failures, this one shows no text in the dialog; the switch to sign-in
  // replaces it.
  EXPECT_TRUE(errors(p).empty());
}

}  // namespace
}  // namespace morvane::testing

namespace morvane::testing {
namespace {

// The real matchmaking overlay over the live plug-in (registered over the stand-in).
struct MatchOverlayOnline : LiveMatchmaking {
  // The base constructor has already run, so the real overlays are registered after the live
  // modules.
  MatchOverlayOnline() { registerMatchOverlays(); }
  std::string shown(Player& p, const std::string& path) {
    return cluster.with(*p.c, [&] {
      eng::DisplayPtr o = p.c->driver->find(path);
      if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
      auto t = std::dynamic_pointer_cast<eng::Text>(o);
      return t ? t->text() : std::string("<none>");
    });
  }
};

// Back from the background during an online matching: the one message "連線已取消", the confirm
// button, the room left; the step it interrupted never shows anything after it.
TEST_F(MatchOverlayOnline, ResumeShowsOnlyConnectionCancelled) {
  Player& host = add("h");
  start(host, std::nullopt);
  ASSERT_TRUE(cluster.stepUntil([&] { return bound("123456") && !inLobby(host); }, 600));
  cluster.with(*host.c, [&] { host.c->driver->resume(); });
  cluster.advance(1500);
  EXPECT_EQ(shown(host, "dialog.match.status"), "連線已取消");
  EXPECT_EQ(shown(host, "dialog.match.btnCancel"), "確認");
  EXPECT_EQ(g(host).phase, "match_error");
  EXPECT_FALSE(connected(host));
  // Three more seconds give the interrupted step time to finish; a late result must neither
  // replace the text nor open the lobby.
  cluster.advance(3000);
  EXPECT_EQ(shown(host, "dialog.match.status"), "連線已取消");
  EXPECT_FALSE(inLobby(host));
  // The same button now carries the confirm label, and tapping it has to close the dialog.
  ASSERT_TRUE(cluster.tap(*host.c, "dialog.match.btnCancel"));
  ASSERT_TRUE(cluster.stepUntil([&] { return cluster.with(*host.c, [] { return !storyboard().getScene("dialog.match"); }); }, 200));
}

}  // namespace
}  // namespace morvane::testing
