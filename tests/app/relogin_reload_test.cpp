/*
 * Puts the running game through its two ways back in: signing in again from the login scene, and
 * the reload that builds the main scene anew. Both fixtures add RoadRun to a gtest fixture and
 * share its clock, its touch driver and a server that can be told to fail. Each test calls
 * startIdle first and saves the state it is about to lose or keep after that. A successful sign-in
 * itself passes through the reload, so the first fixture also relies on what the second one tests.
 */
#include <gtest/gtest.h>

#include "engine/display/context.hpp"
#include "engine/display/text.hpp"
#include "engine/display/texture.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/worker.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/login.hpp"
#include "src/ui/loading.hpp"
#include "tests/app/startup_road.hpp"

namespace morvane::testing {
namespace {

using server::Fault;
using K = Fault::Kind;

std::string textAt(const eng::Driver& driver, const std::string& path) {
  auto text = std::dynamic_pointer_cast<eng::Text>(driver.find(path));
  return text ? text->text() : "<none>";
}

struct ReloginScene : ::testing::Test, RoadRun {
  void openRelogin() {
    lockScreen();  // as the matchmaking overlay leaves it
    storyboard().gotoScene("login");
    ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.login"; }));
  }
  void pressLogin() {
    ASSERT_TRUE(driver.tap("'src.login'.btnLogin"));
    advance(1200);  // the pause before the request
  }
};

TEST_F(ReloginScene, BecomesTouchableASecondAfterItShowsEvenWhenEnteredLocked) {
  startIdle();
  saveSignedIn(true);
  openRelogin();
  advance(900);
  EXPECT_TRUE(isScreenLocked());
  // 900 ms is still locked and 900 + 200 = 1100 ms is not, which places the unlocking around the
  // one-second mark.
  advance(200);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(textAt(driver, "'src.login'.title"), "帳號已被其他裝置登入");
  EXPECT_EQ(textAt(driver, "'src.login'.loading.msg"), "請重新登入");
  pressLogin();
  ASSERT_TRUE(reachMain("src.home")) << "through the reload";
}

// Any refusal shows the one text of a busy account; a failed request shows its own texts.
TEST_F(ReloginScene, ARefusalAlwaysShowsTheBusyAccountsText) {
  startIdle();
  saveSignedIn(true);
  openRelogin();
  // Waits past the second for which the scene stays locked, so that the first press can reach the
  // button.
  advance(1100);
  struct Row {
    Fault fault;
    const char* title;
    const char* msg;
  };
  // Two different refusals must give the same texts, while status 500 has a title of its own. An
  // empty msg means that the message is not compared.
  for (const Row& row : {Row{{K::Code2, "device_not_found"}, "非常抱歉", "帳號目前進行比賽中，請稍候再登入"},
                         Row{{K::Code2, "user_is_locked"}, "非常抱歉", "帳號目前進行比賽中，請稍候再登入"},
                         Row{{K::Status500}, "請稍候再試", ""}}) {
    server.switches().setFault("session/login.php", row.fault);
    pressLogin();
    advance(700);
    EXPECT_EQ(mainScene(), "src.login");
    EXPECT_EQ(textAt(driver, "'src.login'.title"), row.title);
    if (*row.msg) {
      EXPECT_EQ(textAt(driver, "'src.login'.loading.msg"), row.msg);
    }
    // The next row presses the same button, so it has to come back after every failure.
    EXPECT_TRUE(driver.get("'src.login'.btnLogin")->isVisible()) << "the button again";
  }
}

struct ReloadScene : ::testing::Test, RoadRun {
  // Every cache file of the reload, written into the current snapshot folder.
  void writeCacheFiles() {
    for (const std::string& name : reloadCacheFiles()) ASSERT_TRUE(fileLayer().save("x", name, "doc"));
  }
  // exists() counts as 0 or 1, so the sum is the number of files still present.
  int cacheFilesLeft() const {
    int n = 0;
    for (const std::string& name : reloadCacheFiles()) n += fileLayer().exists(name, "doc");
    return n;
  }
  void reload(ReloadOptions options, Json data = nullptr) {
    // Taken before the options are moved into the call below, after which the name can no longer
    // be read from them.
    const std::string startup = "src." + options.startup;
    storyboard().gotoScene("reload", {}, {.data = std::move(data), .options = std::move(options)});
    ASSERT_TRUE(reachMain(startup));
  }
};

TEST_F(ReloadScene, CacheFilesAndBadgesByWhatItKeeps) {
  startIdle();
  // Both records are written first; otherwise finding them after the reload would say nothing
  // about whether it spares them.
  SESSION().save();
  ASSERT_TRUE(USER().save());
  struct Row {
    const char* name;
    Json keep;
    bool filesKept, badgesKept;
  };
  // Files and badges are judged separately: keeping only "_BADGE" saves the badges while every
  // cache file still goes.
  for (const Row& row : {Row{"nothing kept", Json::object(), false, false},
                         Row{"all kept", Json{{"all", true}}, true, true},
                         Row{"badges kept", Json{{"_BADGE", true}}, false, true}}) {
    SCOPED_TRACE(row.name);
    writeCacheFiles();
    BADGE().add("item", 3);
    ASSERT_TRUE(BADGE().save());
    reload({.startup = "roadIdle"}, Json{{"keep", row.keep}});
    EXPECT_EQ(cacheFilesLeft(), row.filesKept ? static_cast<int>(reloadCacheFiles().size()) : 0);
    EXPECT_EQ(BADGE().has("item", 3), row.badgesKept);
    EXPECT_TRUE(fileLayer().exists("_SESSION.es", "doc")) << "never deleted";
    EXPECT_TRUE(fileLayer().exists("_USER.es", "doc"));
  }
}

// The main scene is built anew, the saved jobs and the snapshot folder stay, `onReset` runs once,
// and the screen swallows touches until the next scene is in.
TEST_F(ReloadScene, RebuildsTheMainSceneAndKeepsJobsAndSnapshotFolder) {
  startIdle();
  worker().addJob({.id = "bank", .limit = 100, .unit = 60});
  worker().save();
  ASSERT_TRUE(USER().save());
  singleton<FILE>("_FILE").setSnapshotDir("other");
  ASSERT_TRUE(USER().save());  // the record in the snapshot folder too
  ScenePtr before = storyboard().getScene("roadIdle");
  int resets = 0;
  storyboard().gotoScene("reload", {}, {.options = ReloadOptions{.startup = "roadIdle", .onReset = [&] { ++resets; }}});
  // Until the next scene is in, a touch meets the reload's cover or the screen lock.
  int swallowed = 0, taps = 0;
  // Gives up after 200 taps of 50 ms, 10 seconds in all, so that a reload that never finishes
  // fails the test instead of hanging it.
  while (!(mainScene() == "src.roadIdle" && !isScreenLocked()) && taps < 200) {
    swallowed += driver.tap(0, 0);
    ++taps;
    advance(50);
  }
  ASSERT_TRUE(reachMain("src.roadIdle"));
  // Guards the next comparison: had the loop ended at once, 0 swallowed of 0 taps would pass
  // without testing anything.
  EXPECT_GT(taps, 10);
  EXPECT_EQ(swallowed, taps);
  EXPECT_EQ(resets, 1);
  EXPECT_NE(storyboard().getScene("roadIdle"), before) << "a new scene";
  EXPECT_TRUE(worker().getJob("bank")) << "the job came back from the saved record";
  EXPECT_TRUE(worker().awake());
  EXPECT_EQ(singleton<FILE>("_FILE").getSnapshotDir(), std::optional<std::string>("other"));
}

TEST_F(ReloadScene, CyclesKeepObjectsListenersAndTexturesFlat) {
  startIdle();
  const auto cycle = [&] { reload({.startup = "roadIdle"}); };
  // The first cycle may create things that are made once and then stay, so the baseline is taken
  // after it. Over the 20 cycles that follow, one object left behind each time would show as 20
  // too many.
  cycle();
  advance(1000);
  const auto objects = eng::liveDisplayObjectCount();
  const auto listeners = engine.frameListenerCount();
  const auto bytes = eng::textureMemoryBytes();
  for (int i = 0; i < 20; ++i) cycle();
  advance(1000);
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  EXPECT_EQ(engine.frameListenerCount(), listeners);
  EXPECT_EQ(eng::textureMemoryBytes(), bytes);
}

}  // namespace
}  // namespace morvane::testing
