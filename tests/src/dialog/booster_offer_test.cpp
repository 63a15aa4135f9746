// The booster suggestion and the entrance ticket over the boss screen: use a held one, buy with
// enough gems, the gem shop when short, the close paths and their sounds, and what each leaves on
// the boss screen, with screens/booster-suggestion.png and screens/entrance-ticket.png.
#include <gtest/gtest.h>

#include "tests/src/dialog/boss_world.hpp"

namespace morvane::testing {
namespace {

// Opens the boss screen for New York's first boss, lays the booster suggestion or the entrance
// ticket over it and presses the buttons through the driver. suggest() and ticket() keep the boss
// screen in b, so a test can look at its toggles and its Yes button afterwards. Both replace b, so
// a test that opens twice hides the earlier screen first. Payments are checked in the user's gems
// and held items, the choice for the match in GAME(), and the path taken by the last sound.
struct OfferTest : BossWorld {
  void SetUp() override {
    // Enough coins for the fee, so a shortage cannot change the boss screen unless a test lowers
    // them.
    user.data().setCoin(100000);
    unlockBoosters();
  }
  // Static, so the lambdas in the table of close paths can call it without a capture.
  static std::string at(const std::string& name, const std::string& path) { return "'src." + name + "'." + path; }
  std::shared_ptr<dialog::BossScreen> b;
  std::shared_ptr<dialog::BoosterOffer> suggest(const std::string& booster) {
    b = openBoss("new_york", 1);
    show("dialog.recommandBooster", Json{{"booster", booster}});
    settle(40);
    // Looked up after the opening has settled. Callers that use the result check it for null
    // first.
    return offer("dialog.recommandBooster");
  }
  std::shared_ptr<dialog::BoosterOffer> ticket() {
    b = openBoss("new_york", 1);
    show("dialog.useTicket");
    settle(40);
    return offer("dialog.useTicket");
  }
};

using BoosterSuggestion = OfferTest;
using EntranceTicket = OfferTest;

TEST_F(BoosterSuggestion, AHeldBoosterIsUsedForNoGemsAndShowsChecked) {
  hold("booster_score", 2);
  user.data().setGem(10);
  auto o = suggest("score");
  ASSERT_TRUE(o);
  EXPECT_EQ(text(at("dialog.recommandBooster", "dialog.btnYes")), "使用");
  // The amount label belongs to a sale, so it is absent when a held booster is used.
  EXPECT_EQ(driver.find(at("dialog.recommandBooster", "dialog.lblAmount")), nullptr);
  ASSERT_TRUE(driver.tap(at("dialog.recommandBooster", "dialog.btnYes")));
  ASSERT_TRUE(gone("dialog.recommandBooster"));
  EXPECT_EQ(user.data().gem(), 10);
  // Using a booster checks its toggle and sets GAME().booster; the count of 2 is not reduced at
  // this point.
  EXPECT_EQ(held("booster_score"), 2);
  EXPECT_TRUE(b->toggle("score")->isChecked);
  EXPECT_EQ(GAME().booster.score, 1);
  EXPECT_EQ(sounds().back(), "blip");
}

TEST_F(BoosterSuggestion, GemsShortOpenTheGemShopAndTheSuggestionStays) {
  hold("booster_ans", 0);
  // One gem short of the price of 4. The shop opens on its gem tab over the suggestion and nothing
  // is paid, so 3 gems remain.
  user.data().setGem(3);
  auto o = suggest("ans");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->price, 4);
  EXPECT_EQ(text(at("dialog.recommandBooster", "dialog.btnYes")), "4");
  EXPECT_EQ(text(at("dialog.recommandBooster", "dialog.lblAmount")), "X3");
  ASSERT_TRUE(driver.tap(at("dialog.recommandBooster", "dialog.btnYes")));
  settle(10);
  EXPECT_TRUE(scene("dialog.shopVendor"));
  EXPECT_EQ(scene("dialog.shopVendor")->opt.data.value("tabValue", ""), "gem");
  EXPECT_TRUE(isShown("dialog.recommandBooster"));
  EXPECT_EQ(user.data().gem(), 3);
  EXPECT_EQ(sounds().back(), "click_2");
}

TEST_F(BoosterSuggestion, EnoughGemsBuyThreeSavedAndUploaded) {
  hold("booster_ans", 0);
  user.data().setGem(4);
  const int uploadsBefore = uploads;
  suggest("ans");
  ASSERT_TRUE(driver.tap(at("dialog.recommandBooster", "dialog.btnYes")));
  // Two frames only: the 4 gems are spent and the 3 boosters held before the dialog has gone.
  settle(2);
  EXPECT_EQ(user.data().gem(), 0);
  EXPECT_EQ(held("booster_ans"), 3);
  // Reads the save file, not the memory. An amount that is missing or no number becomes -1 and
  // cannot pass for the expected 0.
  EXPECT_EQ(toNumber(readSaved("_USER.es").value("gem", Json())).value_or(-1), 0);
  ASSERT_TRUE(gone("dialog.recommandBooster"));
  EXPECT_GT(uploads, uploadsBefore);
  EXPECT_TRUE(b->toggle("ans")->isChecked);
  const std::vector<std::string> s = sounds();
  // The purchase sound only has to occur somewhere, since checking the toggle plays "blip" after
  // it.
  EXPECT_NE(std::find(s.begin(), s.end(), "click_3"), s.end());
  EXPECT_EQ(s.back(), "blip");
}

TEST_F(BoosterSuggestion, ClosePathsAndTheirSoundsLeaveTheBoosterUnchecked) {
  hold("booster_ans", 1);
  const struct Case {
    const char* what;
    std::function<bool(OfferTest&)> close;
    const char* sound;
  } cases[] = {
      {"backdrop", [](OfferTest& t) { return t.tapBackdrop(); }, "click_3"},
      {"close mark", [](OfferTest& t) { return t.driver.tap(at("dialog.recommandBooster", "dialog.closeTouch")); }, "click_2"},
      {"back key", [](OfferTest& t) {
         // The key press gives no result to test, so the lambda reports success and the checks on
         // the sound and the closing decide.
         t.driver.pressKey("back");
         return true;
       }, "click_2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    suggest("ans");
    ASSERT_TRUE(c.close(*this));
    settle(2);
    EXPECT_EQ(sounds().back(), c.sound);
    ASSERT_TRUE(gone("dialog.recommandBooster"));
    EXPECT_FALSE(b->toggle("ans")->isChecked);
    EXPECT_TRUE(isShown("dialog.showBoss"));
    // The boss screen is closed as well, so the next case starts from a new one with its own
    // toggles.
    b->hide();
    ASSERT_TRUE(gone("dialog.showBoss"));
  }
}

TEST_F(EntranceTicket, FiveGemsBuyATicketAndTheMatchStarts) {
  hold("ticket", 0);
  user.data().setGem(5);
  auto o = ticket();
  ASSERT_TRUE(o);
  EXPECT_EQ(text(at("dialog.useTicket", "dialog.title")), "入場卷");
  EXPECT_EQ(text(at("dialog.useTicket", "dialog.desc")), "金幣不足時，免費進行比賽");
  EXPECT_EQ(text(at("dialog.useTicket", "dialog.btnYes")), "5");
  ASSERT_TRUE(driver.tap(at("dialog.useTicket", "dialog.btnYes")));
  settle(5);
  EXPECT_EQ(user.data().gem(), 0);
  // The ticket is bought and chosen in one press: 5 gems become 0, one ticket is held and
  // GAME().ticket is 1, with the ticket still in stock.
  EXPECT_EQ(held("ticket"), 1);
  EXPECT_EQ(GAME().ticket, 1);
  EXPECT_EQ(count("dialog.match"), 1);
  EXPECT_EQ(sounds().back(), "start");
}

TEST_F(EntranceTicket, AHeldTicketIsUsedAndShortGemsOpenTheShop) {
  hold("ticket", 2);
  user.data().setGem(0);
  ticket();
  EXPECT_EQ(text(at("dialog.useTicket", "dialog.btnYes")), "使用");
  ASSERT_TRUE(driver.tap(at("dialog.useTicket", "dialog.btnYes")));
  settle(5);
  EXPECT_EQ(GAME().ticket, 1);
  EXPECT_EQ(held("ticket"), 2) << "the matchmaking takes it";
  EXPECT_EQ(count("dialog.match"), 1);
  ASSERT_TRUE(gone("dialog.useTicket"));
  b->hide();
  ASSERT_TRUE(gone("dialog.showBoss"));

  hold("ticket", 0);
  user.data().setGem(4);
  // The first half left this at 1; without the reset the check for 0 below would fail even though
  // no ticket was used.
  GAME().ticket = 0;
  ticket();
  ASSERT_TRUE(driver.tap(at("dialog.useTicket", "dialog.btnYes")));
  settle(10);
  EXPECT_TRUE(scene("dialog.shopVendor"));
  EXPECT_TRUE(isShown("dialog.useTicket"));
  EXPECT_EQ(GAME().ticket, 0);
  // The count runs over the whole test, so 1 is the match of the first half and means that no
  // second one opened.
  EXPECT_EQ(count("dialog.match"), 1);
}

TEST_F(EntranceTicket, TheBackKeyResetsTheBossScreensYes) {
  setLevel(8);
  const StagePtr ny = stage("new_york");
  // With no coins at level 8, Yes leads to the ticket dialog instead of the match. The button
  // stays pressed beneath it, and the back key has to release it or the player could not press Yes
  // again.
  user.data().setCoin(0);
  b = openBoss("new_york", 1);
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.btnYes"));
  settle(40);
  ASSERT_TRUE(isShown("dialog.useTicket"));
  EXPECT_TRUE(b->btnYes->cover()) << "pressed";
  driver.pressKey("back");
  settle(2);
  EXPECT_EQ(sounds().back(), "click_2");
  ASSERT_TRUE(gone("dialog.useTicket"));
  EXPECT_FALSE(b->btnYes->cover()) << "reset";
  EXPECT_TRUE(isShown("dialog.showBoss"));
}

TEST_F(OfferTest, Screenshots) {
  hold("booster_ans", 0);
  user.data().setGem(12);
  suggest("ans");
  shoot("booster-suggestion.png");
  // Both screens are closed before the second picture, so nothing of the suggestion shows behind
  // the ticket.
  offer("dialog.recommandBooster")->hide();
  gone("dialog.recommandBooster");
  b->hide();
  gone("dialog.showBoss");
  setLevel(8);
  hold("ticket", 1);
  ticket();
  shoot("entrance-ticket.png");
}

}  // namespace
}  // namespace morvane::testing
