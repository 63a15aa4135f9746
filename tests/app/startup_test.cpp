/*
 * Runs the entry script in-process against a local server and checks the state it leaves: scenes,
 * log lines, loaded libraries, session, player record and status bar. A test first sets up the
 * device, launch url or probe scene, then calls `start`, then steps frames until the condition it
 * waits for holds. What it reads back comes mostly through process-wide accessors such as
 * `storyboard()`, `USER()` and `eng::stage()`, so these calls must follow the start they examine.
 * Tests that compare several start-ups build a separate `StartUpRun` for each case and leave the
 * fixture's own run unstarted.
 */
#include <gtest/gtest.h>

#include "engine/display/image.hpp"
#include "engine/display/text.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/game_services.hpp"
#include "engine/services/libraries.hpp"
#include "engine/services/native.hpp"
#include "engine/services/store.hpp"
#include "lib/_APP.hpp"
#include "lib/helpers.hpp"
#include "lib/launchImage.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "server/database.hpp"
#include "src/_GS.hpp"
#include "src/_IAP.hpp"
#include "src/_INIT.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/ads/_ADS.hpp"
#include "src/_USER.hpp"
#include "src/data/rule.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "lib/fileSystem.hpp"
#include "engine/io/files.hpp"
#include "tests/app/startup_fixture.hpp"

namespace morvane::testing {
namespace {

using StartUp = StartUpWorld;

// Whether a text object under `group` shows `text`.
bool showsText(const eng::Group& group, const std::string& text) {
  // Children are numbered from 1, so the loop includes `childCount()` itself. The search goes
  // depth first and compares whole strings: "LV:3" does not match a text that shows "LV:30".
  for (int i = 1; i <= static_cast<int>(group.childCount()); ++i) {
    const eng::DisplayPtr child = group.child(i);
    if (auto* t = dynamic_cast<const eng::Text*>(child.get()); t && t->text() == text) return true;
    if (auto* g = dynamic_cast<const eng::Group*>(child.get()); g && showsText(*g, text)) return true;
  }
  return false;
}

// Follows the parent links upwards and compares addresses with the stage. A null object, or one
// whose chain ends before the stage, gives false; an object that was removed but is still held by
// a pointer is therefore reported as off the stage.
bool onStage(const eng::DisplayPtr& object) {
  for (const eng::DisplayObject* o = object.get(); o; o = o->parent())
    if (o == &eng::stage()) return true;
  return false;
}

// A first scene of the tests' own: it only records that it was shown.
void registerProbeScene() {
  registerSceneModule("src.startUpProbe", [] {
    ScenePtr scene = storyboard().newScene();
    // The short id is given only on entry, so a test that waits for "startUpProbe" waits until the
    // scene was entered and not merely created.
    scene->on("onEnter", [](Scene& me) { me.setId("startUpProbe"); });
    return scene;
  });
}

// A value the start-up must keep in `_STATUSBAR`: it counts the updates it gets.
struct KeptBar : eng::Group, HasStatusBarUpdate {
  int updates = 0;
  // The two kinds of update carry different weights so that one number tells them apart: 1 means
  // exactly one immediate update, 100 one rolled update, 101 one of each.
  void update(bool now) override { updates += now ? 1 : 100; }
};

TEST_F(StartUp, LoadingShowsTheLaunchImageFirstAndLeavesTheDutiesToTheLoadingScene) {
  for (double speed : {1.0, 2.0}) {
    SCOPED_TRACE("speed " + std::to_string(speed));
    // A separate run for each speed. Its constructor redirects the log output to its own `log`, so
    // the lines below must be read from this run and not from the fixture.
    StartUpRun w;
    w.start([speed](AppConfig& app) { app.speed = speed; });
    // This pointer keeps the image alive after the start-up has let go of it, which is what allows
    // the later check that it has left the stage.
    auto shared = launchImage::shared();
    ASSERT_TRUE(shared);
    EXPECT_EQ(eng::stage().child(1).get(), shared.get()) << "made before the helper layer's groups";
    EXPECT_FALSE(w.initRan());
    // 283 ms stays short of the 300 ms wait, and the 34 ms that follow bring the total to 317.
    // Running the same numbers at speed 2 shows that the wait is not scaled.
    w.engine.advance(283);
    EXPECT_FALSE(w.initRan()) << "not before 300 ms, whatever the speed";
    w.engine.advance(34);
    EXPECT_TRUE(w.initRan());

    // The status bar serves as the sign that the duties are done; the session, record and preload
    // checks below rely on this wait.
    ASSERT_TRUE(w.stepUntil([&] { return findStatusBar() != nullptr; }));
    EXPECT_EQ(w.count("[loading] preload resource..."), 1);
    EXPECT_LT(w.lineOf("[storyboard] create...src.loading"), w.lineOf("[loading] preload resource..."))
        << "the preload came from the loading scene, not from the start-up task";
    EXPECT_TRUE(findSession());
    EXPECT_TRUE(USER().hasRecord());
    EXPECT_FALSE(launchImage::shared());
    EXPECT_FALSE(onStage(shared));
    ScenePtr loading = storyboard().getScene("loading");
    ASSERT_TRUE(loading);
    ASSERT_GE(loading->childCount(), 1u);
    EXPECT_EQ(loading->child(1)->kind(), eng::DisplayKind::Image) << "its own launch image, at the bottom";
  }
}

TEST_F(StartUp, AnotherFirstSceneStartsAtOnceAndTheTaskDoesTheDuties) {
  registerProbeScene();
  start([](AppConfig& app) { app.startup = "startUpProbe"; });
  EXPECT_FALSE(launchImage::shared());
  EXPECT_TRUE(initRan()) << "at once";
  ASSERT_TRUE(stepUntil([&] { return driver.exists("startUpProbe"); }));
  // The reverse of the order in the "loading" case: here the preload is logged before the first
  // scene is created, because the task does the duties itself.
  EXPECT_LT(lineOf("[loading] preload resource..."), lineOf("[storyboard] create...src.startUpProbe"));
  EXPECT_TRUE(findSession());
  auto bar = findStatusBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->parent(), storyboard().getLayer("hud"));
  EXPECT_EQ(bar->groupLv->text->text(), "LV:" + numberToText(USER().data().lv()));
  EXPECT_EQ(bar->groupCoin->text->text(), formatMoney(USER().data().coin())) << "updated at once";
  EXPECT_FALSE(bar->isVisible()) << "the scenes show it";
}

TEST_F(StartUp, AStatusBarThatAlreadyHoldsAValueIsKeptAndUpdated) {
  registerProbeScene();
  auto kept = std::make_shared<KeptBar>();
  start([&](AppConfig& app) {
    app.startup = "startUpProbe";
    // Stored as a `DisplayPtr` on purpose: the `any_cast` below needs exactly the stored type and
    // would throw for a `shared_ptr<KeptBar>`. Setting it in the configure callback puts it in
    // place before the start-up gets to its status bar.
    globals().global("_STATUSBAR", eng::DisplayPtr(kept));
  });
  ASSERT_TRUE(stepUntil([&] { return driver.exists("startUpProbe"); }));
  EXPECT_EQ(std::any_cast<eng::DisplayPtr>(*globals().peek("_STATUSBAR")).get(), kept.get());
  EXPECT_EQ(kept->updates, 1) << "one update, at once";
  // The global is filled, but with an object that is not a `StatusBar`, so the typed lookup finds
  // nothing.
  EXPECT_FALSE(findStatusBar());
}

TEST_F(StartUp, TheSimulatorLoadsNoPlatformServiceButGameServicesAndAds) {
  start();
  // No frame is stepped after `start()`, so these checks also require that the libraries are dealt
  // with before the call returns.
  EXPECT_TRUE(eng::platformLibraries().loaded().empty());
  EXPECT_EQ(findIAP(), nullptr);
  EXPECT_EQ(eng::store().count("init"), 0);
  ASSERT_TRUE(findGS());
  EXPECT_TRUE(GS().isInit);
  ASSERT_TRUE(findADS());
  EXPECT_FALSE(ADS().list.empty()) << "initialised: the networks of this OS are loaded";
}

TEST_F(StartUp, DevicesLoadTheirStoreGameNetworkSocialAndAnalyticsAndInitialisePurchases) {
  struct Case {
    const char* os;
    const char* platform;
    std::vector<std::string> libraries;
  };
  for (const Case& c : {Case{"android", "Android", {"android.store", "android.gameServices", "social", "analytics"}},
                        Case{"ios", "iPhone OS", {"ios.store", "ios.gameNetwork", "social", "analytics"}}}) {
    SCOPED_TRACE(c.os);
    StartUpRun w;
    // The device must be described before `start()`, which picks the libraries from these
    // settings; a change afterwards would come too late for the checks.
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs(c.os);
    eng::device().setPlatformName(c.platform);
    w.start();
    // Compares whole vectors, so the order of loading counts as well as the set: store first, then
    // the game library, social and analytics.
    EXPECT_EQ(eng::platformLibraries().loaded(), c.libraries);
    ASSERT_TRUE(findIAP());
    EXPECT_EQ(eng::store().count("init"), 1);
    EXPECT_FALSE(eng::analytics().isInit()) << "loaded, not initialised";
    EXPECT_EQ(eng::gameServices().count("init"), 1);
  }
}

TEST_F(StartUp, DeveloperKeysAsATable) {
  registerProbeScene();
  start([](AppConfig& app) { app.startup = "startUpProbe"; });
  ASSERT_TRUE(stepUntil([&] { return driver.exists("startUpProbe"); }));
  ASSERT_TRUE(stepUntil([] { return !isScreenLocked(); }));
  // The answer has three states: true when an action ran and the key is consumed, nullopt when
  // there is nothing to do (an unbound key or a release), and false when the developer keys are
  // off.
  const auto key = [](const char* name, const char* phase) { return developerKey({name, phase}); };
  for (const auto& [name, action] : std::vector<std::pair<std::string, std::string>>{
           {"h", "show_help"}, {"p", "show_particle_info"}, {"v", "show_r"}, {"i", "show_info"},
           {"s", "show_stat"}, {"g", "show_game"}, {"k", "show_screen_locker"}, {"w", "save_snapshot"},
           {"l", "load_snapshot"}, {"r", "reset_user"}, {"u", "upload_user"}, {"o", "show_cowork"},
           {"a", "simulator"}, {"t", "release_check"}, {"x", "export_rule"}})
    EXPECT_EQ(developerAction(name), action) << name;
  EXPECT_EQ(developerAction("z"), std::nullopt);

  log.clear();
  EXPECT_EQ(key("t", "down"), true) << "the release checklist opens";
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("dialog.releaseCheck") != nullptr; }));
  storyboard().hideOverlay("dialog.releaseCheck");
  // Hiding an overlay takes some frames, so its removal is waited for; otherwise the closing
  // dialog could still be there during the key checks that follow.
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("dialog.releaseCheck") == nullptr; }, 120));
  // Emptied right before the release of "h", so that an empty log afterwards proves the "up" phase
  // printed nothing.
  log.clear();
  EXPECT_EQ(key("h", "up"), std::nullopt);
  EXPECT_TRUE(log.empty()) << "nothing ran";
  EXPECT_EQ(key("k", "down"), true) << "a handled action consumes the key";
  EXPECT_EQ(key("z", "down"), std::nullopt);

  EXPECT_EQ(key("1", "down"), true);
  EXPECT_EQ(USER().get("uid"), APP().uid_1);
  EXPECT_EQ(USER().get("fbid"), APP().fbid_1);
  EXPECT_EQ(USER().get("name"), APP().name_1);
  EXPECT_EQ(SESSION().uid, APP().uid_1);
  // The device id takes the same value as the user id, so record and session both point at the
  // chosen test account.
  EXPECT_EQ(SESSION().did, APP().uid_1);
  EXPECT_TRUE(logged("set user as uid:" + APP().uid_1));
  EXPECT_TRUE(showsText(eng::stage(), "uid=" + APP().uid_1)) << "the temporary label";
  EXPECT_TRUE(driver.key("4", "down")) << "through the scene manager's key listener";
  EXPECT_EQ(SESSION().uid, APP().uid_4);

  eng::device().setSimulator(false);
  // The simulator flag is held twice, by the device and in `uiCore().screen`. Both are changed
  // because the run has already started.
  uiCore().screen.IS_SIMULATOR = false;
  // Even the unbound "z" now gives false, where it gave nullopt on the simulator: the device check
  // comes before the key is looked up. The unchanged uid below shows that "1" had no effect
  // either.
  for (const char* k : {"h", "k", "1", "z"}) EXPECT_EQ(key(k, "down"), false) << k;
  EXPECT_EQ(SESSION().uid, APP().uid_4);
}

TEST_F(StartUp, DesktopHostsTakeTheFallbackFontOnlyWhereTheSystemsFontsLackIt) {
  struct Case {
    const char* platform;
    const char* os;
    bool fallback;
  };
  // The choice depends on host and simulated system together: a Mac needs the fallback for android
  // but not for ios, while Windows needs it for both.
  for (const Case& c : {Case{"Win", "android", true}, Case{"Win", "ios", true}, Case{"Mac OS X", "android", true},
                        Case{"Mac OS X", "ios", false}, Case{"Linux", "android", false}}) {
    SCOPED_TRACE(std::string(c.platform) + " " + c.os);
    StartUpRun w;
    eng::device().setPlatformName(c.platform);
    eng::device().setSimulatedOs(c.os);
    w.start();
    ASSERT_TRUE(w.stepUntil([&] { return w.initRan(); }));
    // Compares two booleans, so a case with `fallback` false fails if the fallback font is taken
    // there.
    EXPECT_EQ(getFont() == "Droid Sans Fallback", c.fallback);
    EXPECT_EQ(getFont("bold") == "Droid Sans Fallback", c.fallback);
  }
}

TEST_F(StartUp, SceneIdsRedirectTheHomeSceneWhileTheSecondHomeIsOn) {
  registerProbeScene();
  start([](AppConfig& app) { app.startup = "startUpProbe"; });
  // The session has to exist first, since its `sys` table is written next.
  ASSERT_TRUE(stepUntil([&] { return findSession() != nullptr; }));
  SESSION().sys["home_v2"] = true;
  EXPECT_EQ(storyboard().onGetSceneId("src.home"), (SceneId{"src.home", "src.home_v2"}));
  // No restart lies between the two settings: the hook reads the flag at each call. The first part
  // of the id stays as requested and only the second part is redirected.
  SESSION().sys["home_v2"] = false;
  EXPECT_EQ(storyboard().onGetSceneId("src.home"), (SceneId{"src.home", "src.home"}));
  EXPECT_EQ(storyboard().onGetSceneId("src.stageList"), (SceneId{"src.stageList", "src.stageList"}));
}

TEST_F(StartUp, DeepLinksAtLaunchAndLaterOnlyWhenValid) {
  // Must be set before `start()`, as a url present at launch is picked up during the start.
  driver.setLaunchUrl("morvane01live://?iid=100001");
  start();
  EXPECT_EQ(APP().deeplinkUrl, "morvane01live://?iid=100001");
  driver.deepLink("morvane01live://?iid=200002");
  EXPECT_EQ(APP().deeplinkUrl, "morvane01live://?iid=200002") << "a later one replaces it";
  driver.deepLink("");
  eng::input().system({"applicationOpen", ""});
  EXPECT_EQ(APP().deeplinkUrl, "morvane01live://?iid=200002") << "without data: ignored";
  // The prefix alone is 21 bytes, so this url exceeds the limit by exactly 21 bytes.
  driver.deepLink("morvane01live://?iid=" + std::string(kMaxDeepLinkBytes, '1'));
  driver.deepLink("morvane01live://?iid=\xff\xfe");
  driver.deepLink("morvane01live://?iid=\xed\xa0\x80");  // a surrogate
  driver.deepLink("morvane01live://?iid=\xe6\x9c");      // cut short
  // Overlong forms of "/" and of "€", and a value beyond the last code point.
  for (const char* bad : {"\xc0\xaf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf", "\xf0\x82\x82\xac", "\xf4\x90\x80\x80"})
    driver.deepLink(std::string("morvane01live://?iid=..") + bad + "etc");
  // One check is enough for the whole series: had one of the bad urls been accepted, it would have
  // replaced the stored one.
  EXPECT_EQ(APP().deeplinkUrl, "morvane01live://?iid=200002") << "overlong or not UTF-8: ignored";
  // Fills the limit exactly: 21 bytes of prefix, the sevens, and two characters of 3 bytes each.
  // The limit thus counts bytes, not characters, and is itself still allowed.
  const std::string longest = "morvane01live://?iid=" + std::string(kMaxDeepLinkBytes - 21 - 6, '7') + "房間";
  ASSERT_EQ(longest.size(), kMaxDeepLinkBytes);
  driver.deepLink(longest);
  EXPECT_EQ(APP().deeplinkUrl, longest);
}

TEST_F(StartUp, AnErrorInAFrameListenerReachesTheCrashLog) {
  start();
  ASSERT_TRUE(stepUntil([&] { return initRan(); }));
  eng::device().setModel("Pixel 2");
  // Throws on its first frame only; without the flag each later frame spent waiting for the report
  // would raise another error.
  engine.onFrame([fired = false](const eng::FrameEvent&) mutable {
    if (fired) return;
    fired = true;
    throw std::runtime_error("attempt to index nil");
  });
  engine.step();
  EXPECT_EQ(engine.unhandledErrorCount(), 1u);
  std::vector<std::pair<std::string, std::string>> rows;
  ASSERT_TRUE(stepUntil([&] {
    // The report arrives at the server some frames later, so the database is opened anew on each
    // pass, and `rows` is cleared to keep repeated queries from piling up.
    server::Database db(server.dataDir() + "/server.sqlite");
    rows.clear();
    for (const auto& row : db.query("SELECT tag, content FROM logs WHERE kind = 'error' ORDER BY id"))
      rows.emplace_back(row.at(0).value_or(""), row.at(1).value_or(""));
    return !rows.empty();
  }));
  EXPECT_EQ(rows[0].first, "crash");
  const Json content = Json::parse(rows[0].second);
  EXPECT_EQ(content["model"], "Pixel 2");
  EXPECT_EQ(content["version"], APP().version);
  EXPECT_NE(content["errorMessage"].get<std::string>().find("attempt to index nil"), std::string::npos);
}

TEST_F(StartUp, TheLaunchImageCoversAScreenOfAnotherRatio) {
  eng::device().setPixelSize(768, 1024);  // 3:4: the content area is 480 high
  const eng::Device& d = eng::device();
  // The larger factor wins, with 0.01 added as overlap. For a 360 by 480 area the width gives
  // 360/640 + 0.01 = 0.5725 and the height about 0.4325, so 0.5725 is used and the image is about
  // 650 high.
  const double want = std::max(d.actualContentWidth() / 640 + 0.01, d.actualContentHeight() / 1136 + 0.01);
  // Guards the test itself: with equal ratios both axes would give the same factor and the checks
  // below would prove nothing.
  ASSERT_NE(d.actualContentWidth() / 640, d.actualContentHeight() / 1136);
  auto first = launchImage::create();
  EXPECT_DOUBLE_EQ(first->xScale(), want);
  EXPECT_DOUBLE_EQ(first->yScale(), want) << "one factor on both axes: never letter-boxed";
  EXPECT_GE(640 * want, d.actualContentWidth());
  EXPECT_GE(1136 * want, d.actualContentHeight());

  const std::size_t children = eng::stage().childCount();
  EXPECT_EQ(launchImage::create().get(), first.get()) << "the shared image again";
  EXPECT_EQ(eng::stage().childCount(), children);

  auto group = std::make_shared<eng::Group>();
  // The screen now has the image's own ratio, so a factor computed afresh would differ from
  // `want`; the check below shows that the first one is kept.
  eng::device().setPixelSize(640, 1136);
  auto own = launchImage::create(group.get());
  EXPECT_NE(own.get(), first.get());
  EXPECT_EQ(own->parent(), group.get());
  EXPECT_DOUBLE_EQ(own->xScale(), want) << "the factors of the first image of the run";
  EXPECT_EQ(launchImage::shared().get(), first.get());

  launchImage::remove();
  EXPECT_FALSE(launchImage::shared());
  EXPECT_EQ(first->parent(), nullptr);
  EXPECT_EQ(own->parent(), group.get()) << "an image with a parent goes with its parent";
  launchImage::remove();  // none left: nothing happens
  // Only the shared image has left the stage; the second one hangs in a group that was never put
  // there and does not count.
  EXPECT_EQ(eng::stage().childCount(), children - 1);
}

TEST_F(StartUp, HelperActionsThatWorkInThisBuild) {
  registerProbeScene();
  start([](AppConfig& app) { app.startup = "startUpProbe"; });
  ASSERT_TRUE(stepUntil([&] { return driver.exists("startUpProbe"); }));
  Session& session = SESSION();
  // The result is true for an action done, false for one that failed, and null both for actions
  // that only print and for unknown names.
  const auto helper = [&](const char* action) { return session.call("helper", action); };

  auto& blocker = uiCore().blocker;
  ASSERT_TRUE(blocker);
  EXPECT_EQ(helper("show_screen_locker"), true);
  EXPECT_DOUBLE_EQ(blocker->alpha(), 0.5);
  // The action is a toggle: the second call undoes the first, so the blocker does not stay visible
  // for the rest of the test.
  EXPECT_EQ(helper("show_screen_locker"), true);
  EXPECT_DOUBLE_EQ(blocker->alpha(), 0);

  EXPECT_EQ(helper("show_bleed"), true);
  EXPECT_TRUE(storyboard().bleed);
  EXPECT_EQ(helper("show_bleed"), true);
  EXPECT_FALSE(storyboard().bleed);

  log.clear();
  EXPECT_EQ(helper("show_cowork"), true);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].rfind("[cowork] total:\t", 0), 0u) << log[0];
  EXPECT_EQ(log[1].rfind("counter:\t", 0), 0u) << log[1];
  EXPECT_EQ(log.back().rfind("[cowork] frame listeners:\t", 0), 0u);
  log.clear();
  EXPECT_EQ(helper("show_r"), nullptr) << "it only prints";
  EXPECT_FALSE(log.empty()) << "the preloaded textures";
  EXPECT_EQ(helper("show_particle_info"), nullptr);
  EXPECT_EQ(helper("none"), true);
  EXPECT_EQ(helper("no_such_action"), nullptr);

  EXPECT_EQ(helper("export_rule"), true);
  // A missing file is read as "null" and broken text gives a discarded value instead of an
  // exception, so both end as a failed comparison below.
  const Json rules = Json::parse(fileLayer().load("rule.json", "doc").value_or("null"), nullptr, false);
  EXPECT_EQ(rules, data::RULE().toJson());
  ASSERT_FALSE(eng::native().shownAlerts().empty());
  EXPECT_EQ(eng::native().shownAlerts().back().message, "\"rule.json\" export success");
  // A folder where the file should go: the export cannot be written.
  fileLayer().delete_("rule.json", "doc");
  // The file has to be deleted first, because a folder cannot be made under a name that is taken.
  ASSERT_TRUE(eng::io::mkdir(*fileLayer().getPath("rule.json", "doc")));
  EXPECT_EQ(helper("export_rule"), false);
  EXPECT_EQ(eng::native().shownAlerts().back().message, "Error writing \"rule.json\" to file.");
}

TEST_F(StartUp, TheStatusBarShowsTheRecordAtOnceOrRolled) {
  registerProbeScene();
  start([](AppConfig& app) { app.startup = "startUpProbe"; });
  ASSERT_TRUE(stepUntil([&] { return findStatusBar() != nullptr; }));
  StatusBar& bar = *findStatusBar();
  UserRecord& record = USER().data();
  record.setLv(3);
  const Json info = USER().call("getUserExpInfo", Json::array({3}));
  // `info[1]` is the experience at which the level begins and `info[2]` the amount it spans, so
  // this places the player halfway. The bar is then about 21 wide, half of its full width.
  record.setExp(info[1].get<double>() + info[2].get<double>() / 2);
  record.setCoin(1200);
  record.setGem(30);
  bar.update(true);
  EXPECT_EQ(bar.groupLv->text->text(), "LV:3");
  EXPECT_EQ(bar.groupCoin->text->text(), "1,200");
  EXPECT_EQ(bar.groupGem->text->text(), "30");
  EXPECT_NEAR(bar.groupLv->progress->barWidth(), 21, 1) << "half the level's span";

  record.setCoin(2200);
  // Without `true` the amount rolls: the text still reads 1,200 right after the call, `coinShow`
  // lies between the two amounts after 300 ms, and 2,200 is reached by 2300 ms.
  bar.update();
  EXPECT_EQ(bar.groupCoin->text->text(), "1,200") << "rolled, not at once";
  engine.advance(300);
  EXPECT_GT(bar.coinShow, 1200);
  EXPECT_LT(bar.coinShow, 2200);
  engine.advance(2000);
  EXPECT_EQ(bar.groupCoin->text->text(), "2,200");
}

TEST_F(StartUp, TheStatusBarDoesNothingWithoutAPlayerRecord) {
  start();  // "loading": the task leaves the session to the loading scene
  registerStatusBarModule();
  // The bar is made by hand and no frame is stepped, so the loading scene has not yet loaded a
  // record. The update must then leave the texts as they were made, with no level and 0 coins.
  auto made = UI({.options = {{"path", "src.ui._STATUSBAR"}}, .parent = storyboard().getLayer("hud")});
  auto bar = std::dynamic_pointer_cast<StatusBar>(made);
  ASSERT_TRUE(bar);
  bar->update(true);
  EXPECT_EQ(bar->groupLv->text->text(), "LV:");
  EXPECT_EQ(bar->groupCoin->text->text(), "0");
}

}  // namespace
}  // namespace morvane::testing
