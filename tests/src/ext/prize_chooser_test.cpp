// The room prize chooser on the live lobby of a table of four, with the players' own records: what
// the list shows, the free bags' job, the pledge through the room's lock and what comes back when
// it cannot stand.
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/vantleEx.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/worker.hpp"
#include "src/_USER.hpp"
#include "src/dialog/chestList.hpp"
#include "src/dialog/message.hpp"
#include "src/lobby/lobby.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chat.hpp"
#include "tests/harness/screenshot.hpp"
#include "tests/src/ext/live_table_fixture.hpp"

namespace morvane::testing {
namespace {

// The live table in the real lobby with the players' own records and the real chooser.
struct ChooserTable : LiveTable {
  ModuleFactories kept = registeredModules();
  ChooserTable() : LiveTable(ClusterOptions{.realLobby = true}) {
    realRecords = true;
    dialog::registerChestList();
  }
  ~ChooserTable() override { restoreRegisteredModules(kept); }
  // The host's record: social id, level and own bags.
  void record(const Json& fbid, int lv, std::map<std::string, int> bags = {}) {
    cluster.with(*host->c, [&] {
      USER().set("fbid", fbid);
      USER().set("lv", lv);
      for (const auto& [code, n] : bags) USER().call("add", Json::array({"item", code, n}));
      worker().wakeup();  // the jobs tick as in an app in the foreground
    });
  }
  int held(const std::string& code) {
    return cluster.with(*host->c, [&] { return static_cast<int>(USER().call("get", Json::array({"item", code})).get<double>()); });
  }
  JobRef job() {
    return cluster.with(*host->c, [] { return worker().getJob("freePrize"); });
  }
  ScenePtr chooser() {
    return cluster.with(*host->c, [] { return storyboard().getScene("dialog.chestList"); });
  }
  void openChooser() {
    cluster.with(*host->c, [] { storyboard().showOverlay("dialog.chestList"); });
    cluster.advance(400);
  }
  // Taps a row and lets the pledge and the exit run.
  void choose(const std::string& row, int frames = 200) {
    ASSERT_TRUE(cluster.tap(*host->c, "dialog.chestList." + row)) << row;
    cluster.stepUntil([&] { return chooser() == nullptr; }, frames);
  }
  std::string text(const std::string& path) {
    return cluster.with(*host->c, [&] {
      auto t = std::dynamic_pointer_cast<eng::Text>(host->c->driver->find("dialog.chestList." + path));
      return t ? t->text() : std::string("<none>");
    });
  }
  std::shared_ptr<Lobby> lobby(LiveMember& m) {
    return cluster.with(*m.c, [] { return std::dynamic_pointer_cast<Lobby>(storyboard().getScene("lobby")); });
  }
  bool shows(LiveMember& m, const std::string& needle) {
    auto l = lobby(m);
    if (!l) return false;
    for (const auto& child : l->barrLayer->children())
      if (auto b = std::dynamic_pointer_cast<BulletBubble>(child); b && b->label && b->label->text().find(needle) != std::string::npos)
        return true;
    return false;
  }
  // The row the chooser's one highlight is on, or "".
  std::string highlighted() {
    return cluster.with(*host->c, [&] {
      const ScenePtr s = storyboard().getScene("dialog.chestList");
      const HighlightState* st = s ? highlightState(s) : nullptr;
      const eng::DisplayPtr h = st ? st->activeHighlight.lock() : nullptr;
      return h && h->parent() ? h->parent()->id() : std::string();
    });
  }
};

struct PrizeChooser : ChooserTable {
  void SetUp() override {
    open();
    if (HasFatalFailure()) return;
    cluster.advance(700);
  }
};

TEST(PrizeChooserRules, TheFreeBagIsLockedWithoutASocialIdBelowLevelThree) {
  struct Case {
    Json fbid;
    double lv;
    bool locked;
  };
  const Case cases[] = {{"", 2, true},     {"0", 2, true},  {0, 2, true},       {nullptr, 1, true},
                        {"1234", 2, false}, {"", 3, false}, {"0", 3, false}};
  for (const Case& c : cases) EXPECT_EQ(dialog::isFreeChestLock(c.fbid, c.lv), c.locked) << c.fbid.dump() << " lv " << c.lv;
}

TEST(PrizeChooserRules, TheCountdownOfAJobThatIsNotFullNeverReadsZero) {
  struct Case {
    double countdown, amount;
    const char* shown;
  };
  const Case cases[] = {{28800, 2, "08:00:00"}, {28799, 2, "07:59:59"}, {57600, 1, "08:00:00"},
                        {57599, 1, "07:59:59"}, {0, 3, "00:00:00"},     {61, 2, "00:01:01"}};
  for (const Case& c : cases) {
    TimedJob j;
    j.countdown = c.countdown;
    j.amount = c.amount;
    EXPECT_EQ(dialog::freePrizeCountdown(j, 28800, 3), c.shown) << c.countdown << " " << c.amount;
  }
}

TEST_F(PrizeChooser, ALockedFreeCardStillLetsAnOwnBagBePledged) {
  record("0", 2, {{"chest_1", 1}});
  openChooser();
  EXPECT_EQ(text("chest_free.lblLock"), "登入FACEBOOK\n或等級3以上\n每天都可獲得免費獎品");
  EXPECT_EQ(text("chest_free.lblTime"), "<none>");
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.chestList.chest_free"));
  cluster.advance(300);
  EXPECT_TRUE(chooser()) << "a locked free card takes no choice";
  choose("chest_1");
  EXPECT_EQ(held("chest_1"), 0);
  EXPECT_EQ(g(*host).prizeMortgage, "h:item#chest_1=1");
  ASSERT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return g(m).prize == "h:item#chest_1=1"; }); }, 300));
  EXPECT_TRUE(shows(*host, "比賽獎品已變更: 小福袋"));
}

TEST_F(PrizeChooser, NoBagsShowsAGreyFirstBagThatCannotBeChosen) {
  record("1234", 2);
  openChooser();
  EXPECT_EQ(text("chest_1.count"), "x0");
  EXPECT_FALSE(cluster.with(*host->c, [&] { return host->c->driver->exists("dialog.chestList.chest_2"); }));
  const double alpha = cluster.with(*host->c, [&] { return host->c->driver->find("dialog.chestList.chest_1.pic")->alpha(); });
  EXPECT_DOUBLE_EQ(alpha, 0.6);
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.chestList.chest_1"));
  cluster.advance(300);
  EXPECT_TRUE(chooser());
  EXPECT_EQ(g(*host).prizeMortgage, "");
}

// The free job, its counter and countdown; the free bag over a pledged own bag.
TEST_F(PrizeChooser, TheFreeBagReplacesAnOwnPledgeAndItsCountdownRunsOn) {
  record("1234", 1, {{"chest_3", 1}});
  openChooser();
  ASSERT_TRUE(job()) << "a first opening makes the job, full";
  EXPECT_EQ(text("chest_free.lblCount"), "3/3");
  EXPECT_EQ(text("chest_free.lblSub"), "每8小時贈送1個");
  choose("chest_3");
  EXPECT_EQ(held("chest_3"), 0);
  // The last chest_3 stays listed as the pledge: grey, highlighted.
  openChooser();
  EXPECT_EQ(text("chest_3.count"), "x0");
  EXPECT_EQ(highlighted(), "chest_3");
  choose("chest_free");
  EXPECT_EQ(held("chest_3"), 1) << "the own bag came back";
  EXPECT_EQ(g(*host).prizeMortgage, "h:item#chest_free=1");
  openChooser();
  EXPECT_EQ(highlighted(), "chest_free");
  EXPECT_EQ(text("chest_free.lblCount"), "2/3");
  EXPECT_EQ(text("chest_free.lblSub"), "下一個贈送時間");
  EXPECT_EQ(text("chest_free.lblTime"), "08:00:00");
  // A wall second later (the jobs tick once a second).
  cluster.with(*host->c, [&] { host->c->engine->wall().advance(1); });
  cluster.advance(1000);
  EXPECT_EQ(text("chest_free.lblTime"), "07:59:59");
  // The room's own prize again changes nothing.
  const int writes = writesOf(*host->c, "prize");
  choose("chest_free");
  EXPECT_EQ(writesOf(*host->c, "prize"), writes);
  EXPECT_EQ(job()->amount, 2);
}

TEST_F(PrizeChooser, NothingIsTakenWhenNoSceneCanShowThePrize) {
  record("1234", 3, {{"chest_1", 1}});
  cluster.with(*host->c, [] { storyboard().gotoScene("home"); });
  cluster.advance(800);
  const int writes = writesOf(*host->c, "prize");
  openChooser();
  choose("chest_1");
  EXPECT_FALSE(chooser());
  EXPECT_EQ(held("chest_1"), 1);
  EXPECT_EQ(g(*host).prizeMortgage, "");
  EXPECT_EQ(writesOf(*host->c, "prize"), writes);
}

TEST_F(PrizeChooser, ARefusedOrLostLockGivesTheBagBackWithoutANotice) {
  record("1234", 3, {{"chest_1", 1}});
  // A guest's claim holds the room's lock while the host chooses.
  ASSERT_FALSE(cluster.run(*pa->c, [] { return NET().lock(Json{{"prize", "a:item#chest_2=1"}}); }).value("isError", true));
  openChooser();
  choose("chest_1");
  EXPECT_FALSE(chooser());
  EXPECT_EQ(held("chest_1"), 1);
  EXPECT_EQ(g(*host).prizeMortgage, "");
  EXPECT_FALSE(shows(*host, "比賽獎品已變更: 小福袋"));
  cluster.run(*pa->c, [] { return NET().unlock({"prize"}); });
  // Offline: the claim times out.
  cluster.hub().dropSilently("h");
  openChooser();
  choose("chest_1", 3000);
  EXPECT_FALSE(chooser());
  EXPECT_EQ(held("chest_1"), 1);
  EXPECT_EQ(g(*host).prizeMortgage, "");
  EXPECT_FALSE(shows(*host, "比賽獎品已變更: 小福袋"));
  cluster.hub().dropSilently("h", false);
}

TEST_F(PrizeChooser, ACheatedOrEmptyJobKeepsTheFreeCardShut) {
  record("1234", 3);
  openChooser();
  cluster.with(*host->c, [] {
    JobRef j = worker().getJob("freePrize");
    j->isCheat = true;
    worker().triggerEvent("freePrize", "running", JobEvent{.job = j});
  });
  EXPECT_TRUE(cluster.with(*host->c, [&] { return host->c->driver->find("dialog.chestList.chest_free.cheat")->isVisible(); }));
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.chestList.chest_free"));
  cluster.advance(300);
  EXPECT_TRUE(chooser());
  EXPECT_EQ(g(*host).prizeMortgage, "");
  EXPECT_EQ(job()->amount, 3);
}

TEST_F(PrizeChooser, ShopAndCancelClose) {
  record("1234", 3);
  registerStandInOverlay("dialog.shopVendor");
  openChooser();
  choose("shop");
  EXPECT_FALSE(chooser());
  const auto shown = calls(*host, "dialog.shopVendor", "show");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["args"][0], (Json{{"tabValue", "chest"}}));
  openChooser();
  choose("cancel");
  EXPECT_FALSE(chooser());
  openChooser();
  cluster.with(*host->c, [&] { host->c->driver->pressKey("back"); });
  cluster.advance(400);
  EXPECT_FALSE(chooser());
  EXPECT_EQ(g(*host).prizeMortgage, "");
}

TEST_F(PrizeChooser, Screenshot) {
  record("1234", 3, {{"chest_1", 2}, {"chest_3", 1}});
  openChooser();
  cluster.advance(600);
  cluster.with(*host->c, [&] {
    eng::Renderer renderer;
    renderer.installHooks();
    EXPECT_TRUE(writeScreenshot(renderer, "prize-chooser.png"));
  });
}

// ---------------------------------------------------------------- the lobby end to end

// One evening in the live lobby: four devices in, welcome lines, the chooser on a start without a
// prize, the free bag pledged, the audience kicked by its comment, the start. `variant` ends it
// early: "pa leaves" or "host leaves". The run logs of the four devices.
struct LobbyEvening : ChooserTable {
  LobbyEvening() { sessions = true; }
  void TestBody() override {}

  // The client's joins of a room at the hub.
  int roomJoins(LiveMember& m) {
    int n = 0;
    for (const Json& e : m.c->runLog) n += e.value("room", Json()) == "joinAndSubscribe";
    return n;
  }

  std::string alert(LiveMember& m) {
    return cluster.with(*m.c, [] {
      const ScenePtr s = storyboard().getScene("dialog.alert2");
      const dialog::AlertOptions* o = s ? dialog::alertOptions(*s) : nullptr;
      return o ? o->title + " / " + o->desc : std::string();
    });
  }
  std::vector<std::vector<Json>> logs() {
    std::vector<std::vector<Json>> out;
    for (auto& m : members) out.push_back(m->c->runLog);
    return out;
  }

  std::vector<std::vector<Json>> run(const std::string& variant) {
    open();
    if (::testing::Test::HasFatalFailure()) return {};
    cluster.advance(700);
    // The last one in is welcomed on every device.
    for (auto& m : members) EXPECT_TRUE(shows(*m, "通知: 歡迎觀眾")) << m->c->uid;
    if (variant == "pa leaves") {
      cluster.with(*pa->c, [&] { lobby(*pa)->leaveGame(); });
      EXPECT_TRUE(cluster.stepUntil([&] { return shows(*host, "\"na\"已離開比賽") && shows(*aud, "\"na\"已離開比賽"); }, 600));
      EXPECT_EQ(scene(*pa), "home");
      return logs();
    }
    if (variant == "host leaves") {
      cluster.with(*host->c, [&] { lobby(*host)->leaveGame(); });
      EXPECT_TRUE(cluster.stepUntil([&] { return scene(*pa) == "home" && scene(*pb) == "home" && scene(*aud) == "home"; }, 1200));
      for (LiveMember* m : {pa, pb, aud}) EXPECT_EQ(alert(*m), "比賽已經取消 / 主持人取消比賽") << m->c->uid;
      return logs();
    }
    cluster.with(*host->c, [] {
      USER().set("fbid", "1234");
      USER().set("lv", 3);
    });
    // A start without a prize opens the chooser; the host pledges the free bag there.
    EXPECT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
    cluster.advance(400);
    EXPECT_TRUE(cluster.tap(*host->c, "dialog.chestList.chest_free"));
    const std::string free = "h:item#chest_free=1";
    EXPECT_TRUE(cluster.stepUntil([&] { return all([&](LiveMember& m) { return g(m).prize == free && shows(m, "比賽獎品已變更: 免費福袋"); }); }, 600));
    // The audience comments; the host kicks it by that comment.
    cluster.with(*aud->c, [] { NET().barr({.msg = "nc: 嗨", .user = Json{{"uid", "c"}, {"name", "nc"}}}); });
    std::string bubble;
    EXPECT_TRUE(cluster.stepUntil(
        [&] {
          auto l = lobby(*host);
          for (const auto& child : l ? l->barrLayer->children() : std::vector<eng::DisplayPtr>{})
            if (auto b = std::dynamic_pointer_cast<BulletBubble>(child); b && b->uid == "c") bubble = b->id();
          return !bubble.empty();
        },
        300));
    cluster.advance(2500);  // well into the screen
    EXPECT_TRUE(cluster.tap(*host->c, "lobby.barr." + bubble)) << bubble;
    EXPECT_TRUE(cluster.stepUntil([&] {
      return cluster.with(*host->c, [] {
        const ScenePtr s = storyboard().getScene("dialog.confirm");
        return s && s->lifecycle == SceneDef::shown;
      });
    }, 300)) << cluster.with(*host->c, [] { auto c = storyboard().getScene("dialog.confirm"); return c ? c->lifecycle : -1; });
    cluster.with(*host->c, [] {
      const ScenePtr s = storyboard().getScene("dialog.confirm");
      const dialog::ConfirmOptions* o = s ? dialog::confirmOptions(*s) : nullptr;
      ASSERT_TRUE(o && o->onYes);
      o->onYes(*s);
    });
    EXPECT_TRUE(cluster.stepUntil([&] { return scene(*aud) == "home"; }, 1200));
    EXPECT_EQ(alert(*aud), "你被踢出比賽了 / 無法再加入同一場比賽");
    // Its later comments are dropped on every device that stays.
    for (LiveMember* m : {host, pa, pb})
      cluster.with(*m->c, [] { CMD().add(Json{{"action", "barr"}, {"msg", "nc: 還在嗎"}, {"uid", "c"}}); });
    cluster.advance(100);
    for (LiveMember* m : {host, pa, pb}) EXPECT_FALSE(shows(*m, "nc: 還在嗎")) << m->c->uid;
    // Every device that stays knows it banned: on the host's, a seat it took would be kicked again.
    for (LiveMember* m : {host, pa, pb}) EXPECT_TRUE(g(*m).banUserList.contains("c")) << m->c->uid;
    // Its rejoin by the code is refused on its own device, which keeps the code it was kicked by:
    // the matchmaking says why and joins no room.
    const int joins = roomJoins(*aud);
    EXPECT_EQ(joins, 1);
    cluster.with(*aud->c, [] {
      GameRecord& r = GAME();
      r.mode = "live";
      r.isHost = false;
      r.iid = "123456";
      storyboard().showOverlay("dialog.match");
    });
    EXPECT_TRUE(cluster.stepUntil([&] { return !calls(*aud, "dialog.match", "showError").empty(); }, 600));
    const std::vector<Json> refused = calls(*aud, "dialog.match", "showError");
    EXPECT_EQ(refused.size(), 1u);
    if (!refused.empty()) {
      EXPECT_EQ(refused[0]["args"][0], "被列入黑名單，無法加入比賽");
    }
    cluster.advance(500);
    EXPECT_EQ(roomJoins(*aud), joins);
    EXPECT_EQ(scene(*aud), "home");
    // The start: the versus intro, then the match scene.
    EXPECT_TRUE(cluster.stepUntil([&] { return cluster.with(*host->c, [] { return !storyboard().getScene("dialog.confirm"); }); }, 300));
    cluster.advance(12500);  // the bullet comments over the button have crossed
    EXPECT_TRUE(cluster.tap(*host->c, "lobby.btnStart"));
    if (!cluster.stepUntil([&] { return !calls(*host, "dialog.vs", "show").empty(); }, 1200)) {
      dump();
      ADD_FAILURE() << "no versus intro";
    }
    EXPECT_TRUE(cluster.stepUntil([&] { return scene(*host) == "room" && scene(*pa) == "room" && scene(*pb) == "room"; }, 1500));
    for (LiveMember* m : {host, pa, pb}) EXPECT_EQ(g(*m).prizeReserved, free) << m->c->uid;
    return logs();
  }
};

TEST(LiveLobbyE2E, AnEveningFromTheLobbyToTheMatchTheSameOnTwoRuns) {
  for (const std::string variant : {"plain", "pa leaves", "host leaves"}) {
    SCOPED_TRACE(variant);
    std::vector<std::vector<std::vector<Json>>> runs;
    for (int run = 0; run < 2; ++run) {
      LobbyEvening e;
      runs.push_back(e.run(variant));
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(runs[0].size(), 4u);
    EXPECT_EQ(runs[0], runs[1]);
  }
}

}  // namespace
}  // namespace morvane::testing
