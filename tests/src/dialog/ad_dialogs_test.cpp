// The gift's dialogs through the test driver: the offer, the reward with its coins, the simulated
// video of the simulator and the search dialog; the offer is written to screens/ for people to see.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/ads/scenes.hpp"
#include "src/ext/_UTIL.hpp"
#include "tests/src/ext/ads_fixture.hpp"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for the gift tests. The constructor runs before a test body, so the utilities are loaded
// by the time the first dialog opens, and the helpers below reach dialog parts by scene name and
// part name.
struct AdDialogs : AdsWorld {
  AdDialogs() { loadUtil(); }

  // Plain text is tried first, then a round button's label. A missing object, or one of another
  // kind, gives a placeholder holding the path, so a failed comparison names what was looked for
  // and no null is dereferenced.
  std::string text(const std::string& idPath) {
    eng::DisplayPtr o = driver.find(idPath);
    if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
    if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
    return "<no text at " + idPath + ">";
  }
  // at("dialog.ads.watchAds", "title") reads the object 'src.dialog.ads.watchAds'.title; the scene
  // name stands in single quotes and the part follows outside them.
  std::string at(const std::string& scene, const std::string& part) { return text("'src." + scene + "'." + part); }
  bool has(const std::string& scene, const std::string& part) { return driver.find("'src." + scene + "'." + part) != nullptr; }
  double coins() { return user.data().coin(); }
  // The reward dialog as it shows after a video of the gift; returns the coins it granted.
  double reward(int combo) {
    // The combo says which video of the gift has just ended: 1 grants the whole limit, 2 a random
    // share. It must be set before onCompleted().
    ads.combo = combo;
    const double before = coins();
    ads.onCompleted();
    EXPECT_TRUE(waitShown("dialog.ads.completedAds"));
    driver.advance(900);
    // The balance is read before the button is tapped, so the difference cannot come from the
    // press.
    const double granted = coins() - before;
    driver.tap("'src.dialog.ads.completedAds'.btnYes");
    EXPECT_TRUE(gone("dialog.ads.completedAds"));
    return granted;
  }
};

TEST_F(AdDialogs, TheOfferPromisesTheBankLimitAndTheRewardsGrantItOrAShareOfIt) {
  readyRelayNet();
  setLevel(3);
  setBankLimit(500);
  ads.openGift();
  ASSERT_TRUE(waitShown("dialog.ads.watchAds"));
  EXPECT_EQ(at("dialog.ads.watchAds", "title"), "休息一下，看廣告免費領取 500 金幣？");
  EXPECT_EQ(at("dialog.ads.watchAds", "msg"), "請留意音量大小，以免影響他人");
  EXPECT_EQ(at("dialog.ads.watchAds", "btnNo"), "不了");
  EXPECT_EQ(at("dialog.ads.watchAds", "btnYes"), "觀賞");
  // The offer is hidden through the storyboard, so neither answer is given before the reward
  // dialogs are tried.
  storyboard().hideOverlay("dialog.ads.watchAds");
  ASSERT_TRUE(gone("dialog.ads.watchAds"));

  EXPECT_EQ(reward(1), 500);
  struct Case {
    double limit, low;
  };
  // The lowest share is half the limit, rounded down: 500 gives 250, while 301 gives 150.5 and so
  // 150.
  for (const Case c : {Case{500, 250}, Case{301, 150}}) {
    setBankLimit(c.limit);
    double lowest = c.limit, highest = 0;
    // Both ends of the range must turn up exactly, which takes many draws. With 500 there are 251
    // whole amounts; if they are equally likely, the chance of missing a given one in 3000 draws
    // is (250/251)^3000, under one in 100,000.
    for (int draw = 0; draw < 3000; ++draw) {
      const double amount = dialog::rewardAmount(c.limit, 2);
      lowest = std::min(lowest, amount);
      highest = std::max(highest, amount);
      // Equality with the floor means a whole number of coins; the assertion stops at the first
      // fraction.
      ASSERT_EQ(amount, std::floor(amount));
    }
    EXPECT_EQ(lowest, c.low) << c.limit;
    EXPECT_EQ(highest, c.limit) << c.limit;
  }
  // The second video's dialog shows and grants its own draw.
  setBankLimit(500);
  // The amount is drawn inside the dialog, so the test can check its range but not one value.
  const double second = reward(2);
  EXPECT_GE(second, 250);
  EXPECT_LE(second, 500);
  // The save holds the coins as a string of digits. Without the cast, std::to_string on a double
  // would append six decimals and the comparison would fail.
  EXPECT_EQ(readSaved("_USER.es")["coin"], Json(std::to_string(static_cast<long long>(coins()))));
}

TEST_F(AdDialogs, TheRewardOffersASecondVideoOnlyWhenOneMayFollow) {
  readyRelayNet();
  setBankLimit(40);
  struct Case {
    double level;
    int combo;
    bool second;
  };
  // The first case is the baseline; each of the others changes one value, the level to 5 or the
  // combo to 2, and loses the second offer.
  for (const Case c : {Case{6, 1, true}, Case{5, 1, false}, Case{6, 2, false}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " combo " << c.combo);
    setLevel(c.level);
    ads.combo = c.combo;
    // A video is made ready again in each round, so a missing second offer comes from the level or
    // the combo and not from an empty stock.
    sdks.relayNet.setLoaded("rewardedVideo", true);
    ads.onCompleted();
    ASSERT_TRUE(waitShown("dialog.ads.completedAds"));
    // rfind with position 0 is a starts-with check. The amount is left out because combo 2 draws
    // it at random.
    EXPECT_EQ(at("dialog.ads.completedAds", "title").rfind("獲得金幣: ", 0), 0u);
    if (c.second) {
      EXPECT_EQ(at("dialog.ads.completedAds", "msg"), "再看一部影片獲得更多獎勵？");
      EXPECT_EQ(at("dialog.ads.completedAds", "btnNo"), "不了");
      EXPECT_EQ(at("dialog.ads.completedAds", "btnYes"), "再看一部");
    } else {
      EXPECT_EQ(at("dialog.ads.completedAds", "msg"), "感謝觀賞");
      EXPECT_FALSE(has("dialog.ads.completedAds", "btnNo"));
      EXPECT_EQ(at("dialog.ads.completedAds", "btnYes"), "確認");
    }
    driver.tap("'src.dialog.ads.completedAds'.btnYes");
    ASSERT_TRUE(gone("dialog.ads.completedAds"));
  }
  // "再看一部" plays the second video.
  setLevel(6);
  // onCompleted() is called here without openGift(), so the open state has to be set by hand.
  ads.isGiftOpened = true;
  ads.combo = 1;
  sdks.relayNet.setLoaded("rewardedVideo", true);
  ads.onCompleted();
  ASSERT_TRUE(waitShown("dialog.ads.completedAds"));
  // The rounds above may already have played videos, so the test compares with the count just
  // before the press.
  const std::size_t shows = sdks.relayNet.shown().size();
  driver.tap("'src.dialog.ads.completedAds'.btnYes");
  driver.advance(600);
  EXPECT_EQ(sdks.relayNet.shown().size(), shows + 1);
  EXPECT_EQ(ads.combo, 2);
  EXPECT_TRUE(ads.isGiftOpened);
}

TEST_F(AdDialogs, TheCoinsAreGrantedWhicheverButtonIsPressed) {
  readyRelayNet();
  // Level 6, combo 1 and a loaded video are what make btnNo exist; at level 5 the first round
  // would have no such button to tap.
  setLevel(6);
  setBankLimit(70);
  for (const char* button : {"btnNo", "btnYes"}) {
    SCOPED_TRACE(button);
    sdks.relayNet.setLoaded("rewardedVideo", true);
    ads.isGiftOpened = true;
    ads.combo = 1;
    const double before = coins();
    ads.onCompleted();
    ASSERT_TRUE(waitShown("dialog.ads.completedAds"));
    EXPECT_TRUE(driver.tap("'src.dialog.ads.completedAds'." + std::string(button)));
    driver.advance(1000);
    EXPECT_EQ(coins(), before + 70);
    // Declining ends the gift. btnYes is left out of this check because here it leads on to the
    // second video, which keeps the gift open.
    if (std::string(button) == "btnNo") {
      EXPECT_FALSE(ads.isGiftOpened);
    }
    ASSERT_TRUE(gone("dialog.ads.completedAds"));
  }
}

TEST_F(AdDialogs, TheBackKeyOnTheOfferClosesTheGiftAndWatchingPlaysAVideo) {
  readyRelayNet();
  setLevel(3);
  ads.openGift();
  ASSERT_TRUE(waitShown("dialog.ads.watchAds"));
  driver.pressKey("back");
  EXPECT_FALSE(ads.isGiftOpened);
  EXPECT_TRUE(gone("dialog.ads.watchAds"));
  EXPECT_FALSE(ads.isShowGift()) << "the declined offer started the cool-down";
  // The cool-down follows the wall clock, counted in seconds, so this is half an hour;
  // driver.advance() counts milliseconds.
  rt.engine.wall().advance(1800);
  EXPECT_TRUE(ads.isShowGift());

  ads.openGift();
  ASSERT_TRUE(waitShown("dialog.ads.watchAds"));
  driver.tap("'src.dialog.ads.watchAds'.btnYes");
  // The two steps bracket the 400 ms delay: nothing has played at 200 ms, and one video has at 600
  // ms.
  driver.advance(200);
  EXPECT_TRUE(sdks.relayNet.shown().empty()) << "the video starts 400 ms after the press";
  driver.advance(400);
  EXPECT_EQ(sdks.relayNet.shown().size(), 1u);
  EXPECT_EQ(ads.combo, 1);
  EXPECT_TRUE(ads.isGiftOpened);
}

TEST_F(AdDialogs, InTheSimulatorTheFakeVideoLeadsToTheRewardOrTheSkipNotice) {
  // The simulator flag is set before ads.init(), so that initialisation already sees it.
  eng::device().setSimulator(true);
  ads.init();
  setLevel(3);
  setBankLimit(30);
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    ads.openGift();
    ASSERT_TRUE(waitShown("dialog.ads.watchAds"));
    driver.tap("'src.dialog.ads.watchAds'.btnYes");
    ASSERT_TRUE(waitShown("dialog.ads.fakeAds", 600));
    EXPECT_EQ(at("dialog.ads.fakeAds", "title"), "廣告播放中\n\nrelayNet");
    EXPECT_EQ(at("dialog.ads.fakeAds", "btnNo"), "未看完");
    EXPECT_EQ(at("dialog.ads.fakeAds", "btnYes"), "全部看完");
    driver.tap(std::string("'src.dialog.ads.fakeAds'.") + (watched ? "btnYes" : "btnNo"));
    if (watched) {
      ASSERT_TRUE(waitShown("dialog.ads.completedAds"));
      EXPECT_EQ(at("dialog.ads.completedAds", "title"), "獲得金幣: 30");
      driver.advance(900);
      EXPECT_TRUE(driver.tap("'src.dialog.ads.completedAds'.btnYes"));
      driver.advance(300);
      // At level 3 no second video follows, so btnYes ends the gift here instead of playing on.
      EXPECT_FALSE(ads.isGiftOpened);
    } else {
      ASSERT_TRUE(waitShown("dialog.alert"));
      EXPECT_EQ(at("dialog.alert", "title"), "要全部看完才能領取獎勵噢");
      EXPECT_FALSE(ads.isGiftOpened);
      driver.tap("'src.dialog.alert'.btnYes");
    }
    // Gives the closing dialogs time to finish before the next round opens the gift again.
    driver.advance(1500);
  }
}

TEST_F(AdDialogs, TheSearchTurnsIntoAFailureNoticeAfterOneSecond) {
  struct Probe : dialog::LoadableAds {
    int loads = 0;
    // The load is counted but never answered, so the search cannot succeed and has to run into its
    // time limit.
    void load() override { ++loads; }
  };
  auto probe = std::make_shared<Probe>();
  probe->isWaitForShowing = true;
  storyboard().showOverlay("dialog.loadAds", {.options = dialog::LoadAdsOptions{.ads = probe}});
  ASSERT_TRUE(waitShown("dialog.loadAds"));
  EXPECT_EQ(at("dialog.loadAds", "title"), "搜尋影片中");
  EXPECT_EQ(at("dialog.loadAds", "btnYes"), "取消");
  driver.advance(100);
  EXPECT_EQ(probe->loads, 1);
  // Together with the 100 ms above this makes 1100 ms, just past the one-second limit. The same
  // dialog then changes its texts in place.
  driver.advance(1000);
  EXPECT_EQ(at("dialog.loadAds", "title"), "無法載入影片");
  EXPECT_EQ(at("dialog.loadAds", "msg"), "很抱歉，請稍後再試");
  EXPECT_EQ(at("dialog.loadAds", "btnYes"), "確認");
  // Giving up also clears the waiting flag that was set before the dialog opened.
  EXPECT_FALSE(probe->isWaitForShowing);
  driver.tap("'src.dialog.loadAds'.btnYes");
  EXPECT_TRUE(gone("dialog.loadAds"));
}

TEST_F(AdDialogs, WritesTheOfferScreen) {
  eng::Renderer renderer;
  // The hooks go in before the overlay is created, so its objects are built with the renderer
  // already attached.
  renderer.installHooks();
  eng::device().setPixelSize(640, 1136);
  // The amount comes straight from the scene data, so this screen needs neither a bank limit nor
  // an opened gift.
  storyboard().showOverlay("dialog.ads.watchAds", {.data = Json{{"amount", 30}}});
  ASSERT_TRUE(waitShown("dialog.ads.watchAds"));
  driver.advance(800);
  EXPECT_EQ(at("dialog.ads.watchAds", "title"), "休息一下，看廣告免費領取 30 金幣？");
  const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(screens);
  ASSERT_TRUE(renderer.render(eng::stage(), true));
  ASSERT_TRUE(renderer.screenshot((screens / "ads-watch.png").string()));
}

}  // namespace
}  // namespace morvane::testing
