// The item bag and the item dialog through the test driver, against the local server: which cells
// show and react, the badges on both ways out, a refresh in place; the batch choices, every action
// with its alerts and refusals, the reveal of a batch of bags; payment and grant kept together when
// the dialog goes early, one payment for a double press; screens/item-list.png, item-pearl.png and
// item-batch.png.
#include <gtest/gtest.h>

#include "src/dialog/item.hpp"
#include "tests/src/dialog/item_world.hpp"

namespace morvane::testing {
namespace {

using ItemBag = ItemWorld;
using ItemUse = ItemWorld;

// Three rules meet here: the gem cell stays at full strength even at x0, an ordinary item at 0
// turns half transparent, and a deprecated item at 0 has no cell at all.
TEST_F(ItemBag, TheGemCellStaysActiveUsedUpItemsGoGreyAndDeprecatedOnesGo) {
  give("pearl", 0);
  give("candle_1", 0);  // deprecated, used up
  give("candle_2", 2);  // deprecated, still held
  openBag();
  EXPECT_TRUE(driver.find(cell("gem")));
  EXPECT_EQ(text(cell("gem") + ".amount"), "x0");
  EXPECT_EQ(cellAlpha("gem"), 1);
  EXPECT_EQ(cellAlpha("pearl"), 0.5);
  EXPECT_FALSE(driver.find(cell("candle_1")));
  EXPECT_TRUE(driver.find(cell("candle_2")));

  ASSERT_TRUE(tap(cell("pearl")));
  // Leaves time for a dialog to come up, so that its absence means something.
  steps(30);
  EXPECT_FALSE(scene("dialog.item")) << "an inert cell ignores the tap";
  // Marked new by hand, so the change back to normal can be seen.
  item("gem")->status = data::status::isNew;
  ASSERT_TRUE(tap(cell("gem")));
  ASSERT_TRUE(until([&] { return shown("dialog.gemList"); }, 300));
  EXPECT_EQ(item("gem")->status, data::status::normal) << "the table was given the gem row";
  // One click for two taps, so the tap on the grey pearl cell made no sound either.
  EXPECT_EQ(count("click_3"), 1);
  EXPECT_TRUE(shown("dialog.itemList")) << "the bag stays under the table";
}

TEST_F(ItemBag, ClosingClearsEveryItemBadgeAlsoOfCellsNeverDrawn) {
  for (const auto& row : data::items(user().ds()))
    if (row->code != "gem") give(row->code, 1);
  // The ticket stands in the last row, outside the view, so its badge must go although the player
  // never scrolled to it.
  const int last = item("ticket")->id;
  // Checked beforehand, or the test could pass without there ever having been a badge to clear.
  ASSERT_TRUE(BADGE().has("item", last));
  openBag();
  auto far = std::dynamic_pointer_cast<dialog::GridCell>(driver.get(cell("ticket")));
  ASSERT_TRUE(far);
  // Half a cell off the centre gives the upper edge, so the whole cell is outside the view.
  EXPECT_GT(far->y() - far->cellHeight / 2, bag()->scrollView->height()) << "the last row lies below the view";
  EXPECT_TRUE(driver.find(cell("gold") + ".new"));
  // The main scene sleeps for as long as the bag is open and must wake once it closes.
  EXPECT_TRUE(storyboard().getScene("t.main")->isSleeping);

  ASSERT_TRUE(tap("'src.dialog.itemList'.fullscreenDialog.btnClose"));
  ASSERT_TRUE(gone("dialog.itemList"));
  EXPECT_FALSE(storyboard().getScene("t.main")->isSleeping);
  // Reading the file again discards what is in memory, so a badge that was cleared without being
  // saved would return.
  BADGE().load();  // what the saved file holds
  for (const auto& row : data::items(user().ds())) EXPECT_FALSE(BADGE().has("item", row->id)) << row->code;
}

TEST_F(ItemBag, AnExchangeRefreshesTheOpenBagInPlace) {
  for (const auto& row : data::items(user().ds()))
    if (row->code != "gem") give(row->code, 3);
  // Overrides the 3 given in the loop. One exchange costs 20 pearls, which takes 45 to 25 and the
  // gems from 7 to 8.
  give("pearl", 45);
  // A used-up item, so the picture shows a grey cell too.
  item("dice_1")->amount.set(0);
  user().data().setGem(7);
  for (const char* f : {"tutorItem", "tutorSkill"}) user().data().flag[f] = 1;  // the tab bar shows
  openBag();
  shoot("item-list.png");
  auto view = bag()->scrollView;
  // Moves the list off its starting position at once, so a refresh that rebuilt it from the top
  // would be noticed.
  view->scrollTo({.y = -30, .time = 0});
  steps(10);
  openItem("pearl");
  shoot("item-pearl.png");
  ASSERT_TRUE(tap(atItem("dialog.btnYes")));
  ASSERT_TRUE(gone("dialog.item"));
  EXPECT_EQ(held("pearl"), 25);
  EXPECT_EQ(user().data().gem(), 8);
  // The bag was never closed, so these texts show that the open cells were updated.
  EXPECT_EQ(text(cell("pearl") + ".amount"), "x25");
  EXPECT_EQ(text(cell("gem") + ".amount"), "x8");
  EXPECT_EQ(view->getScrollXY().second, -30) << "the same scroll position";
  EXPECT_FALSE(isScreenLocked());
}

TEST_F(ItemBag, LeavingByTheTabBarSavesTheBadgesAndLeavesTheMainSceneAsleep) {
  for (const char* f : {"tutorItem", "tutorSkill"}) user().data().flag[f] = 1;
  give("gold", 2);
  openBag();
  ASSERT_TRUE(driver.tap("'src.dialog.itemList'.dialogNavigator.skillList"));
  // Loaded straight after the tap, before any further time passes, so the save has to happen in
  // the tap itself.
  BADGE().load();
  EXPECT_FALSE(BADGE().has("item", item("gold")->id)) << "cleared and saved before the next dialog opens";
  // The bag is still there 300 after the tap and gone at 400, so the change of dialog waits for
  // its exit.
  driver.advance(300);
  EXPECT_TRUE(scene("dialog.itemList"));
  driver.advance(100);
  EXPECT_FALSE(scene("dialog.itemList"));
  EXPECT_TRUE(until([&] { return shown("dialog.skillList"); }, 300));
  // The next dialog takes over directly, so the main scene must not wake in between.
  EXPECT_TRUE(storyboard().getScene("t.main")->isSleeping);
}

// A batch starts at 2, since a single one is what the ordinary button does. At 20 pearls a gem, 45
// pearls make 2 gems and one choice, while 39 make 1 and none. 10000 gold stop at 100 choices, 2
// to 101, and 10 small bags stop at 6.
TEST_F(ItemUse, BatchChoices) {
  const struct Case {
    const char* code;
    double held;
    std::vector<int> ks;  // first and last k, empty: no "連續"
    std::size_t count;
    const char* first;
  } cases[] = {
      {"pearl", 45, {2, 2}, 1, "連換 2 個寶石"},
      {"pearl", 39, {}, 0, ""},
      {"gold", 2, {2, 2}, 1, "連換 2 個黃金"},
      {"gold", 1, {}, 0, ""},
      {"gold", 10000, {2, 101}, 100, "連換 2 個黃金"},
      {"chest_1", 10, {2, 6}, 5, "連開 2 個小福袋"},
      {"chest_1", 1, {}, 0, ""},
      {"chest_2", 2, {2, 2}, 1, "連開 2 個中福袋"},
      {"chest_3", 10, {2, 2}, 1, "連開 2 個大福袋"},
      {"chest_4", 10, {}, 0, ""},
      {"dice_1", 10, {}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " x" + numberToText(c.held));
    auto row = item(c.code);
    row->amount.set(c.held);
    const auto choices = dialog::batchChoices(*row, "寶石");
    ASSERT_EQ(choices.size(), c.count);
    // front() and back() must not be called on an empty list.
    if (c.count == 0) continue;
    EXPECT_EQ(choices.front().k, c.ks[0]);
    EXPECT_EQ(choices.back().k, c.ks[1]);
    EXPECT_EQ(choices.front().text, c.first);
  }
}

TEST_F(ItemUse, PearlsAndGoldThroughTheDialog) {
  // One short of the 20 pearls a gem costs, so the shortage comes to 19 - 20 = -1.
  give("pearl", 19);
  ASSERT_EQ(item("pearl")->status, data::status::isNew);
  openItem("pearl");
  EXPECT_EQ(item("pearl")->status, data::status::normal) << "600 ms after entering";
  EXPECT_EQ(text(atItem("dialog.btnYes")), "兌換");
  EXPECT_FALSE(driver.find(atItem("dialog.btnBatch")));
  ASSERT_TRUE(tap(atItem("dialog.btnYes")));
  ASSERT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
  // The shortage dialog keeps what the price of 20 pearls lacks.
  EXPECT_EQ(scene("dialog.resourceNotEnough")->opt.data["shortage"],
            Json::array({{{"type", "item"}, {"code", "pearl"}, {"amount", -1}}}));
  EXPECT_EQ(held("pearl"), 19);
  EXPECT_TRUE(gone("dialog.item"));
  // Both scenes are removed by hand, so the gold half starts without leftovers.
  storyboard().removeScene("dialog.resourceNotEnough");
  storyboard().removeScene("dialog.itemList");
  steps(5);

  give("gold", 2);
  const double coins = user().data().coin();
  openItem("gold");
  EXPECT_EQ(batchRows(), (std::vector<std::string>{"連換 2 個黃金", "取消"}));
  shoot("item-batch.png");
  // Row 1 is the batch of 2, and at 200 coins each that brings 400. The other row cancels.
  ASSERT_TRUE(pickRow(1));
  EXPECT_EQ(user().data().coin(), coins + 400);
  EXPECT_EQ(held("gold"), 0);
  EXPECT_TRUE(gone("dialog.item"));
  // Restores the saved state, so coins that were added in memory alone would be missing.
  user().load();  // what the saved file holds
  EXPECT_EQ(user().data().coin(), coins + 400);
}

// Payment and contents are settled at the press, and the reveal afterwards merely shows them. The
// small bags give one drop each, 6 for 6, and the middle ones two each, 4 for 2.
TEST_F(ItemUse, ABatchOfBagsOpensIntoOneReveal) {
  const struct {
    const char* code;
    double held;
    // The choices start at 2, so row 5 stands for 6 bags and row 1 for 2.
    int row;  // the picker row chosen
    int bags;
    std::size_t drops;
  } cases[] = {{"chest_1", 10, 5, 6, 6}, {"chest_2", 2, 1, 2, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    give(c.code, c.held);
    openItem(c.code);
    EXPECT_EQ(text(atItem("dialog.btnYes")), "使用");
    // Called for its effect and not for its result: it brings up the picker in which pickRow then
    // chooses.
    batchRows();
    ASSERT_TRUE(pickRow(c.row));
    ASSERT_TRUE(scene("dialog.item"));
    // Noted before the reveal appears, but checked later, because the drops are not known until
    // then.
    const double atPress = held(c.code);
    ASSERT_TRUE(until([&] { return shown("dialog.lottery"); }, 300));
    const Json drops = scene("dialog.lottery")->opt.data["drop"];
    EXPECT_EQ(drops.size(), c.drops);
    // A bag may contain bags of its own kind, so those are added back: of 10 bags 6 are opened,
    // which leaves 4 plus any that were dropped.
    EXPECT_EQ(atPress, c.held - c.bags + dropped(drops, c.code)) << "paid and granted at the press";
    EXPECT_FALSE(scene("dialog.item")) << "gone at once under the reveal";
    EXPECT_FALSE(isScreenLocked());
    storyboard().removeScene("dialog.lottery");
    storyboard().removeScene("dialog.itemList");
    steps(5);
  }
}

// The cases run in order and share the player's state, so they cannot be rearranged freely. The
// dice go from 2 to 1 over the first two, and the refill case uses the effect that the case before
// it set.
TEST_F(ItemUse, BuffsFillsHintsAndRefusals) {
  give("dice_1", 2);
  give("booster_ans", 1);
  give("ticket", 1);
  give("candle_1", 2);
  auto candle = item("candle_1");
  // The cases write other effects into the shared candle record, so the real one is kept here and
  // put back at the end.
  const data::ItemEffect kept = candle->effect;
  const struct Case {
    const char* name;
    const char* code;
    std::function<void()> before;
    const char* title;  // of the alert; null: none
    const char* msg;
    double heldAfter;
    std::function<void()> check;
  } cases[] = {
      {"a drop buff runs", "dice_1", [&] { user().data().buff["drop_count"] = 1; }, "稍候再試", "能力已經啟用", 2,
       [&] { EXPECT_EQ(user().data().buff["drop_count"], 1); }},
      {"the dice start a drop buff", "dice_1", [&] { user().data().buff["drop_count"] = 0; }, nullptr, nullptr, 1,
       [&] {
         EXPECT_EQ(user().data().buff["drop_id"], item("dice_1")->id);
         // The refused case and this one differ solely in the count left on the running buff: 1
         // blocks, 0 lets the dice start it anew at 2.
         EXPECT_EQ(user().data().buff["drop_count"], 2);
         EXPECT_TRUE(gone("dialog.itemList")) << "a buff closes the bag too";
       }},
      {"booster", "booster_ans", [] {}, "能力增幅道具提示", "請於挑戰關主時再啟用", 1, [] {}},
      {"ticket", "ticket", [] {}, "入場卷提示", "挑戰關主，金幣不夠時才能啟用", 1, [] {}},
      {"superpower full", "candle_1",
       [&] {
         // Turns the candle into a refill of superpower. At 100 it is refused and the candle kept,
         // at 30 it fills up to 100 and one candle is used.
         candle->effect = data::ItemEffect{.action = "fill", .fillName = "sp", .value = 100};
         user().data().attrs.set("sp", 100);
       },
       "稍候再試", "目前超能力已經100%, 不需要補充", 2, [] {}},
      {"superpower refilled", "candle_1", [&] { user().data().attrs.set("sp", 30); }, nullptr, nullptr, 1,
       [&] { EXPECT_EQ(user().data().attrs.number("sp"), 100); }},
      {"fill of another attribute", "candle_1",
       [&] {
         // A fill of anything but superpower changes nothing and uses nothing up: coins stay 0,
         // superpower stays 30, and the candle refilled before leaves 1.
         candle->effect = data::ItemEffect{.action = "fill", .fillName = "coin", .value = 100000};
         user().data().attrs.set("sp", 30);
       },
       nullptr, nullptr, 1,
       [&] {
         EXPECT_EQ(user().data().coin(), 0);
         EXPECT_EQ(user().data().attrs.number("sp"), 30);
       }},
      {"unknown buff type", "candle_1", [&] { candle->effect = data::ItemEffect{.action = "buff", .buffType = "luck", .count = 9}; },
       nullptr, nullptr, 1, [&] { EXPECT_FALSE(user().data().buff.contains("luck_count")); }},
  };
  // Starting from 0 makes any coins granted by the coin fill visible.
  user().data().setCoin(0);
  // Taken by reference, because the address of `c` picks out the first case further down, and a
  // copy would never match.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    openItem(c.code);
    ASSERT_TRUE(tap(atItem("dialog.btnYes")));
    if (c.title) {
      ASSERT_TRUE(until([&] { return shown("dialog.alert"); }, 300));
      EXPECT_EQ(text("'src.dialog.alert'.title"), c.title);
      EXPECT_EQ(text("'src.dialog.alert'.msg"), c.msg);
      // The alert is removed by hand, so it neither covers the next case nor satisfies its wait.
      storyboard().removeScene("dialog.alert");
    }
    EXPECT_TRUE(gone("dialog.item"));
    EXPECT_EQ(held(c.code), c.heldAfter);
    c.check();
    // (Only the first play of a sound is named reliably by the null back end.)
    if (&c == &cases[0]) {
      EXPECT_EQ(count("rival_wrong"), 1);
    }
    EXPECT_FALSE(isScreenLocked());
    storyboard().removeScene("dialog.itemList");
    steps(5);
  }
  candle->effect = kept;
}

// Payment and gift belong to the press, not to the animation after it, so a dialog that is removed
// early must leave both done. 40 pearls become 20 and 3 gems become 4.
TEST_F(ItemUse, ARemovalBeforeTheGiftFloatsKeepsPaymentAndGiftTogether) {
  give("pearl", 40);
  user().data().setGem(3);
  openItem("pearl");
  ASSERT_TRUE(tap(atItem("dialog.btnYes"), 1));  // the press and one frame: well within the 80 ms
  // The dialog has to be there still, or the removal below would come after its normal end and
  // prove nothing.
  ASSERT_TRUE(scene("dialog.item"));
  storyboard().removeScene("dialog.item");
  steps(60);
  EXPECT_FALSE(isScreenLocked()) << "the removed dialog gave the screen back";
  // Both amounts are read from the saved file, so the save cannot have been waiting for the
  // animation.
  user().load();
  EXPECT_EQ(item("pearl")->amount.get(), 20);
  EXPECT_EQ(user().data().gem(), 4);
}

TEST_F(ItemUse, ADoublePressPaysOnce) {
  // 60 pearls would pay for three exchanges, so a second payment would not fail for want of pearls
  // but show as 20 left instead of 40.
  give("pearl", 60);
  openItem("pearl");
  pressTwice(atItem("dialog.btnYes"));
  ASSERT_TRUE(gone("dialog.item"));
  EXPECT_EQ(held("pearl"), 40);
  EXPECT_EQ(user().data().gem(), 1);
}

// Gems and ancient coins have no item dialog of their own: it gives way to the matching table,
// also when it is opened without the bag.
TEST_F(ItemUse, GemsAndAncientCoinsGoToTheirTablesWhoeverOpensTheDialog) {
  give("ancoin", 5);
  user().data().setGem(2);
  const double coins = user().data().coin();
  for (const char* code : {"gem", "ancoin"}) {
    SCOPED_TRACE(code);
    const std::string table = std::string(code) == "gem" ? "dialog.gemList" : "dialog.ancoinList";
    item(code)->status = data::status::isNew;
    // A cell made by hand with nothing but its row, standing in for the one a tap in the bag would
    // pass on.
    auto c = std::make_shared<dialog::GridCell>();
    c->row = item(code);
    storyboard().showOverlay("dialog.item", {.options = dialog::ItemCellRef{.cell = c}});
    ASSERT_TRUE(gone("dialog.item"));
    ASSERT_TRUE(until([&] { return shown(table); }, 300));
    EXPECT_EQ(item(code)->status, data::status::normal) << "the table was given the cell's row";
    steps(40);  // entered: the backdrop takes taps
    // Coordinates count from the middle of the screen, so this point lies 3 units inside a corner,
    // away from the table.
    ASSERT_TRUE(driver.tap(-W() / 2 + 3, H() / 2 - 3));  // the backdrop closes it
    ASSERT_TRUE(gone(table));
  }
  // Passing through the item dialog and closing the table must neither cost nor give anything.
  EXPECT_EQ(user().data().coin(), coins);
  EXPECT_EQ(user().data().gem(), 2);
  EXPECT_EQ(held("ancoin"), 5);
}

}  // namespace
}  // namespace morvane::testing
