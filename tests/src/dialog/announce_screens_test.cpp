// The boss-beaten and level-up screens and the daily task list: what each shows for the cases the
// data set holds, how each closes, and the task list's draw and countdown.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/engine.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "tests/src/dialog/progress_world.hpp"

namespace morvane::testing {
namespace {

struct BeatBossScreen : ProgressWorld {};

TEST_F(BeatBossScreen, ShowsTheBossLineAndWhatTheWinUnlocked) {
  // Missing data and an unknown boss code both fall back to miko. A boss with an item prize names
  // that prize, while the others announce a new look.
  const struct {
    Json data;
    std::string boss, reward;
  } cases[] = {
      {Json{{"avatar", "ronin"}}, "ronin", "新造型已解鎖"},
      {Json{{"avatar", "athena"}}, "athena", _F("獲得: %s", std::string("寶石"))},
      {nullptr, "miko", "新造型已解鎖"},
      {Json{{"avatar", "no_such_boss"}}, "miko", "新造型已解鎖"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boss);
    ScenePtr s = show("dialog.beatBoss", c.data);
    settle(40);
    EXPECT_EQ(text("'src.dialog.beatBoss'.card.title"), "闖關成功");
    EXPECT_EQ(text("'src.dialog.beatBoss'.card.reward"), c.reward);
    auto talk = std::dynamic_pointer_cast<BossTalk>(driver.find("'src.dialog.beatBoss'.bossTalk"));
    // Both pointers are checked here because the next line reads through them.
    ASSERT_TRUE(talk && talk->opt.avatar);
    EXPECT_EQ(talk->opt.avatar->code, c.boss);
    if (c.boss == "ronin") {
      EXPECT_EQ(text("'src.dialog.beatBoss'.bossTalk.bubble.lblText"), "你贏了，可敬的對手");
      shoot("beat-boss.png");
    }
    // The rays keep turning; the dim background does not close it, "確定" does.
    const double turned = driver.find("'src.dialog.beatBoss'.ray2")->rotation();
    settle(30);
    EXPECT_NE(driver.find("'src.dialog.beatBoss'.ray2")->rotation(), turned);
    // The backdrop does take the tap, yet the screen must still be in its shown state afterwards.
    EXPECT_TRUE(tapBackdrop());
    settle(5);
    EXPECT_EQ(s->lifecycle, SceneDef::shown);
    ASSERT_TRUE(driver.tap("'src.dialog.beatBoss'.card.btnYes"));
    EXPECT_TRUE(gone("dialog.beatBoss"));
    EXPECT_EQ(sounds().back(), "click");
  }
}

TEST_F(BeatBossScreen, APrizeWithoutAnItemRowIsNamedByItsResource) {
  // The record is built by hand so that the reward line can be tested on prizes of a chosen form.
  // For "coin=100" the line names the resource and leaves the amount out; for "item#booster_ans=1"
  // it names the item.
  auto boss = std::make_shared<data::AvatarRecord>();
  boss->code = "test_boss";
  boss->prize = "coin=100";
  EXPECT_EQ(dialog::beatBossRewardLine(*boss), _F("獲得: %s", std::string("金幣")));
  boss->prize = "item#booster_ans=1";
  EXPECT_EQ(dialog::beatBossRewardLine(*boss), _F("獲得: %s", std::string("真理符石")));
}

struct LevelUpScreen : ProgressWorld {};

TEST_F(LevelUpScreen, ShowsTheLevelItsPrizeAndClosesOnATap) {
  // Level 7 appears twice because the tutorSafe flag changes its text and gift: 0 announces the
  // safe with x1, 1 the knowledge book with x2.
  const struct {
    double lv;
    int tutorSafe;
    std::string desc, amount;
  } cases[] = {
      {3, 0, "『知識』 功能解鎖", "x1"},
      {7, 0, "『保險箱』 功能解鎖", "x1"},
      {7, 1, "『知識寶典』 功能解鎖", "x2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desc);
    user.data().attrs.set("lv", c.lv);
    user.data().flag["tutorSafe"] = c.tutorSafe;
    ScenePtr s = show("dialog.levelup");
    settle(60);
    EXPECT_EQ(text("'src.dialog.levelup'.root.level"), _F("第 %d 級", static_cast<int>(c.lv)));
    EXPECT_EQ(text("'src.dialog.levelup'.root.desc"), c.desc);
    EXPECT_EQ(text("'src.dialog.levelup'.root.giftAmount"), c.amount);
    EXPECT_TRUE(driver.exists("'src.dialog.levelup'.root.giftIcon"));
    if (c.lv == 7 && c.tutorSafe == 1) shoot("levelup-7.png");
    ASSERT_TRUE(driver.tap("'src.dialog.levelup'.root.bg"));
    EXPECT_TRUE(gone("dialog.levelup"));
  }
  // The whole list is searched, not just its end, since other sounds may follow the fanfare.
  EXPECT_NE(std::find(sounds().begin(), sounds().end(), "levelup"), sounds().end());

  // Several levels at once: one screen with the final level.
  user.data().attrs.set("lv", 1);
  // Level 1 with no experience is a known start, so the gain below has to carry the player over
  // several levels in one call.
  user.data().attrs.set("exp", 0);
  user.call("add", Json::array({"exp=3000"}));
  const double reached = user.data().lv();
  // Guards the point of this step: had the level risen by one, the screen check would say nothing
  // about several levels at once.
  ASSERT_GT(reached, 3);
  show("dialog.levelup");
  EXPECT_EQ(text("'src.dialog.levelup'.root.level"), _F("第 %d 級", static_cast<int>(reached)));

  // With `onYes` the caller decides; the back key counts as a tap.
  settle(60);
  // Without onYes the back key closes the screen; further down, with onYes, the same key calls the
  // handler once and the screen stays.
  back();
  EXPECT_TRUE(gone("dialog.levelup"));
  int calls = 0;
  ScenePtr s = show("dialog.levelup", Json{{"lv", 1}},
                    dialog::LevelUpOptions{.onYes = [&calls](Scene&) { ++calls; }});
  settle(60);
  EXPECT_FALSE(driver.exists("'src.dialog.levelup'.root.desc")) << "level 1 has no prize";
  back();
  settle(40);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
}

struct TaskList : ProgressWorld {
  // Only the time of day is replaced. The current moment is split into local fields and put
  // together again, so the date stays and the result holds in whatever time zone the test runs.
  void setLocal(int hour, int min, int sec) {
    eng::WallClock& wall = rt.engine.wall();
    eng::TimeFields f = wall.toLocal(wall.now());
    f.hour = hour;
    f.min = min;
    f.sec = sec;
    wall.set(wall.fromLocal(f));
  }
};

TEST_F(TaskList, DrawsThreeDistinctTasksHardFirst) {
  const auto rows = data::loadChallenges();
  ASSERT_EQ(rows.size(), 17u);
  // Keeps each draw with its order, so two openings with the same three tasks in another order
  // count as different.
  std::set<std::vector<int>> draws;
  // Fixed seeds make the draws repeatable; the rules below must hold for each of them.
  for (std::uint64_t seed : {1u, 2u, 3u, 42u, 2026u}) {
    rt.engine.rng().seed(seed);
    const auto tasks = dialog::drawDailyTasks(rows);
    ASSERT_EQ(tasks.size(), 3u);
    // A set drops duplicates, so size 3 means three different tasks.
    EXPECT_EQ(std::set<int>({tasks[0].id, tasks[1].id, tasks[2].id}).size(), 3u);
    EXPECT_EQ(tasks[0].diff, "hard");
    EXPECT_EQ(tasks[0].goal, 2);
    EXPECT_EQ(tasks[1].diff, "easy");
    EXPECT_EQ(tasks[2].goal, 1);
    draws.insert({tasks[0].id, tasks[1].id, tasks[2].id});
  }
  EXPECT_GT(draws.size(), 1u) << "another opening may draw other tasks";
  // Row 15 has no place for the goal, and the surplus value is dropped.
  std::vector<data::TaskTemplate> one{rows[14]};
  // A list of one row still yields a task, and at(0) would throw if the draw came back empty.
  EXPECT_EQ(dialog::drawDailyTasks(one).at(0).desc, "消費一次");
  // The four values fit 50 - 100 * achieve / goal, rounded: 1 of 2 gives 0, 1 of 1 gives -50, 0 of
  // 2 gives 50, and 1 of 3 gives 16.67 and so 17.
  for (const auto& [achieve, goal, shift] : {std::tuple{1, 2, 0}, {1, 1, -50}, {0, 2, 50}, {1, 3, 17}})
    EXPECT_EQ(dialog::progressMaskShift(achieve, goal), shift);
}

TEST_F(TaskList, CountsDownToMidnightAndStartsAgainAfterIt) {
  // Thirty seconds before local midnight, so the first countdown reads 00:00:30.
  setLocal(23, 59, 30);
  ScenePtr s = show("dialog.challengeList");
  EXPECT_EQ(text("'src.dialog.challengeList'.content.countdown"), "00:00:30");
  EXPECT_EQ(text("title.lblTitle"), "任務");
  EXPECT_EQ(text("'src.dialog.challengeList'.content.scrollView.task1.progress"), "進度: 1/2");
  EXPECT_TRUE(driver.exists("'src.dialog.challengeList'.content.scrollView.task2.complete"));
  settle(30);
  shoot("challenge-list.png");
  // Past midnight the next one is counted to.
  driver.advanceWall(30);
  // The frames let the countdown redraw. They do not move the wall clock, since the text still
  // shows exactly 24:00:00 after 70 of them.
  settle(70);
  EXPECT_EQ(text("'src.dialog.challengeList'.content.countdown"), "24:00:00");
  driver.advanceWall(5);
  settle(70);
  EXPECT_EQ(text("'src.dialog.challengeList'.content.countdown"), "23:59:55");
  // A press lights the card; releasing it leaves no highlight behind.
  auto card = std::dynamic_pointer_cast<eng::Group>(driver.find("'src.dialog.challengeList'.content.scrollView.task1"));
  ASSERT_TRUE(card);
  // The number of parts is taken before the press, so a highlight that was not removed would show
  // up as one child too many.
  const int parts = card->childCount();
  ASSERT_TRUE(driver.tap("'src.dialog.challengeList'.content.scrollView.task1"));
  settle(20);
  EXPECT_EQ(card->childCount(), parts) << "no highlight left on the card";
  s->hide();
  EXPECT_TRUE(gone("dialog.challengeList"));

  // Opening at midnight itself must also show a full day and not 00:00:00, as the running
  // countdown did above.
  setLocal(0, 0, 0);
  show("dialog.challengeList");
  EXPECT_EQ(text("'src.dialog.challengeList'.content.countdown"), "24:00:00");
}

}  // namespace
}  // namespace morvane::testing
