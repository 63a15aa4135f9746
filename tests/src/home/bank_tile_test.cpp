/*
 * Plays the bank tile on the home screen through its cycle of filling, tapping and paying, with
 * the wall clock and the frame clock moved by hand. The fixture opens the home scene, reads the
 * labels of the tile and measures a tap by the change in the player's coins. Tile and tests share
 * the worker's job named "bank", which holds the countdown, speed and limit. Two table tests at
 * the end cover the coin rate and the clock text.
 */
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "engine/services/ads.hpp"
#include "lib/_APP.hpp"
#include "src/ext/_BANK.hpp"
#include "src/ext/ads/_ADS.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

struct BankTileTest : ::testing::Test, HomeWorld {
  BankTileParts* bank = nullptr;
  // Owns the tile that bank points into, so bank is valid until openHome puts another tile here.
  std::shared_ptr<Tile> tileObject;

  BankTileTest() {
    // The wall time is set first, so the worker wakes at a fixed moment.
    eng::engine().wall().set(1'700'000'000);
    worker().wakeup();
  }
  void openHome(bool second = true) {
    v2 = second;
    open();
    tileObject = tile(second ? "ui.tile.v2.bank" : "ui.tile.bank");
    bank = dynamic_cast<BankTileParts*>(tileObject.get());
    ASSERT_TRUE(bank);
  }
  std::string amount() const { return bank->labelAmount->text(); }
  std::string time() const { return bank->labelTime->text(); }
  // The wall clock moves on and the runner ticks.
  void later(double seconds) {
    // The two clocks move separately: after later(1) the tile reads 00:59:59, so the 1100 ms of
    // frames add nothing to the wall time.
    driver().advanceWall(seconds);
    driver().advance(1100);
  }
  // Returns the coins gained, 0 when the tap paid nothing; the 100 ms let the tap be handled
  // before the second reading.
  double tap() {
    const double before = user.data().coin();
    driver().tap(std::string("'") + (v2 ? "ui.tile.v2.bank" : "ui.tile.bank") + "'");
    driver().advance(100);
    return user.data().coin() - before;
  }
  void setBank(double limit) {
    // The whole record is read, changed and written back, which keeps its other fields.
    Json b = user.get("bank");
    b["limit"] = limit;
    user.set("bank", b);
  }
};

TEST_F(BankTileTest, ANewPlayersBankIsFullAndTheFirstTapPaysItAndStartsAnHour) {
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "second" : "classic");
    openHome(second);
    EXPECT_EQ(amount(), "@ 30/30");
    EXPECT_EQ(time(), "00:00:00");
    EXPECT_TRUE(bank->alertOn);
    EXPECT_FALSE(bank->glowOn);
    EXPECT_EQ(tap(), 30);
    later(1);
    EXPECT_EQ(amount(), "@ 0/30");
    // 30 coins at 120 s each make 3600 s, of which one second has passed.
    EXPECT_EQ(time(), "00:59:59");
    EXPECT_TRUE(bank->glowOn);
    EXPECT_FALSE(bank->alertOn);
    later(599);
    EXPECT_EQ(amount(), "@ 5/30") << "600 s at 120 s a coin";
    EXPECT_EQ(tap(), 5);
    EXPECT_EQ(tap(), 0) << "a second tap in the same wall second is ignored";
    later(1);
    EXPECT_EQ(amount(), "@ 0/30") << "the job starts again from 0";
    // The job outlives the scene. Left in place, its running countdown would meet the second pass,
    // which expects a full bank.
    worker().removeJob("bank");
    w.sb.board.gotoScene("t.ui");
    w.sb.settle();
    w.sb.board.removeScene(home());
  }
}

TEST_F(BankTileTest, ACollectionSavesAndBurstsAndAnEmptyBankWarns) {
  openHome();
  user.data().setCoin(100);
  EXPECT_EQ(tap(), 30);
  EXPECT_TRUE(BANK().spriteBank) << "the burst of _BANK is awake";
  // Moves past the same-second rule, so the 0 below comes from an empty bank: one second is far
  // short of the 120 s a coin takes.
  later(1);
  EXPECT_EQ(tap(), 0) << "nothing accrued yet";
  EXPECT_EQ(user.data().coin(), 130);
}

TEST_F(BankTileTest, ClockSetBackFarShowsTheCheatIconAndSlowsTheBank) {
  const struct {
    double back;
    bool cheat;
  } cases[] = {{121, true}, {119, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.back);
    worker().removeJob("bank");
    openHome();
    tap();  // a job from now
    later(1);
    // The extra second cancels later(1), so the clock ends exactly c.back seconds before the tap.
    // 121 s counts as cheating and 119 s does not; 120 itself is not covered.
    driver().advanceWall(-c.back - 1);
    driver().advance(1100);
    EXPECT_EQ(bank->imgCheat->isVisible(), c.cheat);
    EXPECT_EQ(worker().getJob("bank")->speed, c.cheat ? 3600 : 120);
    later(2);  // past the same-second rule
    w.sb.board.gotoScene("t.ui");
    w.sb.settle();
    w.sb.board.removeScene(home());
  }
}

TEST_F(BankTileTest, ARaisedLimitShowsFullAndTheNextTapPaysIt) {
  openHome();
  tap();
  later(1);
  setBank(60);
  // The record alone changes nothing on the tile; levelup() makes it show the new limit as full at
  // once, though the job began a moment ago with 30.
  bank->levelup();
  EXPECT_EQ(amount(), "@ 60/60");
  EXPECT_EQ(time(), "00:00:00");
  later(1);
  EXPECT_EQ(tap(), 60);
  later(1);
  EXPECT_EQ(amount(), "@ 0/60");
  // The job started by the tap has taken over the raised limit.
  EXPECT_EQ(worker().getJob("bank")->limit, 60);
}

TEST_F(BankTileTest, AnUnchangedJobRewritesNothingAndSleepStopsTheAnimations) {
  openHome();
  tap();
  later(1);
  // A copy, so the shorter countdown below does not reach the worker's own job.
  TimedJob job = *worker().getJob("bank");
  const int writes = bank->labelWrites;
  bank->update(job);
  EXPECT_EQ(bank->labelWrites, writes);
  // One second less leaves the coin count as it was, so a single label has to be written.
  job.countdown -= 1;
  bank->update(job);
  EXPECT_EQ(bank->labelWrites, writes + 1) << "only the time label";
  home()->trigger("onSleep");
  EXPECT_EQ(bank->status, "sleep");
  EXPECT_FALSE(bank->glowOn || bank->alertOn || bank->giftBobbing);
  const std::string before = amount();
  later(300);
  EXPECT_EQ(amount(), before) << "a sleeping tile does not follow the job";
  home()->trigger("onWakeup");
  // The job kept counting during the sleep: 1 + 300 = 301 s at 120 s a coin gives 2 whole coins.
  EXPECT_EQ(amount(), "@ 2/30");
  EXPECT_TRUE(bank->glowOn);
}

TEST_F(BankTileTest, TheGiftTapOpensTheOfferAndTheNextSecondCollects) {
  Ads& ads = loadADS();
  APP().lv.ads = 0;
  eng::device().setSimulator(true);
  eng::device().setSimulatedOs("android");
  ads.init();
  eng::adPlugins().relayNet.raise({.name = "init"});
  eng::adPlugins().relayNet.setLoaded("rewardedVideo", true);
  // The offer has to be ready before the home opens, because the gift is expected on the tile from
  // the start.
  ASSERT_TRUE(ads.isShowGift());
  openHome();
  EXPECT_TRUE(bank->imgGift->isVisible());
  EXPECT_TRUE(bank->giftBobbing);
  EXPECT_EQ(tap(), 0) << "the gift first";
  w.sb.settle();
  EXPECT_EQ(w.sb.board.displayOrder, (std::vector<std::string>{"src.home", "src.dialog.ads.watchAds"}));
  EXPECT_FALSE(bank->imgGift->isVisible());
  closeOverlays();
  // The gift tap used up this wall second, so a collection needs the next one.
  later(1);
  EXPECT_EQ(tap(), 30);
}

TEST(BankCoinRate, RatesByAmount) {
  const struct {
    // The upper bounds belong to the lower step: 30 still gives 30 and 31 gives 40, 200 gives 50
    // and 201 gives 60.
    double amount, rate;
  } cases[] = {{10, 10}, {20, 20}, {30, 30}, {31, 40}, {100, 40}, {200, 50}, {201, 60}};
  for (const auto& c : cases) EXPECT_EQ(Bank::coinRate(c.amount), c.rate) << c.amount;
}

TEST(BankClock, CountdownsAsTimesOfDay) {
  EXPECT_EQ(bankClock(3600), "01:00:00");
  EXPECT_EQ(bankClock(59), "00:00:59");
  // Whole days drop out, 86461 - 86400 = 61 s, and a negative countdown shows as zero.
  EXPECT_EQ(bankClock(86400 + 61), "00:01:01");
  EXPECT_EQ(bankClock(-5), "00:00:00");
}

}  // namespace
}  // namespace morvane::testing
