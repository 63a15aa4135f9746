// The knowledge cards through the test driver, against the local server: the level table through the
// card dialog, the first card, missing copies, the card-count achievements, saving and uploading
// level-ups (also when the dialog is removed) and a double press; screens/skill-list.png and
// screens/skill-card.png.
#include <gtest/gtest.h>

#include "engine/services/game_services.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "src/data/skill.hpp"
#include "src/dialog/skillList.hpp"
#include "tests/src/dialog/collection_world.hpp"

namespace morvane::testing {
namespace {

// Tests the card list and the card dialog by setting card copies, levels and money directly in the
// user's data, then pressing the real buttons and reading both the screen and the records. Each
// test starts from noCards(), which gives a known zero state, and adds just what it needs. A
// level-up changes the records at once, while the save and upload wait until the dialog closes or
// is removed; the save counter and the upload counter show this. Achievement flags are checked
// against the game service's connection state.
constexpr const char* kList = "'src.dialog.skillList'";
constexpr const char* kCard = "'src.dialog.skill'";

struct SkillDialogs : CollectionWorld {
  // Looks the card up by its name on each call, so after user().load() it has to be called again
  // rather than trusting a record fetched earlier.
  std::shared_ptr<data::SkillRecord> card(const std::string& name) {
    return rowAs<data::SkillRecord>(user().ds().find("skill", data::skillIdByName(user().ds(), name)));
  }
  // No card collected, no badge, no achievement flag, no game service connected.
  void noCards() {
    for (const auto& c : user().data().skillList) {
      c->amount.set(0);
      c->lv.set(0);
      c->status = data::status::normal;
    }
    // The loop variables refer into the JSON object, so this zeroes the stored flags in place and
    // keeps their keys.
    for (auto& [key, value] : user().data().archivement.items()) value = 0;
    BADGE().reset();
    GS().isInit = false;
  }
  // Undoes the isInit = false of noCards(), so it has to run after it. The device is set to a real
  // iOS one as well as the service flags.
  void connectGameService() {
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs("ios");
    GS().isInit = true;
    GS().isConnected = true;
  }
  std::string cell(const std::shared_ptr<data::SkillRecord>& c) const { return std::string(kList) + ".cell_" + std::to_string(c->id); }
  // Opens the list first, since the card is reached by tapping its cell. The asserts return from
  // this helper only; the calling test goes on after a failure here.
  void openCard(const std::shared_ptr<data::SkillRecord>& c) {
    open("dialog.skillList");
    ASSERT_TRUE(tap(cell(c)));
    ASSERT_TRUE(until([&] { return shown("dialog.skill"); }, 300));
    steps(30);
  }
  void pressLevelup() { ASSERT_TRUE(tap(std::string(kCard) + ".dialog.btnYes", 2)); }
  void closeCard() {
    ASSERT_TRUE(tap(std::string(kCard) + ".dialog.btnNo"));
    ASSERT_TRUE(gone("dialog.skill"));
  }
  // A missing key reads as 0, the same as a flag not yet set. A value that is not a number gives
  // -1, which matches neither 0 nor 1 and so fails the comparison.
  double flag(const std::string& key) { return toNumber(user().data().archivement.value(key, Json(0))).value_or(-1); }
};

using SkillCards = SkillDialogs;

TEST_F(SkillCards, LevelTable) {
  // total counts all copies ever collected and needs counts those for the next step alone: 1 + 6 =
  // 7, 7 + 16 = 23, 23 + 32 = 55. needs follows ceil((lv + 1)^2.5), for example 3^2.5 = 15.6, so
  // 16 at level 2.
  const struct Row {
    int lv;
    double total, needs;
    const char* bonus;
    double coins, gems;
  } table[] = {
      {0, 1, 1, "分數加成 0% → 2%", 50, 0},         {1, 7, 6, "分數加成 2% → 4%", 400, 0},
      {2, 23, 16, "分數加成 4% → 5%", 1150, 0},     {3, 55, 32, "分數加成 5% → 6%", 2600, 0},
      {4, 111, 56, "分數加成 6% → 7%", 4950, 2},    {5, 200, 89, "分數加成 7% → 8%", 8300, 3},
      {6, 330, 130, "分數加成 8% → 9%", 12850, 4},
  };
  noCards();
  auto math = card("數學");
  for (const Row& r : table) {
    SCOPED_TRACE(r.lv);
    math->lv.set(r.lv);
    math->amount.set(r.total);  // just enough copies to rise
    // The money is exactly the price, so a balance of 0 after the press proves the amount charged.
    user().data().setCoin(r.coins);
    user().data().setGem(r.gems);
    openCard(math);
    EXPECT_EQ(text(std::string(kCard) + ".dialog.bonus"), r.bonus);
    // Copies used by earlier levels are not shown: at level 2 with 23 copies, 7 are spent and the
    // text reads 16/16.
    EXPECT_EQ(text(std::string(kCard) + ".dialog.amount"), numberToText(r.needs) + "/" + numberToText(r.needs));
    EXPECT_EQ(picturesNamed(*driver.get(std::string(kCard) + ".dialog.price"), "gem"), r.gems > 0 ? 1 : 0);
    pressLevelup();
    EXPECT_EQ(math->lv.get(), r.lv + 1);
    EXPECT_EQ(user().data().coin(), 0);
    EXPECT_EQ(user().data().gem(), 0);
    steps(60);
    // The next level's step: the table's next row, and ceil(8^2.5) = 182 after level 6.
    const double nextNeeds = r.lv < 6 ? table[r.lv + 1].needs : 182;
    EXPECT_EQ(text(std::string(kCard) + ".dialog.amount"), "0/" + numberToText(nextNeeds));
    closeCard();
    // The list is removed too, so the next row opens it afresh with the new level and amount.
    storyboard().removeScene("dialog.skillList");
    steps(5);
  }
}

TEST_F(SkillCards, FirstCopyAndMissingCopies) {
  noCards();
  open("dialog.skillList");
  EXPECT_FALSE(driver.find(std::string(kList) + ".category_2"));
  storyboard().removeScene("dialog.skillList");
  steps(5);

  auto geo = card("地理");
  user().call("add", Json::array({"skill", geo->code, 1}));
  open("dialog.skillList");
  steps(30);
  EXPECT_TRUE(driver.find(std::string(kList) + ".category_2"));
  // The single collected card brings up its own category and no other.
  EXPECT_FALSE(driver.find(std::string(kList) + ".category_1"));
  auto c = driver.get(cell(geo));
  EXPECT_EQ(text(cell(geo) + ".lv"), "LV 0");
  auto bar = std::dynamic_pointer_cast<Progress>(driver.get(cell(geo) + ".bar"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->barWidth(), bar->widthMax) << "1 of 1";
  EXPECT_EQ(picturesNamed(*c, "new.png"), 1);
  EXPECT_EQ(picturesNamed(*c, "up.png"), 1);
  shoot("skill-list.png");

  // 6 copies at level 1: one more is needed.
  geo->lv.set(1);
  // Level 1 has used 1 copy, leaving 5 of the 6 needed for level 2, so the alert asks for 1. The
  // 100000 coins make sure that money is not what stops the level-up.
  geo->amount.set(6);
  user().data().setCoin(100000);
  ASSERT_TRUE(tap(cell(geo)));
  ASSERT_TRUE(until([&] { return shown("dialog.skill"); }, 300));
  steps(30);
  shoot("skill-card.png");
  pressLevelup();
  EXPECT_EQ(count("rival_wrong"), 1);
  ASSERT_TRUE(until([&] { return shown("dialog.alert"); }, 300));
  EXPECT_EQ(text("'src.dialog.alert'.title"), "數量不足!");
  EXPECT_EQ(text("'src.dialog.alert'.msg"), "還需要蒐集: 1");
  EXPECT_EQ(geo->lv.get(), 1);
  EXPECT_EQ(user().data().coin(), 100000);
}

TEST_F(SkillCards, AchievementsOnlyWhileConnected) {
  noCards();
  const auto all = user().data().skillList;
  // The list is a copy but its entries point to the same records, so these writes reach the user's
  // data. Twelve cards reach the marks of 6 and 12 but not 18.
  for (int i = 0; i < 12; ++i) all[i]->amount.set(1);
  // The third pass reopens the list with the flags already set, to show that nothing is unlocked
  // twice.
  for (const bool connected : {false, true, true}) {
    SCOPED_TRACE(connected ? "connected" : "not connected");
    if (connected) connectGameService();
    const double saveNo = user().data().saveNo;
    open("dialog.skillList");
    steps(40);
    if (!connected) {
      EXPECT_EQ(flag("skill_6"), 0) << "not recorded while the service cannot be asked";
      EXPECT_EQ(user().data().saveNo, saveNo);
    } else {
      EXPECT_EQ(flag("skill_6"), 1);
      EXPECT_EQ(flag("skill_12"), 1);
      EXPECT_EQ(flag("skill_18"), 0);
      // At most one, because the reopening pass has no new flag to save.
      EXPECT_LE(user().data().saveNo, saveNo + 1) << "one save for both flags";
    }
    storyboard().removeScene("dialog.skillList");
    steps(5);
  }
  // Unlocked once, with one save at the first connected opening; the reopening unlocked nothing.
  EXPECT_EQ(eng::gameServices().unlocked(), (std::vector<std::string>{"skill_6", "skill_12"}));
}

TEST_F(SkillCards, LevelupsAreSavedOnceAndUploadedOnce) {
  noCards();
  auto math = card("數學");
  // Seven copies are enough for two level-ups, 1 + 6, which cost 50 + 400 coins.
  math->amount.set(7);
  user().data().setCoin(1000);
  settle();
  openCard(math);
  // Both baselines are taken after the dialog is open, so saves and uploads from the setup are not
  // counted.
  const double saveNo = user().data().saveNo;
  const int sent = uploads;
  pressLevelup();
  steps(60);
  pressLevelup();
  steps(60);
  EXPECT_EQ(math->lv.get(), 2);
  EXPECT_EQ(user().data().coin(), 1000 - 50 - 400);
  EXPECT_EQ(user().data().saveNo, saveNo) << "nothing saved before the close";
  closeCard();
  EXPECT_EQ(user().data().saveNo, saveNo + 1);
  EXPECT_TRUE(until([&] { return uploads == sent + 1 && idle(); }));
  steps(60);
  // Checked again after more steps, so a second upload that starts late is caught.
  EXPECT_EQ(uploads, sent + 1);
  EXPECT_EQ(text(cell(math) + ".lv"), "LV 2");
}

TEST_F(SkillCards, RemovalAfterALevelupKeepsIt) {
  noCards();
  auto math = card("數學");
  math->amount.set(1);
  user().data().setCoin(50);
  settle();
  openCard(math);
  const double saveNo = user().data().saveNo;
  pressLevelup();
  // The scene is taken away without btnNo, so the save has to come from the removal itself.
  storyboard().removeScene("dialog.skill");
  steps(5);
  EXPECT_EQ(user().data().saveNo, saveNo + 1);
  user().load();  // what the saved file holds
  EXPECT_EQ(card("數學")->lv.get(), 1);
}

TEST_F(SkillCards, DoublePressPaysOnce) {
  noCards();
  auto math = card("數學");
  // 100 copies and 5000 coins would pay for a second level too (7 copies, 450 coins in total), so
  // a level of 1 and a balance of 4950 show that the second press was ignored, not refused.
  math->amount.set(100);
  user().data().setCoin(5000);
  openCard(math);
  pressTwice(std::string(kCard) + ".dialog.btnYes");
  steps(3);
  EXPECT_EQ(math->lv.get(), 1);
  EXPECT_EQ(user().data().coin(), 4950);
}

}  // namespace
}  // namespace morvane::testing
