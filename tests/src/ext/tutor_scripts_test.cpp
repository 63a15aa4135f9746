// The one-time tutorials on their real screens: the booster introductions on the boss screen, the
// stage list's, the album's, the live lobby's (host only), and the tutorial match's two. Each flag is
// saved before the last tap, so a record read back from its file then does not show it again.
#include <gtest/gtest.h>

#include "src/dialog/collectionList.hpp"
#include "src/dialog/itemList.hpp"
#include "src/dialog/tutor.hpp"
#include "src/ext/tutor/tutor_scripts.hpp"
#include "src/startUpParts.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/harness/stage_client.hpp"
#include "tests/src/dialog/boss_world.hpp"
#include "tests/src/dialog/collection_world.hpp"
#include "tests/src/ext/duel_script_fixture.hpp"
#include "tests/src/ext/live_table_fixture.hpp"

namespace morvane::testing {
namespace {

using dialog::TutorPresenter;

// A world fixture driven from a plain TEST of the suite.
template <class World>
struct Hosted : World {
  using World::World;
  void TestBody() override {}
};

// Frames of the world until the condition holds; false when it never did.
template <class W>
bool until(W& w, const std::function<bool()>& done, int frames) {
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    w.settle(1);
  }
  return done();
}

void installTutorials() {
  dialog::registerTutorPresenter();
  tutor::registerTutorScripts();
}

std::shared_ptr<TutorPresenter> presenter() {
  return std::dynamic_pointer_cast<TutorPresenter>(storyboard().getScene("dialog.tutor"));
}

std::string textOf(const eng::DisplayPtr& o) {
  auto t = std::dynamic_pointer_cast<eng::Text>(o);
  return t ? t->text() : "";
}

TEST(TutorScripts, BoosterIntroductionsOnTheBossScreen) {
  const struct Case {
    const char* name;
    double level;
    const char* owned;  // one booster held, or none
    std::vector<std::string> shown;
    bool buys;  // the tap on the ans toggle (none held) opens the purchase
  } cases[] = {
      {"level 4, none held: ans", 4, nullptr, {"ans"}, true},
      {"level 2 holding a score booster: score", 2, "booster_score", {"score"}, false},
      {"level 6: all three in order", 6, nullptr, {"ans", "score", "time"}, true},
      {"level 2, none held: nothing", 2, nullptr, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hosted<BossWorld> w;
    installTutorials();
    dialog::registerItemDialogs();  // the real booster purchase in place of the world's recording one
    for (const char* f : {"tutorBoosterAns", "tutorBoosterScore", "tutorBoosterTime", "tutorNewsLevelup"}) w.user.data().flag[f] = 0;
    for (const char* b : {"booster_ans", "booster_score", "booster_time"}) w.hold(b, 0);
    if (c.owned) w.hold(c.owned, 1);
    w.setLevel(c.level);
    w.lossesAgainst("new_york", 1, 2);
    w.openBoss("new_york", 1);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      ASSERT_TRUE(until(w, [&] { return presenter() && presenter()->isRunning; }, 300));
      auto t = presenter();
      auto target = t->touchTaget.lock();
      ASSERT_TRUE(target && target->parent());
      const std::string id = target->parent()->id();
      shown.push_back(id.substr(id.find('_') + 1));
      EXPECT_EQ(w.user.data().flag.value("tutorNewsLevelup", 0), 1) << "set before the tap";
      EXPECT_EQ(w.loseCounter(), 0);
      w.settle(60);  // the zoom has settled: tap the toggle where it shows
      EXPECT_NEAR(storyboard().root->xScale(), 1.1, 1e-9);
      ASSERT_TRUE(w.tapAt(target));
      EXPECT_FALSE(t->isRunning);
      if (shown.back() == "ans" && c.buys) {
        ASSERT_TRUE(until(w, [&] { return w.isShown("dialog.buyBooster"); }, 300));
        auto purchase = w.offer("dialog.buyBooster");
        ASSERT_TRUE(purchase && purchase->isPurchase);
        EXPECT_EQ(purchase->code, "booster_ans");
        EXPECT_EQ(w.text("'src.dialog.buyBooster'.dialog.title"), "真理符石");
        EXPECT_EQ(w.count("dialog.buyBooster"), 0) << "the real pop-up, not the recording one";
        storyboard().hideOverlay("dialog.buyBooster");
        ASSERT_TRUE(w.gone("dialog.buyBooster"));
      }
      ASSERT_TRUE(until(w, [&] { return presenter() != t; }, 120));
    }
    w.settle(60);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(presenter());
    if (c.owned) {
      EXPECT_EQ(w.game()->booster.score, 1) << "the tap on the toggle chose the held booster";
    }
    for (const std::string& b : c.shown) {
      const std::string flag = "tutorBooster" + std::string(1, char(std::toupper(b[0]))) + b.substr(1);
      EXPECT_EQ(w.user.data().flag.value(flag, 0), 1) << flag;
    }
  }
}

TEST(TutorScripts, StageListOnceSavedBeforeTheLastTap) {
  Hosted<CampaignWorld> w;
  installTutorials();
  w.user.data().flag["tutorStageList"] = 0;
  w.reach("new_york");
  w.open();
  ASSERT_TRUE(until(w, [&] { return presenter() && presenter()->isRunning; }, 300));
  auto t = presenter();
  const auto hole = t->hole();
  ASSERT_TRUE(hole);
  EXPECT_EQ(hole->style, "rect");
  w.settle(60);
  EXPECT_NEAR(t->bg->alpha(), 0.9, 1e-9);
  EXPECT_EQ(textOf(t->text), "等級提升後會陸續開放新的城市\n但每次挑戰都需要支付入場費");
  // The flag is on file before the tap: a record read back from it does not show the tutorial.
  EXPECT_EQ(w.user.data().flag.value("tutorStageList", 0), 1);
  w.user.load();
  EXPECT_EQ(userFlag("tutorStageList"), 1);
  w.driver.tap(0, 0);
  ASSERT_TRUE(until(w, [] { return !presenter(); }, 120));
  storyboard().gotoScene("home");
  w.settle(60);
  w.open();
  w.settle(60);
  EXPECT_FALSE(presenter());
}


// On the real album: the series count spotlighted at the right of the title bar, the narration and
// the pearl in the canvas; the flag is on file before the last tap, so a record read back from it
// (the app left during that step) does not show it again.
TEST(TutorScripts, AlbumOnceSavedBeforeTheLastTap) {
  Hosted<CollectionWorld> w;
  w.SetUp();
  installTutorials();
  USER().data().flag["tutorCollection"] = 0;
  w.open("dialog.collectionList");
  ASSERT_TRUE(w.until([] { return presenter() && presenter()->isRunning; }, 300));
  w.steps(60);
  auto t = presenter();
  EXPECT_EQ(textOf(t->text), "比賽會贏得『收集品』\n\n完成『收集品系列』一組\n可免費兌換『珍珠x10』\n");
  const auto hole = t->hole();
  ASSERT_TRUE(hole);
  EXPECT_DOUBLE_EQ(hole->x, W() / 2 - 45);
  EXPECT_NEAR(t->canvas->alpha(), 1, 1e-9);
  ASSERT_TRUE(tutor::findPart(*t->canvas, "pearl"));
  EXPECT_EQ(textOf(tutor::findPart(*t->canvas, "lblPearl")), "珍珠");
  USER().load();
  EXPECT_EQ(userFlag("tutorCollection"), 1);
  w.driver.tap(0, 0);
  ASSERT_TRUE(w.until([] { return !presenter(); }, 120));
  storyboard().hideOverlay("dialog.collectionList");
  ASSERT_TRUE(w.gone("dialog.collectionList"));
  w.open("dialog.collectionList");
  w.steps(60);
  EXPECT_FALSE(presenter());
  w.TearDown();
}

// The invite-code tutorial on the real live lobby and duel box: the host sees it (two taps, the
// second narration naming the room's opener), the others never do and keep their flag at 0.
TEST(TutorScripts, LobbyAndBoxOnlyForTheHost) {
  const auto tutor = [](MatchCluster& cluster, ClusterClient& c) {
    return cluster.with(c, [] { return presenter(); });
  };
  const auto flag = [](MatchCluster& cluster, ClusterClient& c) {
    return cluster.with(c, [] { return userFlag("tutorInviteCode"); });
  };
  const auto tapThrough = [&](MatchCluster& cluster, ClusterClient& c, const std::string& opener) {
    for (int step = 1; step <= 2; ++step) {
      SCOPED_TRACE(step);
      ASSERT_TRUE(cluster.stepUntil([&] { auto t = tutor(cluster, c); return t && t->isRunning; }, 600));
      cluster.advance(1200);  // past the step's pauses
      auto t = tutor(cluster, c);
      const std::string title = cluster.with(c, [&] { return textOf(t->text); });
      if (step == 2) {
        EXPECT_NE(title.find(opener), std::string::npos) << title;
        EXPECT_EQ(flag(cluster, c), 1) << "saved before the last tap";
      } else {
        EXPECT_EQ(flag(cluster, c), 0);
      }
      ASSERT_TRUE(cluster.tap(c, "'src.dialog.tutor'.touchArea"));
      EXPECT_FALSE(t->isRunning);
    }
    ASSERT_TRUE(cluster.stepUntil([&] { return !tutor(cluster, c); }, 120));
  };
  {
    SCOPED_TRACE("live lobby");
    Hosted<LiveTable> w{ClusterOptions{.realLobby = true}};
    w.realRecords = true;  // each device keeps its own player record, where the flag is saved
    installTutorials();
    w.open();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    w.cluster.advance(700);
    for (LiveMember* m : {w.pa, w.pb, w.aud}) EXPECT_FALSE(tutor(w.cluster, *m->c)) << m->c->uid;
    tapThrough(w.cluster, *w.host->c, "主持人");
    for (LiveMember* m : {w.pa, w.pb, w.aud}) {
      EXPECT_FALSE(tutor(w.cluster, *m->c)) << m->c->uid;
      EXPECT_EQ(flag(w.cluster, *m->c), 0) << m->c->uid;
    }
  }
  {
    SCOPED_TRACE("duel box");
    DuelScript w{ClusterOptions{.realBox = true}};
    installTutorials();
    w.install(w.a);
    w.install(w.b);
    w.matchmake(w.a, std::nullopt);
    ASSERT_TRUE(w.cluster.stepUntil([&] { return w.scene(w.a) == "box"; }, 600));
    tapThrough(w.cluster, w.a, "主辦人");
    w.matchmake(w.b, *w.g(w.a).iid);
    ASSERT_TRUE(w.cluster.stepUntil([&] { return w.scene(w.b) == "box"; }, 900));
    w.cluster.advance(1500);
    EXPECT_FALSE(tutor(w.cluster, w.b));
    EXPECT_EQ(flag(w.cluster, w.b), 0);
  }
}

// The tutorial match on the real match and results scenes: the player's portrait, the opponent's and
// the clock before round 1, each ended by a tap, then the reward rows explained over the results.
TEST(TutorScripts, TheTutorialMatchAndItsResults) {
  server::ServerOptions options;
  options.seed = 36036;
  test::LocalServerFixture server{options};
  server.switches().setReplayScenario("all_wrong");
  TempFolder folder;
  StageClient c(server, folder.path(), StageClientOptions{.realRoom = true, .realFin = true});
  ASSERT_EQ(c.signIn(), "login_success");
  installTutorials();
  c.user().data().flag["firstPlay"] = 0;
  const Json ready = c.run([] {
    SESSION().match().initGame(tutorialMatch());
    const auto g = SESSION().getQuiz();
    return Json(g && !g->isError);
  });
  ASSERT_EQ(ready, true);
  storyboard().gotoScene("room");
  const struct Step {
    const char* spotlighted;
    const char* title;
  } steps[] = {{"p1", "這是你！"}, {"p2", "這是對手！"}, {"clock", "10秒之內回答問題\n速度越快分數越高"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.spotlighted);
    ASSERT_TRUE(c.stepUntil([] { return presenter() && presenter()->isRunning; }, 2000));
    c.advance(1400);
    auto t = presenter();
    const auto hole = t->hole();
    ASSERT_TRUE(hole);
    const ScenePtr room = storyboard().getScene("room");
    const eng::DisplayPtr part = tutor::findPart(*room, s.spotlighted);
    ASSERT_TRUE(part);
    const eng::Point at = tutor::placeOf(*t, *part);
    EXPECT_NEAR(hole->x, at.x, 12);
    EXPECT_NEAR(hole->y, at.y, 12);
    EXPECT_EQ(textOf(t->text), s.title);
    EXPECT_TRUE(GAME().round <= 1);
    c.driver().tap(0, 0);
    c.step();
    EXPECT_FALSE(t->isRunning);
  }
  ASSERT_TRUE(c.stepUntil([] { return !presenter(); }, 200));
  EXPECT_EQ(storyboard().root->xScale(), 1);
  // The rounds run unanswered; the results scene explains its reward rows.
  ASSERT_TRUE(c.stepUntil([&] { return c.current() == "fin" && presenter() && presenter()->isRunning; }, 12000));
  c.advance(700);
  auto t = presenter();
  EXPECT_NE(textOf(t->text).find("經驗值"), std::string::npos);
  const eng::DisplayPtr reward = tutor::findPart(*storyboard().getScene("fin"), "reward");
  ASSERT_TRUE(reward && t->hole());
  EXPECT_NEAR(t->hole()->y, tutor::placeOf(*t, *reward).y - 20, 1e-6);
  c.driver().tap(0, 0);
  ASSERT_TRUE(c.stepUntil([] { return !presenter(); }, 200));
}

}  // namespace
}  // namespace morvane::testing
