#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/live/live.hpp"
#include "src/ext/pvf/pvf.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ext/duel_fixture.hpp"
#include "tests/src/ext/invite_fixture.hpp"

namespace morvane::testing {
namespace {

struct Player : Duelist {
  using Duelist::Duelist;
  std::string fbid;
  bool quizsetFails = false;
  std::vector<std::string> scenes;
};

// Each client's dialog loads the duel plug-ins by path, bound to the client's stand-ins below.
struct DuelMatchmaking : ::testing::Test {
  MatchCluster cluster;
  std::shared_ptr<Invites> invites = [] {
    auto i = std::make_shared<Invites>();
    i->mode = 2;
    return i;
  }();
  std::vector<std::unique_ptr<Player>> players;

  DuelMatchmaking() { pvf::registerPvfModules(); }

  Player& add(const std::string& uid, const std::string& fbid = "") {
    players.push_back(std::make_unique<Player>(cluster, uid));
    Player& p = *players.back();
    p.fbid = fbid;
    cluster.with(*p.c, [&] {
      live::liveBindings().service = [h = p.hooks()] { return h; };
      live::liveBindings().match = [this, &p] { return hooksOf(p); };
    });
    return p;
  }
  match::MatchmakingHooks hooksOf(Player& p) { return matchmakingHooks(p, invites, {4, 12}); }
  // Opens the matchmaking dialog with a duel record (a code for a guest), as the live menu or the
  // code entry makes it: not host.
  void start(Player& p, const std::optional<std::string>& iid) {
    cluster.with(*p.c, [&] {
      GameRecord& g = GAME();
      g.mode = "pvf";
      g.iid = iid;
      g.isHost = false;
      g.rule.merge(Json{{"round", 9}, {"time", 30}, {"privacy", "public"}, {"room", "tutor"}, {"music", "live_1"}});
      storyboard().showOverlay("dialog.match");
    });
  }
  bool inBox(Player& p) { return !p.scenes.empty(); }
  std::vector<std::string> errors(Player& p) { return dialogErrors(cluster, *p.c); }
  double errorDelay(Player& p) { return dialogErrorDelay(cluster, *p.c); }
  Json table(Player& p) { return roomTable(cluster, *p.c); }
  Player& opener(const std::string& fbid = "", const std::string& privacy = "public", const std::string& uid = "a") {
    Player& a = add(uid, fbid);
    start(a, std::nullopt);
    cluster.with(*a.c, [&] { a.g().rule.privacy = privacy; });
    EXPECT_TRUE(cluster.stepUntil([&] { return inBox(a); }, 600));
    cluster.advance(100);
    return a;
  }
  Player& guest(const std::string& uid, const std::string& fbid = "", const std::string& iid = "123456") {
    Player& p = add(uid, fbid);
    start(p, iid);
    cluster.stepUntil([&] { return inBox(p) || !errors(p).empty(); }, 600);
    cluster.advance(100);
    return p;
  }
};

TEST_F(DuelMatchmaking, NewDuelRegistersACodeOpensATwoUserRoomAndBindsIt) {
  Player& a = opener();
  ASSERT_FALSE(invites->sets.empty());
  EXPECT_EQ(invites->sets[0], (Json{{"mode", 2}}));
  EXPECT_EQ(a.g().iid, "123456");
  EXPECT_EQ(invites->rid["123456"], a.g().rid);
  EXPECT_TRUE(a.g().isHost);
  EXPECT_EQ(a.g().role, "pa");
  EXPECT_EQ(a.g().state, "lobby");
  EXPECT_EQ(a.scenes, (std::vector<std::string>{"box"}));
  // The opening state; the rounds and seconds come from the room settings, not from the record.
  const Json t = table(a);
  EXPECT_EQ(t["pa"]["uid"], "a");
  EXPECT_EQ(t["stepNo"], 0);
  EXPECT_EQ(t["stepAction"], "lobby");
  EXPECT_EQ(t["roundNow"], 0);
  EXPECT_EQ(t["prize"], "");
  EXPECT_EQ(t["aa"], Json::array());
  EXPECT_EQ(t["ab"], Json::array());
  EXPECT_EQ(t["rule"]["round"], 4);
  EXPECT_EQ(t["rule"]["time"], 12);
  EXPECT_EQ(t["rule"]["music"], "live_1");
  EXPECT_EQ(t["rule"]["room"], "tutor");
  // A two-user room: a guest takes pb, a third user finds it full.
  Player& b = guest("b");
  EXPECT_EQ(b.g().role, "pb");
  EXPECT_FALSE(b.g().isHost);
  EXPECT_EQ(b.g().rule.round, 4);  // the guest copied the room's rule
  ASSERT_TRUE(b.g().host && b.g().pa);
  EXPECT_EQ(b.g().host->uid, "a");
  Player& c = guest("c");
  EXPECT_EQ(errors(c), (std::vector<std::string>{"已達人數上限"}));
}

TEST_F(DuelMatchmaking, TheDialogKeepsTheBoxCommands) {
  Player& a = add("a");
  start(a, std::nullopt);
  // Queued while the matchmaking runs, besides the service's own: one the box has no use for.
  cluster.step();
  cluster.with(*a.c, [] { CMD().add(Json{{"action", "update_online_user"}}); });
  ASSERT_TRUE(cluster.stepUntil([&] { return inBox(a); }, 600));
  cluster.advance(1000);
  // Whatever is left for the box: the kept ones only, marked to be passed on.
  cluster.with(*a.c, [] {
    std::vector<std::string> left;
    for (const auto* queue : {&CMD().list(), &CMD().pending()})
      for (const CommandRef& c : *queue) {
        if (c->status == Command::Done) continue;
        EXPECT_EQ(c->status, Command::Keep) << c->action();
        left.push_back(c->action() + (c->data.contains("role") ? ":" + c->data["role"].get<std::string>() : ""));
      }
    EXPECT_EQ(left, (std::vector<std::string>{"user_enter_game:pa", "prize_changed"}));
  });
}

TEST_F(DuelMatchmaking, ACodeBoundToNoRoomOpensOneAndItsGuestHosts) {
  invites->rid["200000"] = "0";
  invites->rid["300000"] = 0;
  for (const char* iid : {"200000", "300000"}) {
    SCOPED_TRACE(iid);
    Player& p = guest(std::string("g") + iid[0], "", iid);
    ASSERT_TRUE(inBox(p));
    EXPECT_TRUE(p.g().isHost);  // the owner, although its record was made as not host
    EXPECT_EQ(p.g().role, "pa");
    EXPECT_EQ(invites->rid[iid], p.g().rid);
    EXPECT_EQ(table(p)["stepAction"], "lobby");
  }
}

TEST_F(DuelMatchmaking, Refusals) {
  Player& a = opener();
  // A kicked user's code fails after the look-up and before any room is joined.
  invites->rid["666666"] = a.g().rid.value_or("");
  Player& k = guest("k", "", "666666");
  EXPECT_EQ(errors(k), (std::vector<std::string>{"被列入黑名單，無法加入比賽"}));
  cluster.with(*k.c, [] { EXPECT_TRUE(NET().rid.empty()); });
  EXPECT_FALSE(table(a).contains("pb"));
  // Unknown codes.
  Player& u = guest("u", "", "999999");
  EXPECT_EQ(errors(u), (std::vector<std::string>{"錯誤的邀請碼"}));
  // A running match: stepNo 1 refuses; absent or 0 admits (the opener's table has 0).
  cluster.with(*a.c, [] { NET().setRoomInfo(Json{{"stepNo", 1}, {"stepAction", "game_start"}}); });
  cluster.advance(100);
  Player& late = guest("l");
  EXPECT_EQ(errors(late), (std::vector<std::string>{"比賽正在進行中，無法加入"}));
  cluster.advance(500);
  cluster.with(*late.c, [] { EXPECT_FALSE(NET().isConnected()); });  // the error left the two-user room
  cluster.with(*a.c, [] { NET().removeRoomInfo({"stepNo"}); });
  cluster.advance(100);
  Player& b = guest("b");
  EXPECT_TRUE(inBox(b));
  EXPECT_TRUE(errors(b).empty());
}

TEST_F(DuelMatchmaking, FriendsOnlyByTheHostsSocialId) {
  struct Row {
    const char* name;
    const char* hostFbid;
    const char* fbid;
    std::optional<Json> friends;
    bool admitted;
  };
  const std::vector<Row> rows{
      {"a friend", "5001", "6001", Json::array({Json{{"fbid", "5001"}}}), true},
      {"a stranger", "5001", "6001", Json::array({Json{{"fbid", "5002"}}}), false},
      {"no cached list", "5001", "6001", std::nullopt, false},
      {"no own social id", "5001", "", Json::array({Json{{"fbid", "5001"}}}), false},
      {"a host without social id", "", "6001", std::nullopt, true},
      {"a host with the id 0", "0", "6001", std::nullopt, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ++n;
    Player& h = opener(row.hostFbid, "friends", "h" + std::to_string(n));
    const std::string iid = h.g().iid.value_or("");
    Player& p = add("g" + std::to_string(n), row.fbid);
    p.friends = row.friends;
    start(p, iid);
    cluster.stepUntil([&] { return inBox(p) || !errors(p).empty(); }, 600);
    EXPECT_EQ(inBox(p), row.admitted);
    EXPECT_EQ(errors(p), row.admitted ? std::vector<std::string>{} : std::vector<std::string>{"比賽限定好友才能參加"});
  }
}

TEST_F(DuelMatchmaking, SeatClaims) {
  Player& a = opener();
  const std::string rid = a.g().rid.value_or("");
  // "b" holds pb and drops out without leaving its seat.
  Player& b = add("b");
  ASSERT_FALSE(cluster.run(*b.c, [&] { return NET().joinGame("b", rid, std::nullopt); }).value("isError", true));
  ASSERT_FALSE(cluster.run(*b.c, [] { return NET().lock(Json{{"pb", duelSeat("b")}}); }).value("isError", true));
  cluster.run(*b.c, [] {
    NET().tessel().leave(false);
    return Json();
  });
  cluster.advance(200);
  // Another user finds both seats taken.
  Player& c = guest("c");
  EXPECT_EQ(errors(c), (std::vector<std::string>{"已達玩家人數上限"}));
  cluster.run(*c.c, [] {
    NET().leaveGame();
    return Json();
  });
  cluster.advance(200);
  // The returning holder claims pb again.
  start(b, "123456");
  ASSERT_TRUE(cluster.stepUntil([&] { return inBox(b); }, 600));
  cluster.advance(100);
  EXPECT_EQ(b.g().role, "pb");
  EXPECT_TRUE(errors(b).empty());
  EXPECT_EQ(table(a)["pb"]["uid"], "b");
}

TEST_F(DuelMatchmaking, JoinErrorsShowAtOnceCreationErrorsAfter800ms) {
  Player& a = opener();
  struct Row {
    const char* name;
    std::optional<std::string> iid;  // none: a new duel
    bool delayed;
  };
  for (const Row& row : {Row{"join", "123456", false}, Row{"create", std::nullopt, true}}) {
    SCOPED_TRACE(row.name);
    Player& p = add(std::string("e") + row.name);
    cluster.with(*p.c, [] { APP().url.lookup = "http://127.0.0.1:1/"; });  // the room service refuses
    start(p, row.iid);
    cluster.stepUntil([&] { return !errors(p).empty(); }, 600);
    EXPECT_EQ(errors(p), (std::vector<std::string>{"對戰伺服器維修中，請稍候再試"}));
    const double delay = errorDelay(p);
    if (row.delayed) {
      EXPECT_GE(delay, 800);
      EXPECT_LT(delay, 1000);
    } else {
      EXPECT_LT(delay, 300);
    }
  }
  // A refused sign-in goes to the sign-in scene at once, without a message.
  Player& q = add("q");
  cluster.with(*q.c, [] { NET().tessel().hooks.credential = [] { return std::string("wrong"); }; });
  start(q, "123456");
  cluster.advance(300);
  cluster.with(*q.c, [] { EXPECT_EQ(standInLog().of("dialog.match", "gotoLoginScene").size(), 1u); });
  EXPECT_TRUE(errors(q).empty());
  EXPECT_TRUE(a.g().isHost);
}

TEST_F(DuelMatchmaking, FailedOpeningReleasesTheCode) {
  Player& a = add("a");
  a.quizsetFails = true;
  start(a, std::nullopt);
  cluster.advance(1500);
  EXPECT_EQ(errors(a), (std::vector<std::string>{"連線伺服器錯誤，請稍候再試"}));
  EXPECT_FALSE(Invites::bound(invites->rid["123456"]));
  EXPECT_EQ(invites->sets.back(), (Json{{"iid", "123456"}, {"rid", 0}}));
}

TEST_F(DuelMatchmaking, TwoGuestsOfAnUnboundCodeMeetInOneRoom) {
  invites->rid["333333"] = "0";
  Player& a = add("a");
  Player& b = add("b");
  start(a, "333333");
  start(b, "333333");
  ASSERT_TRUE(cluster.stepUntil([&] { return inBox(a) && inBox(b); }, 900));
  cluster.advance(200);
  EXPECT_EQ(a.g().rid, b.g().rid);
  EXPECT_EQ(invites->rid["333333"], a.g().rid);
  // One opened the room and holds pa as host; the other holds pb.
  EXPECT_NE(a.g().isHost, b.g().isHost);
  EXPECT_NE(a.g().role, b.g().role);
  EXPECT_TRUE(errors(a).empty() && errors(b).empty());
}

}  // namespace
}  // namespace morvane::testing
