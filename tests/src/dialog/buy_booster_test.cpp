// The booster purchase over the real boss screen: a pack bought with exactly enough gems and chosen
// at once, the close paths reporting nothing bought (also when the opener claims otherwise), the gem
// shop when short with the wallet following a gem purchase, one pack for a double press;
// screens/buy-booster.png.
#include <gtest/gtest.h>

#include "src/dialog/buyBooster.hpp"
#include "tests/src/dialog/boss_world.hpp"

namespace morvane::testing {
namespace {

// The scene id itself contains dots, so it is quoted to count as one step of the driver's path;
// the trailing dot lets `at` append the rest directly.
constexpr const char* kAt = "'src.dialog.buyBooster'.";

struct BuyBooster : BossWorld {
  std::shared_ptr<dialog::BossScreen> b;
  // The purchase module must be registered before a test opens the dialog, and the introductions
  // must be done so that a tap on a booster goes straight to its offer.
  void SetUp() override {
    registerSceneModule("src.dialog.buyBooster", [] { return dialog::makeBuyBooster(); });
    user.data().setCoin(100000);
    unlockBoosters();
  }
  // The boss screen, then a tap on the booster's button while none is held.
  std::shared_ptr<dialog::BoosterOffer> buy(const std::string& booster) {
    // With none held, the tap leads to the purchase instead of choosing a booster already owned.
    hold("booster_" + booster, 0);
    b = openBoss("new_york", 1);
    if (!driver.tap("'src.dialog.showBoss'.dialog.spButton_" + booster + ".touch")) return nullptr;
    // Running out of the 300 steps fails nothing here; a dialog that never opened comes back from
    // `offer` as null, which the callers assert on.
    for (int i = 0; i < 300 && !isShown("dialog.buyBooster"); ++i) settle(1);
    settle(30);
    return offer("dialog.buyBooster");
  }
  static std::string at(const std::string& path) { return kAt + path; }
};

// The pack costs 11 gems, so the wallet ends at exactly 0. All 3 boosters are still held after one
// is chosen: the choice is noted in the match record and does not reduce the stock.
TEST_F(BuyBooster, ElevenGemsBuyThreeTimeBoostersChosenOnTheBossScreen) {
  user.data().setGem(11);
  const int sent = uploads;
  auto o = buy("time");
  ASSERT_TRUE(o);
  EXPECT_EQ(text(at("dialog.title")), "時空懷錶");
  EXPECT_EQ(text(at("dialog.desc")), "回合時間增加 2 秒");
  EXPECT_EQ(text(at("dialog.lblAmount")), "X3");
  EXPECT_EQ(text(at("dialog.btnYes")), "11");
  shoot("buy-booster.png");
  ASSERT_TRUE(driver.tap(at("dialog.btnYes")));
  settle(2);
  EXPECT_EQ(user.data().gem(), 0);
  EXPECT_EQ(held("booster_time"), 3);
  // Read while the dialog is still closing, so the save cannot depend on the close having
  // finished.
  EXPECT_EQ(toNumber(readSaved("_USER.es").value("gem", Json())).value_or(-1), 0) << "saved at the press";
  ASSERT_TRUE(gone("dialog.buyBooster"));
  EXPECT_GT(uploads, sent);
  EXPECT_TRUE(b->toggle("time")->isChecked);
  EXPECT_EQ(GAME().booster.time, 1);
  EXPECT_EQ(count("dialog.buyBooster"), 0) << "the real pop-up, not the recording one";
}

TEST_F(BuyBooster, ClosingUnboughtReportsNothingBoughtWhateverTheOpenerSaid) {
  user.data().setGem(50);
  const struct Case {
    const char* what;
    Json data;
    std::function<bool(BuyBooster&)> close;
    const char* sound;
  } cases[] = {
      {"backdrop", Json{{"booster", "score"}}, [](BuyBooster& t) { return t.tapBackdrop(); }, "click_3"},
      {"close mark", Json{{"booster", "score"}}, [](BuyBooster& t) { return t.driver.tap(at("dialog.closeTouch")); }, "click_2"},
      {"an opener's isBought", Json{{"booster", "score"}, {"isBought", true}},
       [](BuyBooster& t) {
         t.driver.pressKey("back");
         return true;
       },
       "click_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass starts from an empty stock and a fresh boss screen, so no toggle or count carries
    // over from the case before.
    hold("booster_score", 0);
    b = openBoss("new_york", 1);
    show("dialog.buyBooster", c.data);
    settle(30);
    // In the third case the opener passed true, so this holds only if the dialog drops that value
    // by the time it is shown.
    ASSERT_FALSE(offer("dialog.buyBooster")->isBought);
    ASSERT_TRUE(c.close(*this));
    settle(2);
    EXPECT_EQ(sounds().back(), c.sound);
    ASSERT_TRUE(gone("dialog.buyBooster"));
    EXPECT_FALSE(b->toggle("score")->isChecked);
    EXPECT_EQ(user.data().gem(), 50);
    EXPECT_EQ(held("booster_score"), 0);
    b->hide();
    ASSERT_TRUE(gone("dialog.showBoss"));
  }
}

TEST_F(BuyBooster, ShortOfGemsOpensTheGemShopAndTheWalletFollowsThePurchase) {
  user.data().setGem(3);
  auto o = buy("ans");
  ASSERT_TRUE(o);
  ASSERT_TRUE(driver.tap(at("dialog.btnYes")));
  settle(10);
  ASSERT_TRUE(scene("dialog.shopVendor"));
  EXPECT_EQ(scene("dialog.shopVendor")->opt.data.value("tabValue", ""), "gem");
  EXPECT_EQ(sounds().back(), "click_2");
  EXPECT_TRUE(isShown("dialog.buyBooster"));
  // The short press takes nothing: the wallet keeps its 3 gems and the offer stays open beneath
  // the shop.
  EXPECT_EQ(user.data().gem(), 3);
  // Gems bought in the store reach the record through `add`, which refreshes every open wallet.
  user.call("add", Json::array({"gem=120"}));
  settle(5);
  EXPECT_EQ(text(at("smallGemCoin.gem")), "123");
  storyboard().removeScene("dialog.shopVendor");
  settle(5);
  ASSERT_TRUE(driver.tap(at("dialog.btnYes")));
  settle(2);
  // 3 + 120 = 123 gems, less 4 for the pack, leaves 119.
  EXPECT_EQ(user.data().gem(), 119);
  EXPECT_EQ(held("booster_ans"), 3);
  ASSERT_TRUE(gone("dialog.buyBooster"));
  EXPECT_TRUE(b->toggle("ans")->isChecked);
}

TEST_F(BuyBooster, ADoublePressBuysOnePack) {
  // 20 gems would cover two packs at 8 each, so a second purchase would show as 4 gems and 6
  // boosters, not be hidden by a shortage.
  user.data().setGem(20);
  ASSERT_TRUE(buy("score"));
  // The position is taken once, before the first press, so the second lands on the same spot
  // whatever the first did to the button. No frame runs between them.
  const eng::Bounds at = driver.get(std::string(kAt) + "dialog.btnYes")->contentBounds();
  for (int i = 0; i < 2; ++i) {
    driver.touch(eng::TouchPhase::Began, at.centre().x, at.centre().y);
    driver.touch(eng::TouchPhase::Ended, at.centre().x, at.centre().y);
  }
  ASSERT_TRUE(gone("dialog.buyBooster"));
  EXPECT_EQ(user.data().gem(), 12);
  EXPECT_EQ(held("booster_score"), 3);
}

}  // namespace
}  // namespace morvane::testing
