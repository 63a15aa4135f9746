/*
 * Sends a started game to the loading scene and checks where it ends: on another scene, behind an
 * alert, or staying put. Each case builds its own RoadRun, calls startIdle, and sets up the saved
 * session and the server's faults before gotoScene, so the scene finds them in place. The outcome
 * is then read from the main scene, the alert, the progress bar and the number of session
 * requests.
 */
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "tests/app/startup_road.hpp"

namespace morvane::testing {
namespace {

using server::Fault;
using K = Fault::Kind;

// The bar's drawn width as a percentage of its full width. It gives -1 when there is no such bar,
// so a wait for 100 keeps stepping and a check near 20 fails.
double barValue(const eng::Driver& driver) {
  auto bar = std::dynamic_pointer_cast<Progress>(driver.find("'src.loading'.progress"));
  return bar ? bar->barWidth() / bar->widthMax * 100 : -1;
}

// Each row: how the device was left, what the server does, and where the loading scene goes.
TEST(LoadingScene, TheNextSceneBySavedSessionAndServerAnswer) {
  // How the device was left. Every state but None starts from saveSignedIn; SignedOut, OtherEnv
  // and ServerOnly then overwrite the saved session.
  enum class Saved { None, ServerOnly, SignedOut, SignedIn, SignedInPlayed, OtherEnv };
  struct Row {
    const char* name;
    Saved saved;
    const char* faultAt;  // endpoint, or ""
    Fault fault;
    const char* goesTo;   // main scene at the end; "" when an alert ends it
  };
  // A Code2 refusal is an answer the start acts on, so those rows go on to a scene; the Status500
  // of the next test raises an alert instead.
  const Row rows[] = {
      {"another environment's session", Saved::OtherEnv, "", {}, ""},
      {"signed out", Saved::SignedOut, "", {}, "src.login"},
      {"signed in, tutorial not played", Saved::SignedIn, "", {}, "src.room"},
      {"signed in, tutorial played", Saved::SignedInPlayed, "", {}, "src.home"},
      {"login refused", Saved::SignedInPlayed, "session/login.php", {K::Code2, "user_is_locked"}, "src.login"},
      {"no session, recovery refused", Saved::None, "session/check_recovery.php", {K::Code2, "device_not_found"}, "src.intro"},
      {"no session, the server holds the device's account", Saved::ServerOnly, "", {}, "src.intro"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RoadRun w;
    w.startIdle();
    // This must come first, because the lines below replace parts of what it saves. For SignedOut
    // it saves a session with the tutorial not played, then saveSession writes the login state 0
    // over it.
    if (row.saved != Saved::None) w.saveSignedIn(row.saved == Saved::SignedInPlayed);
    if (row.saved == Saved::SignedOut) w.saveSession(APP().env, 0);
    if (row.saved == Saved::OtherEnv) w.saveSession("dev", 1);
    if (row.saved == Saved::ServerOnly) {
      // An empty object takes the place of the session file, so the device has no session while
      // the server still has the account.
      ASSERT_TRUE(fileLayer().saveData("_SESSION.es", Json::object(), "doc", true, true));
    }
    if (*row.faultAt) w.server.switches().setFault(row.faultAt, row.fault);
    // Counted after the set-up, so requests made while preparing the account are not taken for the
    // scene's own.
    const long requestsBefore = w.sessionRequests();
    storyboard().gotoScene("loading");
    if (!*row.goesTo) {
      ASSERT_TRUE(w.waitAlert());
      EXPECT_EQ(w.alert()->title, "請完整解除再重新安裝APP");
      EXPECT_EQ(w.alert()->desc, "開發版不可與正式版紀錄混用") << "the local environment's text";
      EXPECT_EQ(w.sessionRequests(), requestsBefore) << "the server is not asked";
      w.pressAlert();
      EXPECT_TRUE(w.engine.exitRequested());
      // The exit is only requested, and frames can still be stepped; these 3000 ms would show a
      // start that carried on behind the alert.
      w.advance(3000);
      EXPECT_EQ(w.mainScene(), "src.loading") << "the start goes no further";
      continue;
    }
    // A failed ASSERT leaves the whole test, so the rows after it do not run; a failed EXPECT lets
    // them go on.
    ASSERT_TRUE(w.reachMain(row.goesTo)) << w.mainScene() << "\n" << w.tail();
    const Json params = w.entered.empty() ? Json(nullptr) : w.entered.back().second;
    if (std::string(row.goesTo) == "src.room") {
      EXPECT_EQ(AUDIO().activeMusicName, "play_2");
      EXPECT_TRUE(params.is_null()) << "the tutorial match takes no parameters";
      EXPECT_TRUE(GAME().isTutor);
      EXPECT_FALSE(GAME().isError) << "its questions were fetched";
    }
    if (std::string(row.goesTo) == "src.home") {
      EXPECT_EQ(params.value("nextScene", ""), "home");
    }
    // Two rows end at src.login, and the fault's kind picks out the refused one; the signed-out
    // row has no refusal to show.
    if (row.fault.kind == K::Code2 && std::string(row.goesTo) == "src.login") {
      // The re-login scene shows the refusal's own title.
      auto title = std::dynamic_pointer_cast<eng::Text>(w.driver.find("'src.login'.title"));
      ASSERT_TRUE(title);
      EXPECT_EQ(title->text(), "請稍候再登入");
    }
    if (std::string(row.goesTo) == "src.intro") {
      // A refused check carries no recovery flags: the social sign-in; the device's own account: its restore.
      const bool restore = row.saved == Saved::ServerOnly;
      EXPECT_EQ(w.driver.get("'src.intro'.btnSigninFB")->isVisible(), !restore);
      EXPECT_EQ(w.driver.get("'src.intro'.btnSinginDevice")->isVisible(), restore);
    }
  }
}

// A failed request shows an alert; each press of its button retries the failed step, as often as
// it fails, and the start then goes on from there.
TEST(LoadingScene, AFailedStepIsRetriedAfterEachAlertAndTheStartGoesOn) {
  struct Row {
    const char* name;
    const char* endpoint;
    bool signedIn;
    const char* goesTo;
  };
  for (const Row& row : {Row{"login", "session/login.php", true, "src.home"},
                         Row{"recovery", "session/check_recovery.php", false, "src.intro"}}) {
    SCOPED_TRACE(row.name);
    RoadRun w;
    w.startIdle();
    if (row.signedIn) w.saveSignedIn(true);
    w.server.switches().setFault(row.endpoint, {K::Status500});
    storyboard().gotoScene("loading");
    // The fault stays on for the first press, so that retry fails and brings the second alert. It
    // is cleared just before the second press, so the third request succeeds.
    for (int failure = 0; failure < 2; ++failure) {
      ASSERT_TRUE(w.waitAlert());
      EXPECT_EQ(w.alert()->title, "請稍候再試") << "the failed request's own title";
      EXPECT_FALSE(w.alert()->isAutoCancel);
      EXPECT_TRUE(w.alert()->isBackExit);
      if (failure == 1) w.server.switches().clearFaults();
      w.pressAlert();
      // The pressed alert has to be gone first, or the next waitAlert could be met by it instead
      // of by a new failure.
      ASSERT_TRUE(w.stepUntil([&] { return w.alert() == nullptr; }));
    }
    ASSERT_TRUE(w.reachMain(row.goesTo)) << w.mainScene() << "\n" << w.tail();
    // The alerts had isBackExit set, yet pressing their button must retry and not leave the app.
    EXPECT_FALSE(w.engine.exitRequested());
  }
}

// A newer version on the server stops the start at 20 with the update alert, which the store
// button never closes.
TEST(LoadingScene, ANewerVersionStopsTheStartWithAnAlertThatStays) {
  RoadRun w(server::ServerOptions{.appVersion = "0.999"});
  eng::device().setSimulator(false);
  w.startIdle();
  storyboard().gotoScene("loading");
  ASSERT_TRUE(w.waitAlert());
  EXPECT_EQ(w.alert()->title, "好消息，程式更新了!");
  EXPECT_EQ(w.alert()->desc, "立刻安裝最新版本");
  for (int press = 0; press < 2; ++press) {
    w.pressAlert();
    w.advance(500);
    EXPECT_TRUE(w.alert()) << "the alert stays up";
  }
  // One store page for each of the two presses, so the button still works after its first use.
  EXPECT_EQ(eng::native().storePages().size(), 2u);
  // The tolerance accepts 18 to 22.
  EXPECT_NEAR(barValue(w.driver), 20, 2);
  w.advance(5000);
  EXPECT_EQ(w.mainScene(), "src.loading");
  EXPECT_EQ(w.sessionRequests(), 0) << "no session step ran";
}

// With `isTest` the bar reaches 100 and the scene stays; the start-up's duties are all done.
TEST(LoadingScene, AsATestTheBarReachesTheEndAndTheSceneStays) {
  RoadRun w;
  w.startIdle();
  storyboard().gotoScene("loading", {}, {.data = Json{{"isTest", true}}});
  ASSERT_TRUE(w.stepUntil([&] { return barValue(w.driver) >= 100; }, 2400)) << w.log.size() << " " << barValue(w.driver) << " " << w.mainScene() << w.tail();
  // A full bar alone does not prove that the scene stays, so 2000 ms more are stepped to let a
  // scene change show itself.
  w.advance(2000);
  EXPECT_EQ(w.mainScene(), "src.loading");
  EXPECT_TRUE(eng::analytics().isInit());
  EXPECT_TRUE(eng::analytics().keysAre(APP().statwell["android"].value("game_key", ""),
                                       APP().statwell["android"].value("secret_key", "")));
  auto bar = findStatusBar();
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isVisible()) << "hidden over the loading scene";
  auto env = std::dynamic_pointer_cast<eng::Text>(w.driver.find("'src.loading'.env"));
  ASSERT_TRUE(env);
  EXPECT_EQ(env->text(), "TEST:LOCAL");
}

}  // namespace
}  // namespace morvane::testing
