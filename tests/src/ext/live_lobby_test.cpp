// The real live lobby on a table of four clients: what each role sees, the seats, kicks, the host's
// leave and the start.
#include <gtest/gtest.h>

#include "src/_USER.hpp"
#include "src/dialog/message.hpp"
#include "src/lobby/lobby.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chat.hpp"
#include "src/ui/picture.hpp"
#include "src/ui/prize.hpp"
#include "tests/harness/screenshot.hpp"
#include "tests/src/ext/live_table_fixture.hpp"

namespace morvane::testing {
namespace {

struct LiveLobby : LiveTable {
  LiveLobby() : LiveTable(ClusterOptions{.realLobby = true}) {}

  std::shared_ptr<Lobby> lobby(LiveMember& m) {
    return cluster.with(*m.c, [] { return std::dynamic_pointer_cast<Lobby>(storyboard().getScene("lobby")); });
  }
  // The texts of the bullet comments in flight on the lobby's barrage layer.
  std::vector<std::string> bubbles(LiveMember& m) {
    std::vector<std::string> out;
    auto l = lobby(m);
    if (!l) return out;
    for (const auto& child : l->barrLayer->children())
      if (auto b = std::dynamic_pointer_cast<BulletBubble>(child); b && b->label) out.push_back(b->label->text());
    return out;
  }
  bool shows(LiveMember& m, const std::string& text) {
    for (const std::string& b : bubbles(m))
      if (b.find(text) != std::string::npos) return true;
    return false;
  }
  // The title and text of the shown alert overlay ("dialog.alert2"), or "".
  std::string alert(LiveMember& m, const char* name = "dialog.alert2") {
    return cluster.with(*m.c, [name] {
      const ScenePtr s = storyboard().getScene(name);
      const dialog::AlertOptions* o = s ? dialog::alertOptions(*s) : nullptr;
      return o ? o->title + " / " + o->desc : std::string();
    });
  }
  void openLobbies() {
    open();
    if (HasFatalFailure()) return;
    cluster.advance(700);  // the seats fill 500 ms into the entry
  }
};

TEST_F(LiveLobby, EveryRoleSeesItsOwnLobby) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  struct Row {
    LiveMember* m;
    bool toolBar;
    std::string left, right;  // the seats' users
  };
  const Row rows[] = {{host, true, "a", "b"}, {pa, false, "a", "b"}, {pb, false, "b", "a"}, {aud, false, "a", "b"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.m->c->uid);
    auto l = lobby(*r.m);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->buttons->toolBar != nullptr, r.toolBar);
    EXPECT_EQ(l->buttons->btnStart != nullptr, r.toolBar);
    EXPECT_EQ(l->buttons->waitLine != nullptr, !r.toolBar);
    EXPECT_EQ(l->p1->uid, r.left);
    EXPECT_EQ(l->p2->uid, r.right);
    EXPECT_EQ(l->buttons->iid->text(), "123456");
  }
  // A welcome reaches the devices in the room when it is sent: its sender and those there before.
  const std::vector<std::pair<LiveMember*, std::string>> welcomes{
      {host, "通知: 歡迎主持人\"nh\"入場"}, {pa, "通知: 歡迎參賽者\"na\"入場"}, {pb, "通知: 歡迎參賽者\"nb\"入場"}};
  for (std::size_t i = 0; i < welcomes.size(); ++i) {
    const std::vector<LiveMember*> order{host, pa, pb, aud};
    for (std::size_t j = 0; j < order.size(); ++j)
      EXPECT_EQ(shows(*order[j], welcomes[i].second), j <= i) << order[j]->c->uid << " " << welcomes[i].second;
  }
  EXPECT_DOUBLE_EQ(lobby(*host)->buttons->btnStart->alpha(), 1) << "both seats are filled";
}

TEST_F(LiveLobby, PrizeTapsOpenTheChooserForHostAndPlayersOnly) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  for (auto [m, opens] : {std::pair{host, true}, std::pair{pa, true}, std::pair{aud, false}}) {
    SCOPED_TRACE(m->c->uid);
    ASSERT_TRUE(cluster.tap(*m->c, "lobby.groupPrize.btnPrize"));
    cluster.advance(300);
    const bool open = cluster.with(*m->c, [] { return storyboard().getScene("dialog.chestList") != nullptr; });
    EXPECT_EQ(open, opens);
  }
}

TEST_F(LiveLobby, APrizeChangeShowsWithItsNotice) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(pledge(*host));
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return shows(m, "比賽獎品已變更: 寶箱1"); }); }, 600));
  for (auto& m : members) EXPECT_EQ(g(*m).prize, "h:item#chest_1=1") << m->c->uid;
}

TEST_F(LiveLobby, APlayerLeavesAndTheHostsButtonFadesOut) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  cluster.with(*pb->c, [&] { lobby(*pb)->leaveGame(); });
  ASSERT_TRUE(cluster.stepUntil([&] { return lobby(*host)->p2->pic->nameLabel->label->text() == "已離開"; }, 600));
  EXPECT_TRUE(shows(*host, "\"nb\"已離開比賽"));
  cluster.advance(800);
  auto l = lobby(*host);
  EXPECT_EQ(l->p2->uid, "b") << "the departed user is kept";
  EXPECT_FALSE(l->p2->isKickMark);
  EXPECT_DOUBLE_EQ(l->buttons->btnStart->alpha(), 0);
  EXPECT_EQ(scene(*pb), "home");
}

TEST_F(LiveLobby, TheHostGoneCancelsForEveryGuest) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  cluster.with(*host->c, [&] { lobby(*host)->leaveGame(); });
  ASSERT_TRUE(cluster.stepUntil([&] { return scene(*pa) == "home" && scene(*aud) == "home"; }, 1200));
  for (LiveMember* m : {pa, pb, aud}) EXPECT_EQ(alert(*m), "比賽已經取消 / 主持人取消比賽") << m->c->uid;
}

TEST_F(LiveLobby, AKickedUserLeavesOnceAndItsCommentsAreDropped) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  // The audience's own back-key "yes" meets the kick: it leaves once.
  cluster.with(*host->c, [] { NET().kick("c", "nc"); });
  cluster.with(*aud->c, [&] { lobby(*aud)->leaveGame(); });
  cluster.advance(600);
  EXPECT_EQ(scene(*aud), "home");
  EXPECT_EQ(calls(*aud, "lobby", "leaveGame").size(), 1u);
  EXPECT_TRUE(cluster.with(*aud->c, [] { return CMD().pending().empty() && CMD().list().empty(); }));
  ASSERT_TRUE(cluster.stepUntil([&] { return shows(*pa, "\"nc\"已經被踢出比賽"); }, 600));
  // A comment under the kicked uid is dropped; the host's still shows.
  cluster.with(*pa->c, [] {
    CMD().add(Json{{"action", "barr"}, {"msg", "nc: 哈囉"}, {"uid", "c"}});
    CMD().add(Json{{"action", "barr"}, {"msg", "nh: 歡迎"}, {"uid", "h"}});
  });
  cluster.advance(100);
  EXPECT_FALSE(shows(*pa, "nc: 哈囉"));
  EXPECT_TRUE(shows(*pa, "nh: 歡迎"));
}

TEST_F(LiveLobby, TheKickedDeviceSeesWhy) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  cluster.with(*host->c, [] { NET().kick("b", "nb"); });
  const bool left = cluster.stepUntil([&] { return scene(*pb) == "home"; }, 1200);
  if (!left) dump();
  ASSERT_TRUE(left);
  EXPECT_EQ(alert(*pb), "你被踢出比賽了 / 無法再加入同一場比賽");
  EXPECT_TRUE(g(*host).banUserList.contains("b"));
}

TEST_F(LiveLobby, StartWithoutAPrizeOpensTheChooserThenStartsWithOne) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
  cluster.advance(300);
  EXPECT_TRUE(cluster.with(*host->c, [] { return storyboard().getScene("dialog.chestList") != nullptr; }));
  EXPECT_EQ(scene(*host), "lobby");
  cluster.with(*host->c, [] { storyboard().hideOverlay("dialog.chestList"); });
  ASSERT_TRUE(pledge(*host));
  startFromLobby();
  ASSERT_FALSE(HasFatalFailure());
  for (auto& m : members) EXPECT_EQ(g(*m).prizeReserved, "h:item#chest_1=1") << m->c->uid;
}


// The host's start that the room never confirms: no alert before 7,000 ms, the alert then and the
// start button back.
TEST_F(LiveLobby, AnUnconfirmedStartAlertsAndGivesTheButtonBack) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  registerStandInOverlay("dialog.alert");
  ASSERT_TRUE(pledge(*host));
  ASSERT_TRUE(cluster.stepUntil([&] { return g(*host).prize == "h:item#chest_1=1"; }, 600));
  cluster.hub().setDelay("h", 60000);
  ASSERT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
  const auto alerted = [&] { return !calls(*host, "dialog.alert", "show").empty(); };
  // The wait starts a few frames after the tap (the queue's run and the fetch).
  const double tapped = cluster.nowMs();
  while (cluster.nowMs() < tapped + 6900) cluster.step();
  EXPECT_FALSE(alerted());
  ASSERT_TRUE(cluster.stepUntil(alerted, 20));
  EXPECT_NEAR(cluster.nowMs() - tapped, 7000, 100);
  cluster.advance(600);
  auto l = lobby(*host);
  EXPECT_DOUBLE_EQ(l->buttons->btnStart->alpha(), 1);
  EXPECT_FALSE(l->buttons->btnStart->isFocus());
  EXPECT_EQ(cluster.with(*host->c, [] { return storyboard().getScene("groupGameStart") == nullptr; }), true);
  cluster.hub().setDelay("h", 0);
}

// The questions cannot be fetched: the alert, the button back, and nothing written to the room.
TEST_F(LiveLobby, AFailedQuestionFetchAlertsAndWritesNothing) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  registerStandInOverlay("dialog.alert");
  ASSERT_TRUE(pledge(*host));
  ASSERT_TRUE(cluster.stepUntil([&] { return g(*host).prize == "h:item#chest_1=1"; }, 600));
  host->quizFails = true;
  const int starts = writesOf(*host->c, "stepAction");
  ASSERT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(*host, "dialog.alert", "show").empty(); }, 300));
  cluster.advance(600);
  EXPECT_EQ(writesOf(*host->c, "stepAction"), starts);
  EXPECT_EQ(scene(*host), "lobby");
  EXPECT_DOUBLE_EQ(lobby(*host)->buttons->btnStart->alpha(), 1);
  for (auto& m : members) EXPECT_NE(g(*m).state, "game_start") << m->c->uid;
}

// A kicked user who takes the freed seat again is kicked again on the host's device at once.
TEST_F(LiveLobby, ABannedUserRetakingASeatIsKickedAgain) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  // On the host's device the room reports the banned audience member in the seat pb.
  cluster.with(*host->c, [] {
    GameRecord& r = GAME();
    r.banUserList["c"] = true;
    auto seat = std::make_shared<PlayerRecord>();
    seat->uid = "c";
    seat->name = "nc";
    r.pb = r.p2 = seat;
    CMD().add(Json{{"action", "user_enter_game"}, {"role", "pb"}});
  });
  const auto kickSent = [&] {
    for (const Json& e : host->c->runLog)
      if (e.value("room", Json()) == "sendRoomChat" && e.value("text", std::string()).find("\"who\":\"c\"") != std::string::npos)
        return true;
    return false;
  };
  ASSERT_TRUE(cluster.stepUntil(kickSent, 300));
  EXPECT_NE(lobby(*host)->p2->uid, "c");
}


// The back key asks with the role's text; "yes" leaves to the back scene.
TEST_F(LiveLobby, TheBackKeyAsksEveryRoleBeforeLeaving) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  for (auto [m, text] : {std::pair{host, "比賽將中止"}, std::pair{pa, "退出比賽"}, std::pair{aud, "退出觀戰"}}) {
    SCOPED_TRACE(m->c->uid);
    cluster.with(*m->c, [&] { m->c->driver->pressKey("back"); });
    cluster.advance(400);
    const std::string asked = cluster.with(*m->c, [] {
      const ScenePtr s = storyboard().getScene("dialog.confirm");
      const dialog::ConfirmOptions* o = s ? dialog::confirmOptions(*s) : nullptr;
      return o ? o->title + " " + o->msg.value_or("") : std::string();
    });
    EXPECT_EQ(asked, std::string("離開? ") + text);
    EXPECT_EQ(scene(*m), "lobby");
  }
  cluster.with(*aud->c, [] {
    const ScenePtr s = storyboard().getScene("dialog.confirm");
    const dialog::ConfirmOptions* o = s ? dialog::confirmOptions(*s) : nullptr;
    ASSERT_TRUE(o && o->onYes);
    o->onYes(*s);
  });
  ASSERT_TRUE(cluster.stepUntil([&] { return scene(*aud) == "home"; }, 300));
}

// The host changes who may join: one notice on every device, the line rewritten, the room's rule
// holding only the three keys.
TEST_F(LiveLobby, ARuleChangeOfPrivacyGivesOneNotice) {
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  cluster.with(*host->c, [&] {
    lobby(*host)->setRule(Json{{"old", {{"round", 3}, {"time", 5}, {"privacy", "public"}}},
                               {"new", {{"round", 3}, {"time", 5}, {"privacy", "friends"}}}});
  });
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return shows(m, "比賽規則已改變, 限定好友參加"); }); }, 600));
  for (auto& m : members) {
    const auto b = bubbles(*m);
    EXPECT_EQ(std::count_if(b.begin(), b.end(), [](const std::string& t) { return t.find("比賽規則已改變") != std::string::npos; }), 1)
        << m->c->uid;
    EXPECT_EQ(lobby(*m)->buttons->rule->text(), "限定好友, 3回合, 5秒內回答") << m->c->uid;
  }
  EXPECT_EQ(writesOf(*host->c, "rule", Json{{"round", 3}, {"time", 5}, {"privacy", "friends"}}), 1);
}

// The lobby of the host and of the audience with the players' own records: a pledged chest shows
// with its sponsor.
TEST_F(LiveLobby, Screens) {
  realRecords = true;
  openLobbies();
  ASSERT_FALSE(HasFatalFailure());
  cluster.with(*host->c, [] { USER().call("add", Json::array({"item", "chest_1", 1})); });
  ASSERT_TRUE(pledge(*host));
  cluster.advance(5000);  // the welcome lines partly across
  for (auto [m, file] : {std::pair{host, "live-lobby-host.png"}, std::pair{aud, "live-lobby-audience.png"}}) {
    cluster.with(*m->c, [&, file = file] {
      eng::Renderer renderer;
      renderer.installHooks();
      EXPECT_TRUE(writeScreenshot(renderer, file));
    });
  }
}

}  // namespace
}  // namespace morvane::testing
