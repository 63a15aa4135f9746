// The rewarded-video gift: when it may be offered, the play log in "_ADS.es", and each ad network
// adapter against the engine's SDK fakes (device mode) or in the simulator.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"
#include "tests/src/ext/ads_fixture.hpp"

namespace morvane::testing {
namespace {

struct AdsGift : AdsWorld {
  int skipped = 0, completed = 0;
  AdShowOptions counting() {
    return {.onSkipped = [this] { ++skipped; }, .onCompleted = [this] { ++completed; }};
  }
  std::string logText() const {
    std::string all;
    for (const auto& line : rt.log) all += line + "\n";
    return all;
  }
};

TEST_F(AdsGift, TheGateAsksInOrderLevelSwitchOpenGiftCoolDownAndAReadyVideo) {
  struct Case {
    const char* what;
    bool simulator;
    double level;
    std::optional<bool> ad;            // `ad` of the session's switches; none: the key is missing
    std::optional<double> openedAgo;   // seconds since a gift was opened and declined
    bool loaded;
    bool expected;
  };
  const Case cases[] = {
      {"level 2 under gift level 3", false, 2, true, {}, true, false},
      {"level 3", false, 3, true, {}, true, true},
      {"a missing ads switch counts as on", false, 3, {}, {}, true, true},
      {"ads switched off", false, 9, false, {}, true, false},
      {"no video loaded", false, 3, true, {}, false, false},
      {"declined 1 s ago", false, 3, true, 1, true, false},
      {"declined 1799 s ago", false, 3, true, 1799, true, false},
      {"declined 1800 s ago", false, 3, true, 1800, true, true},
      {"the simulator ignores the cool-down", true, 3, true, 1, true, true},
      {"the simulator still asks the level", true, 2, true, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::device().setSimulator(c.simulator);
    eng::device().setSimulatedOs("android");
    ads.log = Json{{"_all", 0}};
    ads.init();
    sdks.relayNet.raise({.name = "init"});
    sdks.relayNet.setLoaded("rewardedVideo", c.loaded);
    setLevel(c.level);
    if (c.ad) session.sys["ad"] = *c.ad;
    else session.sys.erase("ad");
    if (c.openedAgo) {
      ads.openGift();
      EXPECT_TRUE(ads.isGiftOpened);
      EXPECT_FALSE(ads.isShowGift()) << "an open gift is never offered again";
      ads.closeGift();
      rt.engine.wall().advance(*c.openedAgo);
    }
    EXPECT_EQ(ads.isShowGift(), c.expected);
    storyboard().hideOverlay("dialog.ads.watchAds");
    driver.advance(1000);
  }
}

TEST_F(AdsGift, ASecondVideoIsOfferedFromLevelSixAfterTheFirstVideoOnly) {
  readyRelayNet();
  struct Case {
    double level;
    int combo;
    bool ad;
    bool expected;
  };
  const Case cases[] = {{5, 1, true, false}, {6, 0, true, true}, {6, 1, true, true},
                        {6, 2, true, false}, {9, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " combo " << c.combo << " ad " << c.ad);
    setLevel(c.level);
    session.sys["ad"] = c.ad;
    ads.combo = c.combo;
    EXPECT_EQ(ads.isReadyPlaySecond(), c.expected);
  }
  // Through the gift itself: after the first video a second is offered, after the second none.
  setLevel(6);
  session.sys["ad"] = true;
  ads.combo = 0;
  ASSERT_TRUE(ads.show(counting()));
  EXPECT_EQ(ads.combo, 1);
  sdks.relayNet.setLoaded("rewardedVideo", true);
  EXPECT_TRUE(ads.isReadyPlaySecond());
  ASSERT_TRUE(ads.show(counting()));
  EXPECT_EQ(ads.combo, 2);
  sdks.relayNet.setLoaded("rewardedVideo", true);
  EXPECT_FALSE(ads.isReadyPlaySecond());
}

TEST_F(AdsGift, InitLoadsTheEnabledNetworksWithTheirSettingsAndSkipsUnknownOnes) {
  onDevice("android");
  APP().ads = Json{{"android",
                    {{"ghostNet", {{"enabled", true}, {"path", "plugin.ghostNet"}}},
                     {"videoNet", {{"enabled", false}, {"path", "plugin.videoNet"}, {"gameId", "g-1"}}},
                     {"relayNet", {{"enabled", true}, {"path", "plugin.relayNet"}, {"appKey", "0123abcd"}, {"testMode", true}}},
                     {"rewardNet", {{"enabled", true}, {"path", "plugin.rewardNet"}, {"appId", "app-9"}, {"adUnitId", "unit-7"}}}}}};
  ads.init();
  ASSERT_EQ(ads.list.size(), 2u);
  EXPECT_EQ(ads.defaultAdsName, "relayNet");  // the first enabled one that loads
  EXPECT_EQ(sdks.relayNet.account(), "0123abcd");
  EXPECT_TRUE(sdks.relayNet.testMode());
  ASSERT_EQ(sdks.relayNet.count("init"), 1);
  EXPECT_EQ(sdks.relayNet.calls()[0].args, (std::vector<std::string>{"true", "rewardedVideo", "noWritePermissionCheck"}));
  EXPECT_EQ(sdks.rewardNet.account(), "app-9");
  EXPECT_EQ(sdks.videoNet.count("init"), 0);
  auto& reward = dynamic_cast<ads::RewardNet&>(*ads.list.at("rewardNet"));
  EXPECT_EQ(reward.adUnitId, "unit-7");
  EXPECT_EQ(reward.expire, 3600);
  // Nothing is ready before the SDK reports its initialisation.
  EXPECT_FALSE(ads.isReady());
  EXPECT_FALSE(ads.show({.name = "ghostNet"}));
  EXPECT_EQ(ads.combo, 0);
  // The account settings never reach the log, whatever the SDK reports.
  sdks.relayNet.raise({.name = "init"});
  sdks.rewardNet.raise({.name = "error", .isError = true, .message = "bad unit"});
  sdks.rewardNet.raise({.name = "loaded", .kind = "unit-7"});
  EXPECT_NE(logText().find("[rewardNet] loaded"), std::string::npos);
  const std::string log = logText();
  EXPECT_EQ(log.find("0123abcd"), std::string::npos);
  EXPECT_EQ(log.find("app-9"), std::string::npos);
  EXPECT_EQ(log.find("unit-7"), std::string::npos);
}

TEST_F(AdsGift, AMissingLogReadsAllZeroAndEveryRecordedTimeAlsoUpdatesAll) {
  readyRelayNet();
  EXPECT_EQ(ads.log, (Json{{"_all", 0}}));
  EXPECT_EQ(ads.getLastPlayTime("_gift"), 0);
  ads.setLastPlayTime("_gift", 100);
  EXPECT_EQ(ads.log, (Json{{"_all", 100}, {"_gift", 100}}));
  rt.engine.wall().set(2000.7);
  ads.setLastPlayTime("relayNet");
  EXPECT_EQ(ads.getLastPlayTime("relayNet"), 2000);  // whole seconds
  EXPECT_EQ(ads.getLastPlayTime("_all"), 2000);
  EXPECT_EQ(ads.list.at("relayNet")->lastPlayTime, 2000);
  EXPECT_EQ(readSaved("_ADS.es"), (Json{{"_all", 2000}, {"_gift", 100}, {"relayNet", 2000}}));
  // Enciphered, no backup; a new run reads it back.
  EXPECT_FALSE(fileLayer().exists("_ADS.es.bk", "doc"));
  ads.log = Json::object();
  ads.init();
  EXPECT_EQ(ads.getLastPlayTime("_gift"), 100);
  EXPECT_EQ(ads.list.at("relayNet")->lastPlayTime, 2000);
  // A damaged file reads as a missing one.
  fileLayer().save("not a cipher text", "_ADS.es", "doc");
  ads.init();
  EXPECT_EQ(ads.log, (Json{{"_all", 0}}));
}

TEST_F(AdsGift, RelayNetCountsAShortPlaybackAsSkippedOnlyWhenTheAppWasReopened) {
  readyRelayNet();
  struct Case {
    double seconds;
    bool reopened;
    bool watched;
  };
  const Case cases[] = {{8, true, false}, {9, true, true}, {8, false, true}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s, reopened " << c.reopened);
    skipped = completed = 0;
    sdks.relayNet.setLoaded("rewardedVideo", true);
    audio.setEnabled("music", true);
    ASSERT_TRUE(ads.show(counting()));
    EXPECT_FALSE(audio.enabled.music);
    EXPECT_EQ(ads.getLastPlayTime("relayNet"), std::floor(rt.engine.wall().now()));
    ASSERT_EQ(sdks.relayNet.shown().back(), "rewardedVideo");
    rt.engine.wall().set(1'800'000'000.9);  // whole seconds count: 8.x s is 8 s
    sdks.relayNet.raise({.name = "began", .kind = "rewardedVideo"});
    if (c.reopened) eng::input().system({.type = "applicationOpen", .url = ""});
    rt.engine.wall().advance(c.seconds);
    sdks.relayNet.raise({.name = "ended", .kind = "rewardedVideo"});
    sdks.relayNet.raise({.name = "closed", .kind = "rewardedVideo"});
    sdks.relayNet.raise({.name = "closed", .kind = "rewardedVideo"});  // a repeated close calls nothing more
    EXPECT_EQ(completed, c.watched ? 1 : 0);
    EXPECT_EQ(skipped, c.watched ? 0 : 1);
  }
  // Nothing loaded: nothing plays, no callback runs, and no load is asked for.
  skipped = completed = 0;
  const int shows = static_cast<int>(sdks.relayNet.shown().size());
  ASSERT_TRUE(ads.show(counting()));
  EXPECT_EQ(static_cast<int>(sdks.relayNet.shown().size()), shows);
  EXPECT_EQ(skipped + completed, 0);
  EXPECT_EQ(sdks.relayNet.count("load"), 0);
}

struct AdsGiftRewardNet : AdsGift {
  ads::RewardNet* reward = nullptr;
  void SetUp() override {
    onDevice("ios");
    APP().test = false;  // a release build: reloads wait (expire − 60) s
    ads.init();
    ASSERT_EQ(ads.defaultAdsName, "rewardNet");
    reward = &dynamic_cast<ads::RewardNet&>(*ads.list.at("rewardNet"));
    sdks.rewardNet.raise({.name = "init"});
    ASSERT_EQ(reward->status, "init");
  }
  void loadVideo() {
    sdks.rewardNet.setLoaded(reward->adUnitId, true);
    sdks.rewardNet.raise({.name = "loaded", .kind = reward->adUnitId});
  }
};

TEST_F(AdsGiftRewardNet, ManyReadyQuestionsScheduleOneLoad) {
  // Asked every frame for 1.5 s: the questions do not put the load off, it comes after 1 s.
  for (int i = 0; i < 90; ++i) {
    EXPECT_FALSE(ads.isReady());
    rt.engine.step();
  }
  EXPECT_EQ(sdks.rewardNet.count("load"), 1);
  driver.advance(1000);
  EXPECT_EQ(sdks.rewardNet.count("load"), 1);
  EXPECT_EQ(reward->status, "loading");
  // A failed load is retried once more by the next questions.
  sdks.rewardNet.raise({.name = "failed"});
  EXPECT_EQ(reward->status, "error");
  for (int i = 0; i < 20; ++i) ads.isReady();
  driver.advance(1100);
  EXPECT_EQ(sdks.rewardNet.count("load"), 2);
  loadVideo();
  EXPECT_TRUE(ads.isReady());
}

TEST_F(AdsGiftRewardNet, ClosedWithoutRewardIsSkippedAndTheNextLoadComes59MinutesLater) {
  loadVideo();
  audio.setEnabled("music", true);
  ads.openGift();
  ASSERT_TRUE(ads.show());  // the default callbacks
  EXPECT_FALSE(audio.enabled.music);
  EXPECT_EQ(sdks.rewardNet.shown().size(), 1u);
  sdks.rewardNet.raise({.name = "closed"});
  const double closedAt = rt.engine.nowMs();
  EXPECT_TRUE(audio.enabled.music);
  EXPECT_FALSE(ads.isGiftOpened);
  EXPECT_EQ(ads.combo, 0);
  ASSERT_TRUE(waitShown("dialog.alert"));
  EXPECT_EQ(scene("dialog.alert")->opt.data["title"], "要全部看完才能領取獎勵噢");
  EXPECT_EQ(scene("dialog.alert")->opt.data["msg"], "下次再試試");
  EXPECT_EQ(scene("dialog.alert")->opt.data["icon"], (Json{{"texture", "img/head/sad.png"}, {"wh", 32}}));
  const int loads = sdks.rewardNet.count("load");
  rt.engine.step(closedAt + 59 * 60 * 1000.0 - 50 - rt.engine.nowMs());
  EXPECT_EQ(sdks.rewardNet.count("load"), loads);
  rt.engine.step(100);
  EXPECT_EQ(sdks.rewardNet.count("load"), loads + 1);
  EXPECT_EQ(reward->status, "loading");
  // Within `expire` of the last video the network is not ready, even with a video loaded.
  loadVideo();
  rt.engine.wall().set(ads.getLastPlayTime("rewardNet") + 3599);
  EXPECT_FALSE(ads.isReady());
  rt.engine.wall().advance(1);
  EXPECT_TRUE(ads.isReady());
}

TEST_F(AdsGiftRewardNet, RewardBeforeCloseCountsAndAFailedShowBringsTheMusicBack) {
  loadVideo();
  audio.setEnabled("music", true);
  ASSERT_TRUE(ads.show(counting()));
  sdks.rewardNet.raise({.name = "reward"});
  sdks.rewardNet.raise({.name = "closed"});
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(skipped, 0);

  // The SDK fails to play the video: it ends as skipped and the music comes back.
  loadVideo();
  ads.openGift();
  ASSERT_TRUE(ads.show());
  EXPECT_FALSE(audio.enabled.music);
  sdks.rewardNet.raise({.name = "failed"});
  EXPECT_TRUE(audio.enabled.music);
  EXPECT_FALSE(ads.isGiftOpened);
  EXPECT_EQ(reward->status, "error");
  EXPECT_TRUE(waitShown("dialog.alert"));
  // A later close of that video calls nothing more.
  sdks.rewardNet.raise({.name = "closed"});
  EXPECT_EQ(completed, 1);
  // With the music switched off by the player it stays off.
  session.sys["music"] = false;
  loadVideo();
  ASSERT_TRUE(ads.show(counting()));
  sdks.rewardNet.raise({.name = "failed"});
  EXPECT_EQ(skipped, 1);
}

TEST_F(AdsGift, VideoNetReportsItsOwnOutcomeAndWaitsItsExpiry) {
  onDevice("android");
  APP().ads = Json{{"android", {{"videoNet", {{"enabled", true}, {"path", "plugin.videoNet"}, {"gameId", "g-1"}, {"expire", 600}}}}}};
  ads.init();
  auto& video = *ads.list.at("videoNet");
  EXPECT_FALSE(ads.isReady());
  sdks.videoNet.raise({.name = "init"});
  sdks.videoNet.setLoaded(ads::VideoNet::kPlacement, true);
  EXPECT_TRUE(video.isInit);
  EXPECT_TRUE(ads.isReady());
  ASSERT_TRUE(ads.show(counting()));
  sdks.videoNet.raise({.name = "skipped"});
  EXPECT_EQ(skipped, 1);
  sdks.videoNet.setLoaded(ads::VideoNet::kPlacement, true);
  rt.engine.wall().advance(599);
  EXPECT_FALSE(ads.isReady());
  rt.engine.wall().advance(1);
  EXPECT_TRUE(ads.isReady());
  ASSERT_TRUE(ads.show(counting()));
  sdks.videoNet.raise({.name = "completed"});
  EXPECT_EQ(completed, 1);
}

// The interstitial network, on the older contract: nothing loads it, so the cases load its module
// themselves, as an older caller would.
struct AdsGiftInterstitial : AdsGift {
  std::shared_ptr<ads::InterstitialNet> net;
  void SetUp() override {
    onDevice("ios");
    APP().ads["ios"]["rewardNet"]["appId"] = "app-9";
    APP().ads["ios"]["rewardNet"]["adUnitId"] = "unit-7";
    ads.setLastPlayTime("interstitialNet", 1234);
    net = std::dynamic_pointer_cast<ads::InterstitialNet>(
        std::any_cast<std::shared_ptr<AdAdapter>>(loadModule("src.ext.ads.interstitialNet")));
    ASSERT_TRUE(net);
    net->sdk = eng::adPlugins().find("plugin.interstitialNet");
    net->init();
  }
};

TEST_F(AdsGiftInterstitial, NoBuildTableEnablesItAndNothingLoadsIt) {
  for (const Json& table : {appReleaseTable(Json::object()), appTestTable(Json::object())}) {
    for (const char* os : {"android", "ios"}) {
      SCOPED_TRACE(os);
      EXPECT_FALSE(table["ads"][os].contains("interstitialNet"));
      EXPECT_EQ(table["ads"][os].size(), 1u);
    }
  }
  sdks.interstitialNet.clearCalls();
  for (const char* os : {"android", "ios"}) {
    onDevice(os);
    ads.init();
    EXPECT_FALSE(ads.list.contains("interstitialNet"));
  }
  EXPECT_EQ(sdks.interstitialNet.count("init"), 0);
}

TEST_F(AdsGiftInterstitial, UsesTheRewardNetAccountAndLoadsOnInitialisationAndAfterEachClose) {
  EXPECT_EQ(net->lastPlayTime, 1234);  // read from the log at init
  EXPECT_EQ(sdks.interstitialNet.account(), "app-9");
  EXPECT_EQ(sdks.interstitialNet.count("load"), 0);
  // Before the SDK reports its initialisation nothing is available and nothing is shown.
  sdks.interstitialNet.setLoaded("unit-7", true);
  EXPECT_FALSE(net->isAvailable());
  net->show();
  EXPECT_TRUE(sdks.interstitialNet.shown().empty());
  sdks.interstitialNet.setLoaded("unit-7", false);

  sdks.interstitialNet.raise({.name = "init"});
  ASSERT_EQ(sdks.interstitialNet.count("load"), 1);
  EXPECT_EQ(sdks.interstitialNet.calls().back().args, (std::vector<std::string>{"unit-7"}));
  EXPECT_FALSE(net->isAvailable());
  net->show();  // nothing loaded: nothing plays and the music stays on
  EXPECT_TRUE(sdks.interstitialNet.shown().empty());
  EXPECT_TRUE(audio.enabled.music);

  struct Case {
    const char* what;
    std::vector<std::string> events;
    bool watched;
    int loads;  // loads asked for by the events
  };
  const Case cases[] = {
      {"reward, then close", {"reward", "closed"}, true, 1},
      {"closed without reward", {"closed"}, false, 1},
      {"reward only after the close", {"closed", "reward"}, false, 1},
      {"failed to play", {"failed"}, false, 0},
  };
  rt.engine.wall().set(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sdks.interstitialNet.setLoaded("unit-7", true);
    EXPECT_TRUE(net->isAvailable());
    audio.setEnabled("music", true);
    ads.isGiftOpened = true;
    const int loads = sdks.interstitialNet.count("load");
    rt.engine.wall().advance(10);
    const double startedAt = rt.engine.wall().now();
    net->show();
    ASSERT_EQ(sdks.interstitialNet.shown().back(), "unit-7");
    EXPECT_FALSE(audio.enabled.music);
    EXPECT_EQ(net->lastPlayTime, startedAt);
    EXPECT_EQ(ads.getLastPlayTime("interstitialNet"), net->lastPlayTime);
    for (const std::string& e : c.events) sdks.interstitialNet.raise({.name = e, .kind = "unit-7"});
    EXPECT_EQ(sdks.interstitialNet.count("load"), loads + c.loads);
    // The outcome reaches `_ADS`: the music comes back, then the reward or the skip notice.
    EXPECT_TRUE(audio.enabled.music);
    EXPECT_EQ(ads.isGiftOpened, c.watched);
    EXPECT_TRUE(waitShown(c.watched ? "dialog.ads.completedAds" : "dialog.alert"));
    EXPECT_EQ(scene(c.watched ? "dialog.alert" : "dialog.ads.completedAds"), nullptr);
    for (int i = 0; i < 5 && !storyboard().displayOrder.empty(); ++i) {
      storyboard().hideOverlay();
      driver.advance(1500);
    }
  }
  // The account ids never reach the log.
  const std::string log = logText();
  EXPECT_NE(log.find("[interstitialNet] closed"), std::string::npos);
  EXPECT_EQ(log.find("app-9"), std::string::npos);
  EXPECT_EQ(log.find("unit-7"), std::string::npos);
}

}  // namespace
}  // namespace morvane::testing
