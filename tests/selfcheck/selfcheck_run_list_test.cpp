// The whole run list driven through the runner's "RUN", directly and from the release checklist;
// the session and record modules, which are not in the list, run through the runner on their own.
#include <chrono>

#include "lib/_APP.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "tests/selfcheck/selfcheck_fixture.hpp"
#include "src/dialog/itemList.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "tests/selfcheck/selfcheck_standins.hpp"

namespace morvane::testing {
namespace {

constexpr const char* kAllPass = "[ALL PASS ( function:78, assert:";

struct SelfCheckAll : SelfCheckRun {
  // The settings, redeem and item-bag rows open the game's own dialogs.
  static void registerDialogRows() {
    dialog::registerSettingsScreens();
    dialog::registerItemDialogs();
  }

  // A first run makes what the process keeps once made (the stage campaign's runtime that the boss
  // screen loads, the HTTP client's buffers of the first record upload), as a developer's session
  // has by the time the checklist opens; the run that "RUN" starts is the one measured, so a check
  // that leaks on every run still fails.
  // The warm-up reads no memory, so that it runs through every check.
  void warmUp() {
    runner->memoryProbe = [] { return unittest::MemoryUsage{"1", "0.000"}; };
    runner->testAll();
    ASSERT_TRUE(stepFrames([&] { return !runner->running() && !isScreenLocked(); }, 60 * 60 * 20)) << tail();
    runner->memoryProbe = nullptr;
    for (const std::string& e : testErrors()) std::printf("[ warm-up ] %s\n", e.c_str());
    clearLog();
  }

  // Taps "RUN" and steps the virtual clock until the run has ended; prints the wall time.
  void runAllFromButton() {
    ASSERT_TRUE(driver.tap("'src.test.unittest.all'.btnTest")) << tail();
    const auto began = std::chrono::steady_clock::now();
    const bool ended = stepFrames([&] { return !runner->running() && !isScreenLocked(); }, 60 * 60 * 20);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("[ wall time ] run list: %.2f s\n", seconds);
    ASSERT_TRUE(ended) << "the run did not end\n" << tail();
    for (const std::string& e : testErrors()) ADD_FAILURE() << e;
    EXPECT_NE(report().find(kAllPass), std::string::npos) << report().substr(0, 3000);
    EXPECT_EQ(result(), "[ALL PASS]");
  }
};

TEST_F(SelfCheckAll, RunListPasses) {
  openRunner();
  registerDialogRows();
  useRealHomeScenes();
  warmUp();
  runAllFromButton();
}

using Flow = SelfCheckAll;

// A test build's settings screen: five taps on "對話" open the release checklist, whose "單元測試"
// opens the runner.
TEST_F(Flow, ReleaseCheckToSelfChecks) {
  startIdle();
  registerDialogRows();
  useRealHomeScenes();
  warmHttp();
  APP().test = true;
  storyboard().showOverlay("dialog.system.system");
  ASSERT_TRUE(stepUntil([] {
    ScenePtr s = storyboard().getScene("dialog.system.system");
    return s && s->lifecycle == SceneDef::shown && !isScreenLocked();
  })) << tail();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(driver.tap("'src.dialog.system.system'.content.groupSwitch.lbl_chat")) << tail();
    stepFrames([] { return false; }, 6);
  }
  ASSERT_TRUE(stepUntil([] {
    ScenePtr s = storyboard().getScene("dialog.releaseCheck");
    return s && s->lifecycle == SceneDef::shown && !isScreenLocked();
  })) << tail();
  ASSERT_TRUE(driver.tap("'src.dialog.releaseCheck'.btnTest")) << tail();
  ASSERT_TRUE(stepUntil([&] {
    runner = unittest::findRunner();
    return runner && runner->lifecycle == SceneDef::shown && !storyboard().getScene("dialog.releaseCheck") &&
           !isScreenLocked();
  })) << tail();
  warmUp();
  runAllFromButton();
}

using SelfCheck = SelfCheckRun;

// The test person's business token is a setting; the module's changes to the version and the
// session's identity are undone when it ends.
TEST_F(SelfCheck, testSession) {
  openRunner();
  APP().record["testPersonToken"] = "bt-100001";
  SESSION().uid = "3";  // signed in as the fixture account 3
  SESSION().did = "3";
  SESSION().env = APP().env;
  const std::string version = APP().version;
  runModuleThroughRunner(*this, "src.test.unittest.testSession", 11);
  EXPECT_EQ(APP().version, version);
  EXPECT_EQ(SESSION().uid, "3");
  EXPECT_EQ(SESSION().did, "3");
}

TEST_F(SelfCheck, testSessionRefusesAnotherHost) {
  openRunner();
  APP().url.api = "http://example.com/morvane-server/v1.0/";
  ASSERT_TRUE(run({"src.test.unittest.testSession"}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  EXPECT_EQ(testErrors(), (std::vector<std::string>{"TEST ERROR:只可於單機(127.0.0.1)測試"}));
}

TEST_F(SelfCheck, testUser) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testUser", 11);
}

// A check that ends early leaves the speed factor at 2; the module's cleanup, which the runner runs
// however the module ends, puts it back.
TEST_F(SelfCheck, testAvatarCleanupPutsTheSpeedBack) {
  openRunner();
  auto module = unittest::loadSelfTestModule("src.test.unittest.testAvatar");
  ASSERT_TRUE(module && module->cleanup);
  APP().speed = 2;
  module->cleanup(*module);
  EXPECT_EQ(APP().speed, 1);
}

}  // namespace
}  // namespace morvane::testing
