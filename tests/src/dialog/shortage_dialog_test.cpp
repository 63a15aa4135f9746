// The shortage dialog through the test driver: its titles, amounts and routes as a table, where each
// button, the backdrop and the back key lead, and screens/shortage-safe.png.
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "src/_USER.hpp"
#include "tests/src/dialog/economy_world.hpp"

namespace morvane::testing {
namespace {

// Drives the shortage dialog with one known balance, 2000 coins and 10 gems, so each missing
// amount can be worked out by hand. The fixture puts a single strongbox in the user's list, and a
// test picks the route by changing its deposit and its unlock flag before opening the dialog. The
// first test reads the opened dialog as a table of cases, the second follows each way out to the
// scene it leads to, and the last takes a picture. Within a test, the dialog has to be gone before
// it is opened again, because the parts are looked up under one fixed id.
struct ShortageDialog : EconomyWorld {
  static constexpr const char* kId = "'src.dialog.resourceNotEnough'";
  std::shared_ptr<data::SafeRecord> safe;
  int safeVendorOpened = 0;

  ShortageDialog() {
    safe = rowAs<data::SafeRecord>(ds.find("safe", 1));
    safe->status = data::status::normal;
    // Replacing the whole list leaves this record as the one strongbox, so the deposit the dialog
    // shows is exactly safe->coin.
    user.data().safeList = {safe};
    user.data().attrs.set("coin", 2000);
    user.data().attrs.set("gem", 10);
    // The strongbox pop-up is a later screen: a recording stand-in takes its id here.
    registerSceneModule("src.dialog.safeVendor", [this] {
      ++safeVendorOpened;
      ScenePtr s = storyboard().newScene();
      s->isAutoRemove = true;
      return s;
    });
  }
  // Both conditions of the strongbox route are set here: enough coins deposited and the tutorSafe
  // flag at 1. Call it before showing the dialog; a later change needs a refresh to appear.
  void deposit(double coins, bool unlocked = true) {
    safe->coin = coins;
    user.data().flag["tutorSafe"] = unlocked ? 1 : 0;
  }
  std::string part(const std::string& path) const { return std::string(kId) + ".dialog." + path; }
};

TEST_F(ShortageDialog, TitlesAmountsAndRoutes) {
  // Missing amounts are price minus balance: 3500 - 2000 = 1,500 coins, 30 - 10 = 20 gems, 2600 -
  // 2000 = 600 for the entry fee. The strongbox route needs a deposit of at least the missing
  // coins, so 1500 passes and 1499 falls back to "coin". A missing gem wins over coins even with
  // 9000 deposited. In the last case the caller's diff is used as given: 5, not 99 - 10 = 89.
  const struct Case {
    const char* what;
    Json data;
    double deposit;
    bool unlocked;
    std::string title;
    std::vector<std::string> missing;
    std::string route;
  } cases[] = {
      {"coins the strongboxes cover", {{"price", {{"coin", 3500}}}}, 2000, true, "金幣不足", {"1,500"}, "safe"},
      {"a deposit equal to the missing coins", {{"price", {{"coin", 3500}}}}, 1500, true, "金幣不足", {"1,500"}, "safe"},
      {"strongboxes still locked", {{"price", {{"coin", 3500}}}}, 2000, false, "金幣不足", {"1,500"}, "coin"},
      {"too little deposited", {{"price", {{"coin", 3500}}}}, 1499, true, "金幣不足", {"1,500"}, "coin"},
      {"coins and gems", {{"price", {{"coin", 3500}, {"gem", 30}}}}, 9000, true, "資源不足", {"1,500", "20"}, "gem"},
      {"one other item with the caller's title", {{"price", "item#ticket=2"}, {"title", "入場券不足"}}, 0, true, "入場券不足",
       {"2"}, "none"},
      {"a pearl", {{"price", "item#pearl=1"}, {"title", "入場券不足"}}, 0, true, "珍珠不足", {"1"}, "none"},
      {"two items", {{"price", "item#ticket=2, item#pearl=1"}}, 0, true, "資源不足", {"2", "1"}, "none"},
      {"an entry fee in coins", {{"title", "入場費不足"}, {"price", {{"coin", 2600}}}}, 0, true, "金幣不足", {"600"}, "coin"},
      {"a diff the caller computed",
       {{"price", {{"gem", 99}}}, {"diff", {{"shortage", Json::array({{{"type", "gem"}, {"code", "gem"}, {"amount", -5}}})}}}},
       0, true, "寶石不足", {"5"}, "gem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    deposit(c.deposit, c.unlocked);
    ScenePtr s = show("dialog.resourceNotEnough", c.data);
    ASSERT_TRUE(isShown("dialog.resourceNotEnough"));
    EXPECT_EQ(text(part("title")), c.title);
    EXPECT_EQ(s->opt.data["route"], c.route);
    for (std::size_t i = 0; i < c.missing.size(); ++i) EXPECT_EQ(text(part("missing.amount" + std::to_string(i + 1))), c.missing[i]);
    // Rows are numbered from 1, so the row after the last expected one must not exist; without
    // this check an extra missing resource would go unnoticed.
    EXPECT_FALSE(driver.exists(part("missing.amount" + std::to_string(c.missing.size() + 1))));
    EXPECT_EQ(text(part("missing.title")), "缺少:");
    EXPECT_EQ(driver.exists(part("btnSafe")), c.route == "safe");
    if (c.route == "safe") {
      EXPECT_EQ(text(part("deposit")), "存款：" + formatMoneyEx(c.deposit));
    }
    EXPECT_EQ(text(part("btnYes")), "確認");
    storyboard().hideOverlay("dialog.resourceNotEnough");
    ASSERT_TRUE(gone("dialog.resourceNotEnough"));
  }
}

TEST_F(ShortageDialog, WhereEachWayOutLeads) {
  // The back key with gems missing: the store pop-up at the gem tab, and this closes.
  show("dialog.resourceNotEnough", {{"price", {{"gem", 30}}}});
  // Opening the dialog plays the warning first; the click checked further down comes from leaving
  // it.
  EXPECT_EQ(sounds().front(), "rival_wrong");
  driver.pressKey("back");
  settle(2);
  ASSERT_TRUE(scene("dialog.shopVendor"));
  EXPECT_EQ(scene("dialog.shopVendor")->opt.data["tabValue"], "gem");
  EXPECT_EQ(sounds().back(), "click_2");
  EXPECT_TRUE(gone("dialog.resourceNotEnough"));
  storyboard().hideOverlay("dialog.shopVendor");
  ASSERT_TRUE(gone("dialog.shopVendor"));

  // The backdrop with coins missing and nothing deposited: the coin tab.
  deposit(0);
  // With a deposit of 0 the 7000 missing coins can't come from the strongbox, which leaves the
  // store.
  show("dialog.resourceNotEnough", {{"price", {{"coin", 9000}}}});
  tapBackdrop();
  settle(2);
  ASSERT_TRUE(scene("dialog.shopVendor"));
  EXPECT_EQ(scene("dialog.shopVendor")->opt.data["tabValue"], "coin");
  EXPECT_TRUE(gone("dialog.resourceNotEnough"));
  storyboard().hideOverlay("dialog.shopVendor");
  ASSERT_TRUE(gone("dialog.shopVendor"));

  // The strongboxes: "保險箱" opens their pop-up; the deposit line follows the shared refresh.
  deposit(2000);
  show("dialog.resourceNotEnough", {{"price", {{"coin", 3500}}}});
  // The record changes while the dialog is already open, so the new text can come only from the
  // shared refresh. 25000 is written in units of ten thousand, hence 2.5萬.
  safe->coin = 25000;
  UTIL().updateAllResourceInfo();
  EXPECT_EQ(text(part("deposit")), "存款：2.5萬");
  driver.tap(part("btnSafe"));
  EXPECT_TRUE(gone("dialog.resourceNotEnough"));
  EXPECT_EQ(safeVendorOpened, 1);
  EXPECT_FALSE(scene("dialog.shopVendor"));
  storyboard().hideOverlay();
  settle(60);

  // Only items missing: "確認" only closes.
  show("dialog.resourceNotEnough", {{"price", "item#ticket=2"}});
  driver.tap(part("btnYes"));
  EXPECT_TRUE(gone("dialog.resourceNotEnough"));
  EXPECT_FALSE(scene("dialog.shopVendor"));

  // Nothing missing: it closes at once.
  storyboard().showOverlay("dialog.resourceNotEnough", {.data = {{"price", {{"coin", 1}}}}});
  // One coin against a balance of 2000 leaves nothing to report, so the dialog has to go away with
  // no button pressed and no store opened.
  EXPECT_TRUE(gone("dialog.resourceNotEnough", 60));
  EXPECT_FALSE(scene("dialog.shopVendor"));
}

TEST_F(ShortageDialog, WritesTheStrongboxScreen) {
  eng::device().setPixelSize(640, 960);
  loadScreenHelpers([](const std::string&) {});
  // A deposit of 2000 covers the 1,500 missing coins, so the picture includes the strongbox button
  // and the deposit line.
  deposit(2000);
  show("dialog.resourceNotEnough", {{"price", {{"coin", 3500}}}});
  settle(60);
  shoot("shortage-safe.png");
}

}  // namespace
}  // namespace morvane::testing
