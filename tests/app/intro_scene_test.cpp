#include <gtest/gtest.h>

#include "engine/services/social.hpp"
#include "lib/_APP.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/app/startup_road.hpp"

namespace morvane::testing {
namespace {

using server::Fault;
using K = Fault::Kind;

struct IntroRun : RoadRun {
  void openIntro(Json checkRecovery) {
    Json data = Json::object();
    if (!checkRecovery.is_null()) data["checkRecovery"] = std::move(checkRecovery);
    storyboard().gotoScene("intro", {}, {.data = data});
    ASSERT_TRUE(reachMain("src.intro"));
    advance(600);  // the buttons slide in
  }
  bool shown(const char* button) { return driver.get(std::string("'src.intro'.") + button)->isVisible(); }
  void tap(const char* button) { ASSERT_TRUE(driver.tap(std::string("'src.intro'.") + button)); }
  // The confirmation shown under `scene`, pressed on `button` past its entry lock.
  void answer(const char* scene, const char* button) {
    ASSERT_TRUE(stepUntil([&] {
      ScenePtr s = storyboard().getScene(scene);
      return s && s->lifecycle == SceneDef::shown;
    }, 600)) << scene;
    advance(600);
    ASSERT_TRUE(driver.tap("'src." + std::string(scene) + "'." + button));
    advance(600);
  }
  // An account of this device that only the server knows: signed in once, then the device's saved
  // session forgotten.
  void serverOnlyAccount(bool tutorialPlayed) {
    saveSignedIn(tutorialPlayed);
    runTask([] { ASSERT_FALSE(uploadUser(USER())->isError); });
    ASSERT_TRUE(fileLayer().saveData("_SESSION.es", Json::object(), "doc", true, true));
    SESSION().load();
  }
};

struct IntroScene : ::testing::Test, IntroRun {};

TEST(IntroSceneButtons, ShownByTheRecoveryRecord) {
  struct Row {
    const char* name;
    Json record;
    bool fb, device;
  };
  const Row rows[] = {
      {"no account for the device", Json{{"canRecovery", false}}, true, false},
      {"an account linked to the social network", Json{{"canRecovery", true}, {"canRecoveryFB", true}}, true, false},
      {"an account without the link", Json{{"canRecovery", true}}, false, true},
      {"no record at all", nullptr, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IntroRun w;
    w.startIdle();
    w.openIntro(row.record);
    EXPECT_EQ(w.shown("btnSigninFB"), row.fb);
    EXPECT_EQ(w.shown("btnSinginDevice"), row.device);
    EXPECT_TRUE(w.shown("btnSigninGuest"));
    EXPECT_FALSE(w.shown("rectLoading"));
  }
}

// Starting as a guest over a cloud account asks twice; cancelling either question asks the server
// nothing, and two yeses make the account and go into the tutorial match.
TEST_F(IntroScene, AGuestOverACloudAccountAsksTwiceAndACancelSendsNothing) {
  startIdle();
  openIntro(Json{{"canRecovery", true}, {"canRecoveryFB", true}});
  const long before = sessionRequests();
  for (const char* cancelAt : {"dialog.confirm", "dialog.confirm2"}) {
    SCOPED_TRACE(cancelAt);
    tap("btnSigninGuest");
    const bool first = std::string(cancelAt) == "dialog.confirm";
    if (first) {
      ScenePtr s;
      ASSERT_TRUE(stepUntil([&] { return (s = storyboard().getScene("dialog.confirm")) != nullptr; }));
      EXPECT_EQ(dialog::confirmOptions(*s)->title, "發現曾有 Facebook 帳號連結");
      answer("dialog.confirm", "btnNo");
    } else {
      answer("dialog.confirm", "btnYes");
      answer("dialog.confirm2", "btnNo");
    }
    EXPECT_EQ(sessionRequests(), before) << "nothing asked";
    EXPECT_EQ(mainScene(), "src.intro");
  }
  tap("btnSigninGuest");
  answer("dialog.confirm", "btnYes");
  answer("dialog.confirm2", "btnYes");
  ASSERT_TRUE(reachMain("src.room"));
  EXPECT_EQ(SESSION().isLogin, 1);
  EXPECT_FALSE(SESSION().uid.empty());
  EXPECT_TRUE(GAME().isTutor);
}

// A restored account whose tutorial was played goes home, after a fade of a second.
TEST_F(IntroScene, ARestoredPlayerGoesHomeAfterASecondsFade) {
  startIdle();
  serverOnlyAccount(true);
  openIntro(Json{{"canRecovery", true}});
  tap("btnSinginDevice");
  ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.home"; }, 2400));
  const double shownAt = engine.nowMs();
  ASSERT_TRUE(reachMain("src.home"));
  EXPECT_GE(engine.nowMs() - shownAt, 900) << "the fade";
  EXPECT_EQ(USER().data().flag.value("firstPlay", 0), 1);
}

TEST_F(IntroScene, ACancelledSocialSignInSaysSoAndTheButtonsWorkAgain) {
  startIdle();
  openIntro(Json{{"canRecovery", false}});
  eng::socialSdk().scriptLogin({.outcome = eng::SocialLoginScript::Outcome::Cancelled});
  tap("btnSigninFB");
  ASSERT_TRUE(waitAlert());
  EXPECT_EQ(alert()->title, "登入失敗");
  EXPECT_FALSE(alert()->isBackExit);
  pressAlert(true);
  EXPECT_FALSE(shown("rectLoading"));
  EXPECT_EQ(SESSION().isLogin, 0);
  tap("btnSigninGuest");  // no cloud account: straight on
  ASSERT_TRUE(reachMain("src.room")) << mainScene() << "\n" << tail();
}

// A restore whose upload is refused puts the session and the record back; "直接開始" then makes a
// guest account with the default record, not the restored account's belongings.
TEST_F(IntroScene, AFailedMergePutsTheSessionAndTheRecordBack) {
  startIdle();
  serverOnlyAccount(false);
  const std::string restoredUid = USER().get("uid").get<std::string>();
  USER().data().setCoin(987654);
  runTask([] { ASSERT_FALSE(uploadUser(USER())->isError); });  // the cloud account's belongings
  USER().reset();
  const auto fields = {"uid", "coin", "gem", "fbid", "btoken", "name"};
  Json before = Json::object();
  for (const char* field : fields) before[field] = USER().get(field);
  const double defaultCoin = USER().data().coin();
  server.switches().setFault("session/set_userdata.php", {K::Code2, "device_is_not_login"});
  openIntro(Json{{"canRecovery", true}});
  tap("btnSinginDevice");
  ASSERT_TRUE(waitAlert());
  pressAlert(true);
  EXPECT_EQ(SESSION().isLogin, 0);
  EXPECT_TRUE(SESSION().uid.empty());
  for (const char* field : fields)
    EXPECT_EQ(USER().get(field), before[field]) << field << ": the record as it was";
  server.switches().clearFaults();
  tap("btnSigninGuest");
  answer("dialog.confirm", "btnYes");
  answer("dialog.confirm2", "btnYes");
  ASSERT_TRUE(reachMain("src.room"));
  EXPECT_NE(SESSION().uid, restoredUid);
  EXPECT_EQ(USER().data().coin(), defaultCoin) << "the guest's record is the default one";
}

// A reply whose record is not the JSON text of an object, or without uid and did, is refused with
// "伺服器回應格式錯誤" and changes nothing.
TEST(IntroSceneMerge, AnUnreadableAccountIsRefusedAndChangesNothing) {
  RoadRun w;
  w.startIdle();
  const Json before = USER().pack();
  for (const Json& data : {Json{{"uid", "5"}, {"did", "d"}, {"userdata", "{"}},
                           Json{{"uid", "5"}, {"did", "d"}, {"userdata", "[]"}},
                           Json{{"uid", "5"}, {"did", "d"}, {"userdata", "5"}},
                           Json{{"uid", ""}, {"did", "d"}}, Json{{"did", "d"}}, Json{{"uid", "5"}}}) {
    SCOPED_TRACE(data.dump());
    w.runTask([&] {
      const ResultRecord r = syncAllData(data);
      EXPECT_TRUE(r.isError);
      EXPECT_EQ(r.errorMsg, "伺服器回應格式錯誤");
    });
    EXPECT_EQ(SESSION().isLogin, 0);
    EXPECT_TRUE(SESSION().uid.empty());
    EXPECT_EQ(USER().pack().dump(), before.dump());
  }
}

}  // namespace
}  // namespace morvane::testing
