// The prize reveal: what it decides about the drops, the collection achievements, the timing of
// its sequence and of a hurry, the descriptions, the series announcements and its faults of input
// (a fresh draw outside test builds, more drops than the field has places for).
#include <gtest/gtest.h>

#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "tests/src/dialog/progress_world.hpp"

namespace morvane::testing {
namespace {

using dialog::LotteryPlan;

// Builds one record of a drop array. Amount defaults to 1 but is always written, so the tests that
// need a record without an amount or a rarity spell it out as Json themselves.
Json entry(const char* type, const char* code, double rarity, double amount = 1) {
  return Json{{"type", type}, {"code", code}, {"rarity", rarity}, {"amount", amount}};
}

// Two ways into the reveal: plan() turns a drop into records and then into a plan without opening
// a scene, so decisions can be checked without running frames, while the inherited reveal() opens
// the dialog itself for timing, taps and views.
struct PrizeReveal : ProgressWorld {
  LotteryPlan plan(const Json& drop) { return dialog::planLottery(dialog::lotteryRecords(user, drop)); }
};

TEST_F(PrizeReveal, DecidesBestDropBadgesCaptionsAndNewMarks) {
  // Both lines prepare the isNew() checks at the end of the test. They must run before plan(),
  // which reads the user's record.
  user.call("add", Json::array({"item#booster_ans=1"}));  // bought before the reveal opens
  user.data().attrs.set("collection", Json::array({1}));   // the piece is held already
  // best is a zero-based index into the drop, and badges holds one text per drop in the same
  // order. The quantity tag depends on the type: an item of rarity 4 gets 增量 at amount 2, while a
  // skill of rarity 4 has no tag at 2 and gets 增量 at 3.
  const struct {
    const char* what;
    Json drop;
    int best;
    std::vector<std::string> badges;
  } cases[] = {
      {"equal scores, the larger amount", Json::array({entry("item", "pearl", 3, 1), entry("item", "gold", 3, 2)}), 1, {"", ""}},
      {"equal scores and amounts, the earlier", Json::array({entry("item", "pearl", 3, 2), entry("item", "gold", 3, 2)}), 0, {"", ""}},
      {"a gem among rarity 5", Json::array({entry("item", "chest_2", 5), entry("gem", "gem", 1), entry("item", "chest_5", 5)}), 1,
       {"超稀有", "", "超稀有"}},
      {"skills of rarity 4: amount 2 none, amount 3 more", Json::array({entry("skill", "geography", 4, 2), entry("skill", "history", 4, 3)}), 1,
       {"", "增量"}},
      {"items of rarity 4 and 5 in quantity, one of rarity 4", Json::array({entry("item", "pearl", 4, 2), entry("item", "gold", 5, 3), entry("item", "chest_1", 4, 1)}), 1,
       {"增量", "大量", "稀有"}},
      {"rarity 3: a piece shows its tag, an item none", Json::array({entry("collection", "hunting_1", 3), entry("item", "pearl", 3)}), 0,
       {"罕見", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LotteryPlan p = plan(c.drop);
    // Stops the test before the loop below could index past the end of the expected badges.
    ASSERT_EQ(p.drops.size(), c.badges.size());
    EXPECT_EQ(p.best, c.best);
    for (std::size_t i = 0; i < p.drops.size(); ++i) EXPECT_EQ(p.drops[i].badge, c.badges[i]) << i;
  }

  // A coin of amount 1 is a consolation; a bought item is not new, a piece always is.
  const LotteryPlan p = plan(Json::array({entry("coin", "coin", 1, 1), entry("item", "booster_ans", 2), entry("collection", "hunting_1", 2),
                                          Json{{"type", ""}, {"code", "nothing"}}}));
  // Four records go in and three come out, so indexes 0, 1 and 2 below are the coin, the booster
  // and the piece.
  ASSERT_EQ(p.drops.size(), 3u) << "an entry of empty type is left out";
  EXPECT_EQ(p.drops[0].caption, "金幣 x1");
  EXPECT_TRUE(p.drops[0].consolation);
  EXPECT_FALSE(p.drops[1].consolation);
  EXPECT_FALSE(p.drops[0].isNew());
  EXPECT_FALSE(p.drops[1].isNew());
  // The piece counts as new although the collection set at the top holds it, whereas the booster
  // bought there does not.
  EXPECT_TRUE(p.drops[2].isNew());
  // A text gives its entries, rarity 1 by default.
  const LotteryPlan text = plan("item#pearl=3");
  ASSERT_EQ(text.drops.size(), 1u);
  EXPECT_EQ(text.drops[0].rarity(), 1);
  EXPECT_EQ(text.drops[0].caption, "珍珠 x3");
}

TEST_F(PrizeReveal, PlacesRowsOfThreeAndKeepsEveryDropOfALargeBatch) {
  // Expected places are written in terms of the spacing constants, so a change of spacing leaves
  // the table valid. With four drops, three fill the upper row at y = row / 2 and the fourth
  // stands alone in the middle of the lower one, at x = 0 and y = -row / 2.
  const double row = dialog::kLotteryRow, col = dialog::kLotteryColumn;
  const struct {
    int n;
    std::vector<std::pair<double, double>> at;
  } cases[] = {
      {1, {{0, 0}}},
      {2, {{-col / 2, 0}, {col / 2, 0}}},
      {4, {{-col, row / 2}, {0, row / 2}, {col, row / 2}, {0, -row / 2}}},
      {5, {{-col, row / 2}, {0, row / 2}, {col, row / 2}, {-col / 2, -row / 2}, {col / 2, -row / 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    Json drop = Json::array();
    for (int i = 0; i < c.n; ++i) drop.push_back(entry("item", "pearl", 1));
    const LotteryPlan p = plan(drop);
    ASSERT_EQ(static_cast<int>(p.drops.size()), c.n);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_DOUBLE_EQ(p.drops[i].x, c.at[i].first) << i;
      EXPECT_DOUBLE_EQ(p.drops[i].y, c.at[i].second) << i;
      // The turn is the sign of x: two drops turn -1 and 1, and a drop in the middle column does
      // not turn.
      EXPECT_EQ(p.drops[i].turn, p.drops[i].x < 0 ? -1 : p.drops[i].x > 0 ? 1 : 0);
      // Only the range of the bounce is fixed, 4 and 8 included, not a value for each drop.
      EXPECT_GE(p.drops[i].bounce, 4);
      EXPECT_LE(p.drops[i].bounce, 8);
    }
    // One or two rows fit at full size, so none of these cases shrinks the field.
    EXPECT_EQ(p.fieldScale, 1);
  }

  // Eight granted drops are all shown: a third row stacks above and the field shrinks to fit.
  Json eight = Json::array();
  // Eight drops make rows of 3, 3 and 2. Two rows keep the scale at 1, and the third brings it
  // down to 2/3.
  for (int i = 0; i < 8; ++i) eight.push_back(entry("item", "pearl", 1));
  auto s = reveal(eight);
  ASSERT_EQ(s->dropViews.size(), 8u);
  EXPECT_DOUBLE_EQ(s->plan.fieldScale, 2.0 / 3);
  // The bounds are read only once the scene is ready. They are compared with half the stage on
  // either side of the centre.
  ASSERT_TRUE(stepUntil([&] { return s->ready; }));
  for (std::size_t i = 0; i < 8; ++i) {
    const auto b = s->dropViews[i]->contentBounds();
    EXPECT_TRUE(b.yMin >= -H() / 2 && b.yMax <= H() / 2 && b.xMin >= -W() / 2 && b.xMax <= W() / 2) << "drop " << i + 1;
  }
  // Index 6 opens the third row and index 3 the second, so equal heights would mean that the rows
  // overlap.
  EXPECT_NE(s->plan.drops[6].y, s->plan.drops[3].y);
}

TEST_F(PrizeReveal, AchievementFlagsAreSetOnlyWhenTheServiceTookThem) {
  eng::GameServices& fake = gameService(false);
  // 25 pieces reach the marks of 10 and 25 but not the one of 50, which gives two unlocks and one
  // flag that must stay 0.
  holdPieces(25);
  // A reference into the live record, so each check below sees what the latest reveal wrote.
  Json& flags = user.data().archivement;
  // The reveal is hidden without waiting for ready, so the achievements cannot depend on the
  // sequence running to its end.
  reveal(Json::array({entry("item", "pearl", 1)}))->hide();
  settle(30);
  EXPECT_EQ(flags.value("coll_10", Json(0)), 0) << "not connected: the next opening tries again";
  // The service was not even asked. The flag staying 0 is what lets the second reveal unlock the
  // same achievements.
  EXPECT_EQ(fake.count("unlockAchievement"), 0);

  fake.setConnected(true);
  reveal(Json::array({entry("item", "pearl", 1)}))->hide();
  settle(30);
  EXPECT_EQ(flags.value("coll_10", Json(0)), 1);
  EXPECT_EQ(flags.value("coll_25", Json(0)), 1);
  EXPECT_EQ(flags.value("coll_50", Json(0)), 0);
  EXPECT_EQ(fake.count("unlockAchievement"), 2);

  // Once set, a flag is not unlocked again.
  reveal(Json::array({entry("item", "pearl", 1)}))->hide();
  settle(30);
  EXPECT_EQ(fake.count("unlockAchievement"), 2);
}

TEST_F(PrizeReveal, SequenceTimesAtPaceOneAndAfterAHurry) {
  const Json three = Json::array({entry("item", "pearl", 1), entry("item", "gold", 1), entry("item", "chest_1", 1)});
  double closeVisible = 0, readyAt = 0;
  {
    auto s = reveal(three);
    // Steps of 1 ms are needed here: a default frame of about 16.7 ms would be coarser than the 5
    // ms tolerance of the checks below.
    ASSERT_TRUE(stepUntil([&] { return s->dropTasks.size() == 3; }, 5000, 1));
    // Read only after the third drop has started, because all times in this block count from the
    // last drop.
    const double last = s->lastDropStart;
    ASSERT_TRUE(stepUntil([&] { return s->ready; }, 5000, 1));
    readyAt = now() - last;
    ASSERT_TRUE(stepUntil([&] { return s->btnClose->alpha() >= 1; }, 5000, 1));
    closeVisible = now() - last;
    EXPECT_NEAR(readyAt, 900, 5);
    // 200 ms after ready, which is the fade of the close button.
    EXPECT_NEAR(closeVisible, 1100, 5);
    EXPECT_EQ(s->described, s->plan.best >= 0 ? s->plan.best : 0);
    s->btnClose->trigger();
    ASSERT_TRUE(gone("dialog.lottery"));
  }
  {
    auto s = reveal(three);
    ASSERT_TRUE(stepUntil([&] { return s->dropTasks.size() == 1; }, 5000, 1));
    // Taken when the first drop starts, and the hurry follows at once. The second drop then comes
    // at about 200 ms and the third at about 260 ms.
    const double first = now();
    ASSERT_TRUE(tapBackdrop());
    EXPECT_EQ(s->pace, 0.3);
    ASSERT_TRUE(stepUntil([&] { return s->btnClose->alpha() >= 1; }, 5000, 1));
    EXPECT_NEAR(now() - first, 200, 5) << "the close button fades in at once";
    ASSERT_TRUE(stepUntil([&] { return s->dropTasks.size() == 3; }, 5000, 1));
    const double last = s->lastDropStart;
    EXPECT_NEAR(last - first, 200 + 60, 5) << "the step under way kept its pace, the next took 30 %";
    ASSERT_TRUE(stepUntil([&] { return s->ready; }, 5000, 1));
    // The wait after the last drop shrinks with the pace: 0.3 of the 900 ms measured in the first
    // block is 270 ms.
    EXPECT_NEAR(now() - last, 0.3 * readyAt, 5);
  }
}

TEST_F(PrizeReveal, SeriesAreAnnouncedOnceAndAnEarlyCloseSkipsThem) {
  holdPieces(4);  // the pieces of "hunting"
  const Json pieces = Json::array({entry("collection", "hunting_1", 3), entry("collection", "hunting_2", 3)});
  {
    auto s = reveal(pieces);
    int splashes = 0;
    std::string title;
    // The condition runs before every frame and acts as the player too: it counts a splash that is
    // shown and taps it away. The count relies on the tap ending the shown state before the next
    // call, or one splash would count twice.
    ASSERT_TRUE(stepUntil([&] {
      if (ScenePtr splash = scene("dialog.unlock"); splash && splash->lifecycle == SceneDef::shown) {
        ++splashes;
        title = text("'src.dialog.unlock'.title");
        shoot("lottery-series.png");
        driver.tap(0, 0);
      }
      return s->finished;
    }));
    EXPECT_EQ(splashes, 1) << "two pieces of one series, one announcement";
    EXPECT_EQ(title, "系列收集完成");
    s->btnClose->trigger();
    ASSERT_TRUE(gone("dialog.lottery"));
  }
  {
    // The same pieces again, with the series still complete, so only the early close can keep the
    // announcement away.
    auto s = reveal(pieces);
    ASSERT_TRUE(stepUntil([&] { return !s->dropTasks.empty(); }));
    ASSERT_TRUE(tapBackdrop());
    ASSERT_TRUE(stepUntil([&] { return s->btnClose->alpha() >= 1; }));
    // Shows that the hurry brings the close button before the sequence is over, which makes the
    // tap below an early close.
    EXPECT_FALSE(s->ready);
    ASSERT_TRUE(driver.tap("'src.dialog.lottery'.btnClose"));
    ASSERT_TRUE(gone("dialog.lottery"));
    // Leaves time for a late splash to appear, so that its absence means something.
    settle(200);
    EXPECT_EQ(scene("dialog.unlock"), nullptr) << "a close before the announcements skips them";
  }
}

TEST_F(PrizeReveal, DescriptionsSpotlightAndTheBackKey) {
  const Json six = Json::array({entry("skill", "geography", 2), entry("coin", "coin", 1, 500), entry("collection", "hunting_1", 2),
                                entry("gem", "gem", 1), entry("item", "pearl", 2, 3),
                                Json{{"type", "item"}, {"code", "gold"}, {"rarity", 1}, {"isShow", true}}});
  auto s = reveal(six);
  back();
  EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the back key does nothing before ready";
  ASSERT_TRUE(stepUntil([&] { return s->ready; }));
  settle(60);
  EXPECT_EQ(s->plan.best, 3) << "the gem";
  EXPECT_EQ(s->described, 3);
  // The described drop and the lit one are chosen separately: the gem at index 3 is the best, yet
  // the light moves on to index 5, whose record carries isShow.
  EXPECT_EQ(s->spotlit, 5) << "the spotlight ends on the last drop that earns it: the shown boss prize";
  shoot("lottery-6.png");

  // The order of the rows matters. The coin must follow the skill, since it leaves the footer as
  // it found it and the row expects the skill's 《知識》.
  const struct {
    int index;
    std::string text, footer;
  } cases[] = {
      {0, "「地理」類別問題，提升知識等級後可增加答對分數", "《知識》"},
      {1, "可用於參加比賽的入場費、購買造型和知識", "《知識》"},  // coins keep the footer before them
      {2, "獵人說：「等待是最好的陷阱。」獵物說：「我也這麼覺得。」", "《收集品》"},
      {4, s->plan.drops[4].info.value("desc", ""), "《道具》"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Display names count from 1 while the plan counts from 0, so index 4 is tapped as drop5.
    ASSERT_TRUE(driver.tap("'src.dialog.lottery'.field.drop" + std::to_string(c.index + 1) + ".hit"));
    EXPECT_EQ(s->described, c.index);
    EXPECT_EQ(s->panelText->text(), c.text);
    EXPECT_EQ(s->footer->text(), c.footer);
  }
  // A rarity-2 best drop is described but gets no spotlight.
  s->btnClose->trigger();
  ASSERT_TRUE(gone("dialog.lottery"));
  auto plain = reveal(Json::array({entry("item", "pearl", 2), entry("item", "gold", 1)}));
  ASSERT_TRUE(stepUntil([&] { return plain->ready; }));
  EXPECT_EQ(plain->plan.best, 0);
  EXPECT_EQ(plain->described, 0);
  // -1 stands for no spotlight.
  EXPECT_EQ(plain->spotlit, -1);
  back();
  EXPECT_TRUE(gone("dialog.lottery")) << "once ready the back key closes it";
  EXPECT_EQ(sounds().back(), "click_2");
}

TEST_F(PrizeReveal, AFreshDrawIsShownOnlyInTestBuilds) {
  for (const bool testBuild : {false, true}) {
    SCOPED_TRACE(testBuild);
    APP().test = testBuild;
    // The request names a source and rarities instead of a finished drop, so reveal(), which sends
    // a drop, cannot be used.
    auto s = std::static_pointer_cast<dialog::LotteryScene>(
        show("dialog.lottery", Json{{"src", "item#chest_1=1"}, {"rarity", Json::array({1, 5})}}));
    EXPECT_EQ(s->plan.drops.empty(), !testBuild);
    // Even an empty plan must run through to ready and bring the close button, or the player could
    // not leave the dialog.
    ASSERT_TRUE(stepUntil([&] { return s->ready && s->btnClose->alpha() >= 1; })) << "the title and the close button";
    EXPECT_EQ(s->panel->isVisible(), testBuild) << "no description without drops";
    s->btnClose->trigger();
    ASSERT_TRUE(gone("dialog.lottery"));
  }
}

}  // namespace
}  // namespace morvane::testing
