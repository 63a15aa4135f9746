/*
 * Builds the real status bar in the "hud" layer and checks its labels, boxes, position and taps
 * while the driver runs frames. A test changes coins or gems in the player record and calls
 * update(): with true the labels jump to the new amounts, without it they roll there in steps at
 * least 50 ms apart. Taps open recording dialogs, which add their name and data to the fixture's
 * list. The player record is reset and the bar's module registered before the bar is built,
 * because the bar is made through its module path.
 */
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "lib/helpers.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "tests/src/ui/recording_dialogs.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {
namespace {

struct StatusBarTest : ::testing::Test {
  // Members are initialised in the order they are declared, so the world has to stay above the
  // user, which is loaded from it.
  WidgetWorld w;
  User& user = loadUser(*w.ds);
  std::vector<OpenedDialog> opened;
  std::shared_ptr<StatusBar> bar;

  StatusBarTest() {
    user.reset();
    registerRecordingDialogs(opened);
    registerStatusBarModule();
    // A module that is missing or of another type would leave the pointer null; the first test
    // asserts this before it uses the bar.
    bar = std::dynamic_pointer_cast<StatusBar>(
        UI({.options = {{"path", "src.ui._STATUSBAR"}}, .parent = storyboard().getLayer("hud")}));
  }
  // Fetched anew at each use, because a reset during a test can put another record in place and a
  // kept reference would go stale.
  UserRecord& record() { return user.data(); }
  eng::Driver& driver() { return w.sb.driver; }

  // Each new text of the label while the frames run (at most `ms`), with the time it appeared.
  std::vector<std::pair<double, std::string>> watch(const BitmapLabel& label, double ms) {
    // Compares the text once per frame, so two changes within one frame count as one, and the text
    // present at the start is not reported.
    std::vector<std::pair<double, std::string>> seen;
    std::string last = label.text();
    for (double t = 0; t < ms; t += eng::kFrameMs) {
      driver().step();
      if (label.text() != last) seen.emplace_back(eng::engine().nowMs(), last = label.text());
    }
    return seen;
  }
  static std::vector<std::string> texts(const std::vector<std::pair<double, std::string>>& seen) {
    std::vector<std::string> out;
    for (const auto& s : seen) out.push_back(s.second);
    return out;
  }
};

TEST_F(StatusBarTest, BuiltInvisibleWithTheStripAndItsThreeGroups) {
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->isVisible());
  ASSERT_EQ(bar->childCount(), 4u);
  // Children are numbered from 1 in drawing order, so the strip lies behind the three groups.
  EXPECT_EQ(bar->child(1), bar->background);
  EXPECT_EQ(bar->background->height(), 30);
  EXPECT_EQ(bar->background->width(), W());
  EXPECT_EQ(bar->child(2), bar->groupLv);
  EXPECT_EQ(bar->child(3), bar->groupCoin);
  EXPECT_EQ(bar->child(4), bar->groupGem);
  // The level and gem boxes have the fixed widths 81 and 80, so the coin box alone takes up the
  // difference between screens. At a width of 320 it would measure 138.
  EXPECT_EQ(bar->groupCoin->box->width(), W() - 182);
  EXPECT_EQ(bar->groupGem->box->width(), 80);
  EXPECT_EQ(bar->groupLv->box->width(), 81);
  EXPECT_EQ(bar->groupCoin->text->font()->name(), "number");
}

TEST_F(StatusBarTest, UpdateDoesNothingWithoutAPlayerRecord) {
  record().setCoin(500);
  // This copy keeps the user alive while the global holds an empty pointer, and it is put back at
  // the end because the fixture's reference still points to that same user.
  const auto kept = std::any_cast<std::shared_ptr<User>>(*globals().peek("_USER"));
  globals().global("_USER", std::shared_ptr<User>());
  bar->update(true);
  bar->update();
  w.sb.driver.advance(200);
  EXPECT_EQ(bar->groupCoin->text->text(), "0");
  EXPECT_EQ(bar->groupLv->text->text(), "LV:");
  EXPECT_EQ(bar->coin, 0);
  // No roll may have been started either, or it would go on looking for a record that is not
  // there.
  EXPECT_EQ(bar->rolling(), 0u);
  globals().global("_USER", kept);
}

TEST_F(StatusBarTest, CountersRollByTheStepTableInBothDirections) {
  record().setCoin(0);
  record().setGem(100);
  bar->update(true);
  EXPECT_EQ(bar->groupGem->text->text(), "100");

  record().setCoin(13579);
  record().setGem(97);
  bar->update();
  // The target is stored at once, while the shown value trails behind it until the roll gets
  // there.
  EXPECT_EQ(bar->coin, 13579);
  EXPECT_EQ(bar->coinShow, 0) << "nothing shown before the roll's first step";
  // Both labels are followed in the same 200 frames. Two calls of watch() in a row would miss the
  // gem or the coin roll, as they run side by side.
  const auto gemRoll = [&] {
    std::vector<std::pair<double, std::string>> gems;
    std::string last = bar->groupGem->text->text();
    auto coins = std::vector<std::pair<double, std::string>>{};
    std::string lastCoin = bar->groupCoin->text->text();
    for (int i = 0; i < 200; ++i) {
      driver().step();
      if (bar->groupGem->text->text() != last) gems.emplace_back(eng::engine().nowMs(), last = bar->groupGem->text->text());
      if (bar->groupCoin->text->text() != lastCoin)
        coins.emplace_back(eng::engine().nowMs(), lastCoin = bar->groupCoin->text->text());
    }
    return std::pair{gems, coins};
  }();
  const auto& [gems, coins] = gemRoll;
  EXPECT_EQ(texts(gems), (std::vector<std::string>{"99", "98", "97"}));
  // The first step leaves 10,000 to go, and from there the steps shrink with the distance: 5,000
  // once, 1,000 four times, 500 once, 100 four times, 50 once, 10 four times, 5 once and 1 five
  // times. With exactly 5,000 left the step is already 1,000. The gems, only 3 away, go down one
  // by one.
  const std::vector<std::string> expected = {
      "3,579",  "8,579",  "9,579",  "10,579", "11,579", "12,579", "13,079", "13,179", "13,279", "13,379", "13,479",
      "13,529", "13,539", "13,549", "13,559", "13,569", "13,574", "13,575", "13,576", "13,577", "13,578", "13,579"};
  EXPECT_EQ(texts(coins), expected) << "22 steps";
  for (std::size_t i = 1; i < coins.size(); ++i) EXPECT_GE(coins[i].first - coins[i - 1].first, 50) << i;
  // The 22 texts have 21 gaps between them, so 1,540 ms allows about 73 ms per gap, room for a 50
  // ms wait that ends on a later frame.
  EXPECT_LT(coins.back().first - coins.front().first, 22 * 70) << "one step per 50 ms wait";
  EXPECT_EQ(bar->rolling(), 0u);
}

TEST_F(StatusBarTest, AnUpdateAtOnceEndsTheRollsAndASecondUpdateSpeedsThemUp) {
  // Alone, a roll from 0 to 20 coins takes seven steps (10, 15, 16 ... 20).
  auto rollTime = [&](bool twice) {
    record().setCoin(0);
    // Puts both the target and the shown value back to 0, so that each measurement starts from the
    // same place.
    bar->update(true);
    record().setCoin(20);
    bar->update();
    const double start = eng::engine().nowMs();
    if (twice) {
      driver().step(5);
      bar->update();  // a second task stepping the same shown value
    }
    EXPECT_TRUE(w.sb.stepUntil([&] { return bar->groupCoin->text->text() == "20"; }));
    return eng::engine().nowMs() - start;
  };
  const double alone = rollTime(false), doubled = rollTime(true);
  EXPECT_LT(doubled, alone - 100);

  record().setCoin(0);
  bar->update(true);
  record().setCoin(5000);
  bar->update();
  watch(*bar->groupCoin->text, 150);
  // The roll has to be under way here; if it had not begun or had already ended, the checks below
  // would prove nothing.
  ASSERT_GT(bar->coinShow, 0);
  ASSERT_LT(bar->coinShow, 5000);
  record().setCoin(777);
  bar->update(true);
  EXPECT_EQ(bar->groupCoin->text->text(), "777") << "at once";
  // An old roll that went on would write over the 777, so a full second without a new text shows
  // that it has stopped.
  EXPECT_TRUE(watch(*bar->groupCoin->text, 1000).empty()) << "the roll stopped at its next step";
  EXPECT_EQ(bar->rolling(), 0u);
}

TEST_F(StatusBarTest, ARollFollowsATargetThatChangesAndNeverKeepsTheRecord) {
  record().setGem(0);
  bar->update(true);
  record().setGem(30);
  bar->update();
  watch(*bar->groupGem->text, 70);
  record().setGem(12);  // read afresh at each step: the roll turns back
  w.sb.stepUntil([&] { return bar->rolling() == 0; });
  EXPECT_EQ(bar->groupGem->text->text(), "12");
  EXPECT_EQ(bar->gem, 12);

  record().setGem(40);
  bar->update();
  watch(*bar->groupGem->text, 70);
  user.reset();  // a reload puts a new record in place: the roll reads the new one
  // The amount in a fresh record is read and not assumed, so the test does not depend on the
  // starting number of gems.
  const double fresh = user.data().gem();
  w.sb.stepUntil([&] { return bar->rolling() == 0; });
  EXPECT_EQ(bar->gemShow, fresh);
}

TEST_F(StatusBarTest, ShowAndHideSlideOrPlaceAtOnce) {
  // The two positions are 30 apart, which is the height of the strip.
  const double rest = TOP(15, "safe"), above = TOP(-15, "safe");
  bar->show(true);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->y(), rest);
  // The shift of 3 makes a call that does nothing distinguishable from one that puts the bar back
  // in its place.
  bar->setY(rest + 3);
  bar->show();
  driver().advance(600);
  EXPECT_EQ(bar->y(), rest + 3) << "show() on a visible bar does nothing";
  bar->show(true);
  EXPECT_EQ(bar->y(), rest) << "show(true) always puts it back";

  bar->hide(true);
  EXPECT_FALSE(bar->isVisible());
  bar->show();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->y(), above) << "slides in from above";
  // The slide must still be running at 250 ms and be over at 550 ms; the hiding below is held to
  // the same times.
  driver().advance(250);
  EXPECT_GT(bar->y(), above);
  EXPECT_LT(bar->y(), rest);
  driver().advance(300);
  EXPECT_EQ(bar->y(), rest);

  bar->hide();
  driver().advance(250);
  EXPECT_TRUE(bar->isVisible()) << "still sliding up";
  driver().advance(300);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->y(), TOP(-15));
  const double y = bar->y();
  bar->hide();
  driver().advance(600);
  EXPECT_EQ(bar->y(), y) << "hide() on a hidden bar does nothing";
}

TEST_F(StatusBarTest, TapsActOnThePressAndTheCoinBoxFollowsTheSafeFlag) {
  bar->show(true);
  // Sends only the start of the touch. The bounds are read at each call, so the point follows the
  // box if the bar has moved.
  auto press = [&](const std::shared_ptr<StatusGroup>& g) {
    const eng::Bounds b = g->box->contentBounds();
    driver().touch(eng::TouchPhase::Began, b.centre().x, b.centre().y);
  };
  auto release = [&](const std::shared_ptr<StatusGroup>& g) {
    const eng::Bounds b = g->box->contentBounds();
    driver().touch(eng::TouchPhase::Ended, b.centre().x, b.centre().y);
    driver().advance(100);
  };

  record().flag["tutorSafe"] = 0;
  // Makes sure the flag really locks the feature, since this answer decides whether the coin box
  // leads to the shop or to the strongbox list.
  ASSERT_EQ(user.call("isFunctionUnlocked", Json::array({"safe"})), Json(false));
  press(bar->groupCoin);
  ASSERT_EQ(opened.size(), 1u) << "on the press, before any release";
  EXPECT_EQ(opened[0].name, "dialog.shop");
  // The red part stands for the grey of the box: 0.5 while pressed and 0.25 at rest. The level box
  // is darker, with 0.25 and 0.1.
  EXPECT_EQ(bar->groupCoin->box->fill().color.r, 0.5) << "pressed";
  release(bar->groupCoin);
  EXPECT_EQ(opened[0].data, (Json{{"tabValue", "coin"}}));
  EXPECT_EQ(bar->groupCoin->box->fill().color.r, 0.25);
  // The open dialog has to be gone before the next press, so it gets a second to close.
  storyboard().hideOverlay();
  driver().advance(1000);

  record().flag["tutorSafe"] = 1;  // the safe feature has been introduced
  ASSERT_EQ(user.call("isFunctionUnlocked", Json::array({"safe"})), Json(true));
  w.sb.driver.tap(bar->groupCoin->box->contentBounds().centre().x, bar->groupCoin->box->contentBounds().centre().y);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].name, "dialog.safeList");
  storyboard().hideOverlay();
  driver().advance(1000);

  press(bar->groupGem);
  release(bar->groupGem);
  storyboard().hideOverlay();
  driver().advance(1000);
  press(bar->groupLv);
  EXPECT_EQ(bar->groupLv->box->fill().color.r, 0.25) << "the level area's pressed grey";
  release(bar->groupLv);
  EXPECT_EQ(bar->groupLv->box->fill().color.r, 0.1);
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[2].name, "dialog.shop");
  EXPECT_EQ(opened[2].data, (Json{{"tabValue", "gem"}}));
  EXPECT_EQ(opened[3].name, "dialog.profile");
  EXPECT_TRUE(w.played("click_3"));
}

TEST_F(StatusBarTest, DropLetsEachNonZeroAmountFallAndGoes) {
  eng::Group& hud = *storyboard().getLayer("hud");
  const std::size_t before = hud.childCount();
  bar->drop({.coin = 250});
  driver().advance(150);
  // Nothing may appear at 150 ms and both parts must be there at 250 ms, so the delay used when
  // none is given lies between these times.
  EXPECT_EQ(hud.childCount(), before) << "after the delay";
  driver().advance(100);
  ASSERT_EQ(hud.childCount(), before + 2) << "an icon and a label for the coins, none for zero gems";
  // Children are numbered from 1, so the icon comes right after the earlier ones and the label
  // follows it.
  auto label = std::dynamic_pointer_cast<BitmapLabel>(hud.child(static_cast<int>(before) + 2));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "-250");
  EXPECT_NEAR(label->y(), TOP(35), 2) << "from 35 below the top edge";
  auto icon = hud.child(static_cast<int>(before) + 1);
  EXPECT_EQ(fileOf(icon), "img/icon/coin.png");
  // At about 1,000 ms the fall is under way, with y growing downwards, the label fading and the
  // icon turning; 800 ms later both are gone.
  driver().advance(750);
  EXPECT_GT(label->y(), TOP(35));
  EXPECT_LT(label->alpha(), 1);
  EXPECT_GT(icon->rotation(), 0);
  driver().advance(800);
  EXPECT_EQ(hud.childCount(), before) << "both removed at the end";

  // With no delay and two amounts, two icons and two labels appear: 2 * 2 = 4 new children.
  bar->drop({.delay = 0, .coin = 5, .gem = 3});
  driver().advance(50);
  EXPECT_EQ(hud.childCount(), before + 4);
}

}  // namespace
}  // namespace morvane::testing
