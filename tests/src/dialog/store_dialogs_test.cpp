// The product list and the store screens without purchases: the promotional pack by the counters
// and the wall clock, ids the catalogue lacks, the tabs, the full-screen store and the pop-up, the
// special offer; screens/shop-coin.png, screens/shop-vendor-gem.png and screens/sale.png.
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "lib/i18n.hpp"
#include "src/_USER.hpp"
#include "src/ui/iapList.hpp"
#include "src/ui/smallGemCoin.hpp"
#include "tests/src/dialog/economy_world.hpp"

namespace morvane::testing {
namespace {

// Checks the product list on its own and inside the full-screen store, the pop-up and the special
// offer. The list tests set up what the list reads (user flags, wall clock, language table), cause
// a redraw through a tab change or an update, and read the card ids back in order. The state has
// to be in place before that redraw, because a drawn list does not follow later changes by itself.
// The dialog tests open a scene, drive it with taps and keys, and check both the scene and what it
// leaves behind: the sleeping main scene, the bag's refresh calls, the sounds.
struct StoreWorld : EconomyWorld {
  // The list comes back with no tab chosen; callers pick one with setTabValue before they rely on
  // the cards.
  std::shared_ptr<IapList> list() {
    auto l = IapList::make({.scene = main});
    main->insert(l);
    return l;
  }
  // Product ids in card order, so front() is the slot a promotional pack takes when there is one.
  // The first five characters of each card id are cut off; an id shorter than that would make
  // substr throw.
  static std::vector<std::string> ids(const IapList& l) {
    std::vector<std::string> out;
    for (const auto& c : l.cards()) out.push_back(c->id().substr(5));
    return out;
  }
  // Writes the flags only. The cards change at the next setTabValue, not here.
  void counters(double packMix, double big) {
    user.data().flag["iap_pack_mix"] = packMix;
    user.data().flag["iap_889"] = big;
  }
  // Null when the scene is not there or holds no list, as dynamic_cast passes a null pointer
  // through. The bare pointer does not keep the list alive, so fetch it again after the scene has
  // been closed and reopened.
  IapList* listOf(const std::string& sceneName) {
    auto* holder = dynamic_cast<HasIapList*>(scene(sceneName).get());
    return holder ? holder->iapList() : nullptr;
  }
};

using IapListTest = StoreWorld;
using ShopDialog = StoreWorld;
using SaleDialog = StoreWorld;

// The first counter moves both tabs along the ladder: 0 gives the flash pack, 1 and 2 the second
// mix pack, 3 and 4 the third, 5 and 6 the vip pack, and from 7 on there is no pack. The second
// counter acts on the coin tab alone: at 2 or more the coin tab shows the vip pack whatever the
// first one says, as 9/3 shows, while the gem tab still follows the first.
TEST_F(IapListTest, ThePackLadderOverBothCounters) {
  auto l = list();
  const struct {
    double packMix, big;
    const char *coin, *gem;
  } cases[] = {
      {0, 0, "pack_flash_1", "pack_flash_1"}, {1, 0, "pack_mix_2", "pack_mix_2"}, {2, 0, "pack_mix_2", "pack_mix_2"},
      {3, 0, "pack_mix_3", "pack_mix_3"},     {4, 0, "pack_mix_3", "pack_mix_3"}, {5, 0, "pack_vip_1", "pack_vip_1"},
      {6, 0, "pack_vip_1", "pack_vip_1"},     {7, 0, "coin_30000", "gem_120"},    {0, 1, "pack_flash_1", "pack_flash_1"},
      {0, 2, "pack_vip_1", "pack_flash_1"},   {9, 3, "pack_vip_1", "gem_120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.packMix) + "/" + std::to_string(c.big));
    counters(c.packMix, c.big);
    l->setTabValue("coin");
    EXPECT_EQ(ids(*l).front(), c.coin);
    // A pack is one card more than the three regular ones. rfind with position 0 is a prefix test:
    // "pack_vip_1" expects 4 cards, "coin_30000" expects 3.
    EXPECT_EQ(ids(*l).size(), std::string(c.coin).rfind("pack_", 0) == 0 ? 4u : 3u);
    l->setTabValue("gem");
    EXPECT_EQ(ids(*l).front(), c.gem);
  }
  // The last row, 9/3, leaves the gem tab without a pack, so the regular products stand alone in
  // catalogue order.
  EXPECT_EQ(ids(*l), (std::vector<std::string>{"gem_120", "gem_650", "gem_1400"}));
}

// The second chest pack runs from Friday 17:00 through Sunday 23:59 local time. The rows sit on
// both sides of each edge: Friday 16:59 and 17:00, Sunday 23:59 and Monday 0:00.
TEST_F(IapListTest, TheChestPackFollowsTheLocalClockAtEachRedraw) {
  auto l = list();
  eng::WallClock& wall = rt.engine.wall();
  // 1 January 2027 is a Friday.
  const auto at = [&](int day, int hour, int min) {
    // The fields are taken as local time, since the weekday and hour that choose the pack are
    // local ones.
    wall.set(wall.fromLocal({.year = 2027, .month = 1, .day = day, .hour = hour, .min = min}));
  };
  const struct {
    int day, hour, min;
    const char* pack;
  } cases[] = {{1, 16, 59, "pack_chest_1"}, {1, 17, 0, "pack_chest_2"}, {2, 0, 0, "pack_chest_2"},
               {3, 23, 59, "pack_chest_2"}, {4, 0, 0, "pack_chest_1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pack + std::string(" on day ") + std::to_string(c.day));
    at(c.day, c.hour, c.min);
    l->setTabValue("chest");
    EXPECT_EQ(ids(*l), (std::vector<std::string>{c.pack, "chest_pack_1", "chest_pack_3"}));
  }
  // The turn of the hour alone redraws nothing.
  at(1, 16, 59);
  l->setTabValue("chest");
  // Takes the clock from 16:59 past 17:00. The ten frames after it would expose a list that
  // watched the clock on its own.
  wall.advance(120);
  settle(10);
  EXPECT_EQ(ids(*l).front(), "pack_chest_1");
  // An update redraws the current tab and reads the clock again, so the pack changes without a tab
  // change.
  l->update();
  EXPECT_EQ(ids(*l).front(), "pack_chest_2");
}

TEST_F(IapListTest, IdsTheCatalogueDoesNotHoldAreLeftOut) {
  Json table = *loadLanguageTable("zh_tw");
  // The unknown id stands between two known ones, so the test also shows that the cards after it
  // are still drawn and keep their order.
  table["_IAP"]["list"]["coin"] = {"coin_30000", "coin_gone", "coin_380000"};
  // This is the pack the ladder gives with both counters at 0; without its product the promotional
  // slot has to drop out as well.
  table["_IAP"]["product"].erase("pack_flash_1");
  setLanguage("zh_tw_update", table);  // an update package's table
  auto l = list();
  l->setTabValue("coin");
  EXPECT_EQ(ids(*l), (std::vector<std::string>{"coin_30000", "coin_380000"}));
  EXPECT_NE(logText().find("no product coin_gone"), std::string::npos);

  // A special offer of a product that is not there closes at once.
  storyboard().showOverlay("dialog.sale", {.data = {{"specId", "pack_gone"}}});
  EXPECT_TRUE(gone("dialog.sale", 60));
}

TEST_F(IapListTest, ATapOnAnotherTabRedrawsAndPopsTheCardsIn) {
  auto l = list();
  // With the last argument true the cards are made but stay hidden, and showAnimation must be
  // called to bring them in.
  l->setTabValue("coin", false, true);
  for (const auto& c : l->cards()) EXPECT_FALSE(c->isVisible()) << "quick: hidden until showAnimation";
  l->showAnimation();
  settle(30);
  for (const auto& c : l->cards()) {
    EXPECT_TRUE(c->isVisible());
    EXPECT_DOUBLE_EQ(c->xScale(), 1);
  }
  ASSERT_TRUE(driver.tap("tab.gem"));  // the second tab
  ASSERT_FALSE(l->cards().empty());
  // Three frames land in the middle of the pop-in, where the scale is still below 1; the 30 frames
  // further down are enough for it to end at exactly 1.
  settle(3);
  EXPECT_EQ(l->tabValue(), "gem");
  EXPECT_LT(l->cards().front()->xScale(), 1) << "popping in";
  settle(30);
  EXPECT_DOUBLE_EQ(l->cards().front()->xScale(), 1);
  EXPECT_EQ(sounds().back(), "click_3");
}

TEST_F(ShopDialog, OpensAtTheAskedTabAndKeepsTheMainSceneAsleep) {
  eng::device().setPixelSize(640, 960);
  loadScreenHelpers([](const std::string&) {});
  // Only the store among the full-screen dialogs: no tab bar and a taller list.
  ScenePtr alone = show("dialog.shop", {{"tabValue", "bogus"}});
  // An unknown tab is replaced in the scene's own data, not just ignored when the list is drawn.
  EXPECT_EQ(alone->opt.data["tabValue"], "coin");
  EXPECT_FALSE(driver.find("dialogNavigator")->isVisible());
  // Measured while there is no tab bar, to compare with the second opening, where the bar takes 50
  // from the box.
  const double tallBox = driver.find("'src.dialog.shop'.iapList.box")->height();
  storyboard().hideOverlay("dialog.shop");
  // The first store must be gone before the next show, because a request made while a store is
  // open keeps that store and its tab.
  ASSERT_TRUE(gone("dialog.shop"));

  // With these flags set the second opening has the tab bar.
  for (const char* f : {"tutorSkill", "tutorItem", "tutorSafe"}) user.data().flag[f] = 1;
  ScenePtr shop = show("dialog.shop");
  EXPECT_TRUE(driver.find("dialogNavigator")->isVisible());
  EXPECT_DOUBLE_EQ(driver.find("'src.dialog.shop'.iapList.box")->height(), tallBox - 50);
  IapList* l = listOf("dialog.shop");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->tabValue(), "coin");
  settle(10);
  EXPECT_TRUE(main->isSleeping);
  for (const auto& c : l->cards()) EXPECT_TRUE(c->isVisible());
  shoot("shop-coin.png");

  // The wallet of the store opens nothing.
  auto wallet = std::dynamic_pointer_cast<SmallGemCoin>(driver.find("'src.dialog.shop'.smallGemCoin"));
  ASSERT_TRUE(wallet);
  EXPECT_TRUE(wallet->noShowShop());
  driver.tap(RIGHT(4), wallet->contentBounds().centre().y);
  // Gives a pop-up the frames to appear before its absence is checked.
  settle(2);
  EXPECT_FALSE(scene("dialog.shopVendor"));

  // A second request keeps the open store and its tab.
  storyboard().showOverlay("dialog.shop", {.data = {{"tabValue", "gem"}}});
  EXPECT_EQ(listOf("dialog.shop")->tabValue(), "coin");
  driver.tap("'src.dialog.shop'.fullscreenDialog.btnClose");
  // The main scene is awake again two frames after the tap, checked before the wait for the store
  // to be gone.
  settle(2);
  EXPECT_FALSE(main->isSleeping);
  EXPECT_TRUE(gone("dialog.shop"));
}

TEST_F(ShopDialog, ThePopUpOpensAtItsTabClosesAndRefreshesTheBagBeneath) {
  eng::device().setPixelSize(640, 960);
  loadScreenHelpers([](const std::string&) {});
  std::vector<std::string> bagCalls;
  // A bare scene takes the bag's place and logs the calls in order, with the text passed to
  // buildScrollView, so both the order and the argument can be compared.
  registerSceneModule("src.dialog.itemList", [&] {
    ScenePtr s = storyboard().newScene();
    s->on("buildScrollView", [&](Scene&, const SceneParams& p) { bagCalls.push_back("buildScrollView:" + p.data.get<std::string>()); });
    s->on("updateBadge", [&](Scene&) { bagCalls.push_back("updateBadge"); });
    return s;
  });
  ScenePtr plain = show("dialog.shopVendor");
  EXPECT_EQ(listOf("dialog.shopVendor")->tabValue(), "coin");
  driver.pressKey("back");
  EXPECT_TRUE(gone("dialog.shopVendor"));
  // With no bag open, closing the pop-up calls nothing.
  EXPECT_TRUE(bagCalls.empty());

  // The bag is opened first so that it lies beneath the pop-up when that closes.
  show("dialog.itemList");
  show("dialog.shopVendor", {{"tabValue", "gem"}});
  EXPECT_EQ(listOf("dialog.shopVendor")->tabValue(), "gem");
  settle(10);
  shoot("shop-vendor-gem.png");
  ASSERT_TRUE(driver.tap("'src.dialog.shopVendor'.dialog.btnClose"));
  EXPECT_TRUE(gone("dialog.shopVendor"));
  EXPECT_EQ(bagCalls, (std::vector<std::string>{"buildScrollView:update", "updateBadge"}));
  EXPECT_EQ(sounds().back(), "click_2");

  show("dialog.shopVendor", {{"tabValue", "chest"}});
  tapBackdrop();
  EXPECT_TRUE(gone("dialog.shopVendor"));
}

TEST_F(SaleDialog, OffersTheDefaultPackPulsesAndCancels) {
  eng::device().setPixelSize(640, 960);
  loadScreenHelpers([](const std::string&) {});
  ScenePtr sale = show("dialog.sale");
  // Without a specId the dialog fills in its default product and writes it to its data.
  EXPECT_EQ(sale->opt.data["specId"], "pack_mix_1");
  EXPECT_EQ(text("'src.dialog.sale'.dialog.bubble.slogan"), "最新優惠!!");
  EXPECT_EQ(text("'src.dialog.sale'.dialog.btnYes"), "立刻購買");
  EXPECT_GE(driver.childIds("'src.dialog.sale'.dialog.card").size(), 8u) << "the card's own elements and its button";
  settle(60);
  shoot("sale.png");
  // The pulse: every 2000 ms the label fades to 70 % and back.
  auto label = std::dynamic_pointer_cast<RoundButtonBase>(driver.find("'src.dialog.sale'.dialog.btnYes"))->label;
  double lowest = 1;
  // The lowest alpha over 200 frames is kept, since the frame in which the fade reaches its bottom
  // is not fixed; the 0.02 tolerance covers a bottom that falls between two frames.
  for (int i = 0; i < 200; ++i) {
    rt.engine.step();
    lowest = std::min(lowest, label->alpha());
  }
  EXPECT_NEAR(lowest, 0.7, 0.02);
  driver.tap("'src.dialog.sale'.dialog.btnNo");
  EXPECT_TRUE(gone("dialog.sale"));

  // With `onYes`, "取消" and the back key call it; the backdrop does nothing without auto-cancel.
  int yes = 0;
  show("dialog.sale", {{"isAutoCancel", false}, {"slogan", "限時!"}},
       dialog::SaleOptions{.onYes = [&](Scene&) { ++yes; }});
  tapBackdrop();
  driver.pressKey("back");
  driver.tap("'src.dialog.sale'.dialog.btnNo");
  settle(5);
  // Two calls, one from the back key and one from the button; the backdrop adds none. With onYes
  // set neither of them closes the dialog, so the test has to hide it itself.
  EXPECT_EQ(yes, 2);
  EXPECT_TRUE(isShown("dialog.sale"));
  storyboard().hideOverlay("dialog.sale");
  EXPECT_TRUE(gone("dialog.sale"));
}

}  // namespace
}  // namespace morvane::testing
