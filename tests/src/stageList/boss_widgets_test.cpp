// The boss talk's bubble sizes and lines, and the booster toggles on a fixture boss scene: locked,
// held none (never checked, the purchase on a tap), bought (checked with its strip), the match
// record's entry, with screens/boss-talk-boosters.png.
#include <gtest/gtest.h>

#include "lib/ui/_LABEL.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/bossTalk.hpp"
#include "src/ui/showBoss/spButton.hpp"
#include "tests/src/stageList/campaign_world.hpp"

namespace morvane::testing {
namespace {

// The boss screen as far as the toggles see it: it owns their light and keeps a booster strip.
class BossFixture : public Scene, public BoosterTagHost {
 public:
  using Scene::Scene;
  // Entries keep call order, so back() is the latest change; a test that compares the whole list
  // clears it first.
  std::vector<std::string> tags;  // "+ans" shown, "-ans" hidden
  void showBoosterTag(const std::string& b, bool) override { tags.push_back("+" + b); }
  void hideBoosterTag(const std::string& b, bool) override { tags.push_back("-" + b); }
};

// The boss scene is entered and settled before the match is set up, and both exist before a test
// makes a toggle: a toggle is built with this scene, and making one resets its entry in the
// current game's boosters.
struct BossWidgets : CampaignWorld {
  std::shared_ptr<BossFixture> boss;
  BossWidgets() {
    registerSceneModule("src.t.boss", [] { return storyboard().newScene<BossFixture>(); });
    storyboard().gotoScene("t.boss");
    settle();
    boss = std::dynamic_pointer_cast<BossFixture>(storyboard().getScene("t.boss"));
    GameOptions o;
    o.mode = "pve";
    SESSION().match().initGame(o);
  }
  // Toggles go in at y 60; x keeps several of them apart, as with -60, 0 and 60 for a row of
  // three.
  std::shared_ptr<::morvane::BoosterToggle> toggle(const std::string& booster, double x = 0) {
    auto t = makeBoosterToggle({.scene = boss.get(), .booster = booster, .x = x, .y = 60});
    boss->insert(t);
    return t;
  }
  // Sets the count through the user's "set" call rather than adding to it: hold("booster_ans", 2)
  // sends "item#booster_ans=2".
  void hold(const std::string& code, double n) { user.call("set", Json::array({"item#" + code + "=" + numberToText(n)})); }
  // A null object counts as not shown, so EXPECT_FALSE(shown(...)) passes both for a part that was
  // never built and for one that is hidden.
  static bool shown(const eng::DisplayPtr& o) { return o && o->isVisible(); }
  // Gives "" when the label is missing or is no BitmapLabel, so a comparison with "0" fails
  // instead of crashing.
  static std::string amount(const ::morvane::BoosterToggle& t) {
    auto b = std::dynamic_pointer_cast<BitmapLabel>(t.lblAmount);
    return b ? b->text() : "";
  }
};

// Works on a copy of the lawyer's record, so replacing the opening lines leaves the one in the
// table as it was.
std::shared_ptr<data::AvatarRecord> bossWith(DS& ds, std::vector<std::string> open) {
  auto a = std::make_shared<data::AvatarRecord>(*data::findAvatar(ds, "lawyer"));
  a->chat.open = std::move(open);
  return a;
}

// The suites by widget: the boss's talk bubble and the booster toggle.
using BossTalk = BossWidgets;
using BoosterToggle = BossWidgets;

TEST_F(BossTalk, TalkBubbleFitsItsLine) {
  const struct Case {
    const char* what;
    std::string line;
  } cases[] = {{"a short line", "你好"}, {"a long line", "我是紐約最強的律師，今天你一定會輸得心服口服，快點認輸吧"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The leading :: reaches the widget class; a bare BossTalk here names the fixture alias.
    auto talk = std::make_shared<::morvane::BossTalk>();
    boss->insert(talk);
    // With a single opening line in the record, the text to expect is certain.
    talk->init({.avatar = bossWith(ds, {c.line})});
    auto label = std::dynamic_pointer_cast<Label>(talk->lblText);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), c.line);
    const double w = label->width();
    // Text wider than 200 is squeezed and the bubble stops at 200: a width of 400 gives scale 0.5.
    // Narrower text keeps scale 1 in a bubble of at least 100: 60 gives 100, 150 gives 150.
    if (w > 200) {
      EXPECT_DOUBLE_EQ(label->xScale(), 200 / w);
      EXPECT_DOUBLE_EQ(talk->bubbleWidth, 200);
    } else {
      EXPECT_DOUBLE_EQ(label->xScale(), 1);
      EXPECT_DOUBLE_EQ(talk->bubbleWidth, std::max(100.0, w));
    }
    // The label is centred in the bubble, 5 further right: x is 105 for a bubble of 200.
    EXPECT_DOUBLE_EQ(label->x(), talk->bubbleWidth / 2 + 5);
    talk->removeSelf();
  }
  // Without a line of the kind: the fallback text.
  auto talk = std::make_shared<::morvane::BossTalk>();
  boss->insert(talk);
  talk->init({.avatar = bossWith(ds, {}), .talk = "open"});
  EXPECT_EQ(std::dynamic_pointer_cast<Label>(talk->lblText)->text(), "???");
  // It slides in and its bubble follows.
  talk->show();
  // The positions are compared once the slide has had 800 ms to end.
  driver.advance(800);
  EXPECT_DOUBLE_EQ(talk->model->x(), talk->xDesAvatar);
  EXPECT_DOUBLE_EQ(talk->silhouette->x(), talk->xDesAvatar + 7);
  EXPECT_DOUBLE_EQ(talk->bubble->x(), talk->xDesChat);
  EXPECT_DOUBLE_EQ(talk->bubble->alpha(), 1);
}

TEST_F(BoosterToggle, LevelFourWithNoBoosters) {
  user.data().setLv(4);
  auto ans = toggle("ans", -60), score = toggle("score"), time = toggle("time", 60);
  EXPECT_TRUE(shown(ans->imgbooster));
  EXPECT_FALSE(shown(ans->imgQuestion));
  EXPECT_EQ(amount(*ans), "0");
  for (const auto& t : {score, time}) {
    EXPECT_TRUE(shown(t->imgQuestion));
    EXPECT_FALSE(shown(t->imgbooster));
    EXPECT_FALSE(shown(t->lblAmount));
  }
}

TEST_F(BoosterToggle, NoneHeldNeverChecksAndATapOpensThePurchase) {
  user.data().flag["tutorBoosterAns"] = 1;
  // Starts at 1 so that the 0 below can come from nothing but the making of the toggle.
  game()->booster.ans = 1;
  auto ans = toggle("ans");
  EXPECT_EQ(game()->booster.ans, 0) << "a new toggle clears its entry";
  ans->update(true);
  EXPECT_FALSE(ans->isChecked);
  EXPECT_TRUE(shown(ans->lblAmount));
  EXPECT_FALSE(shown(ans->imgCheck));
  ASSERT_TRUE(tapAt(ans->touch));
  EXPECT_EQ(openedNames(), std::vector<std::string>{"dialog.buyBooster"});
  EXPECT_EQ(opened[0].data, (Json{{"booster", "ans"}}));
  EXPECT_FALSE(ans->isChecked);

  // After the purchase the screen asks for it checked.
  hold("booster_ans", 2);
  // Drops earlier tags, so the list compared below holds just what this update reported.
  boss->tags.clear();
  ans->update(true);
  EXPECT_TRUE(ans->isChecked);
  EXPECT_TRUE(shown(ans->imgCheck));
  EXPECT_FALSE(shown(ans->lblAmount));
  EXPECT_EQ(game()->booster.ans, 1);
  EXPECT_EQ(boss->tags, std::vector<std::string>{"+ans"});
  // A tap flips it back.
  storyboard().hideOverlay();
  // Lets the purchase overlay finish closing, so that the next tap reaches the toggle beneath it.
  settle();
  ASSERT_TRUE(tapAt(ans->touch));
  EXPECT_FALSE(ans->isChecked);
  EXPECT_EQ(game()->booster.ans, 0);
  EXPECT_EQ(boss->tags.back(), "-ans");
}

TEST_F(BossTalk, TalkAndTheThreeLooks) {
  user.data().setLv(4);
  user.data().flag["tutorBoosterAns"] = 1;
  // Level 4 without this flag leaves the score toggle a question mark, as LevelFourWithNoBoosters
  // shows; with it the toggle shows its amount.
  user.data().flag["tutorBoosterScore"] = 1;
  hold("booster_ans", 3);
  auto talk = std::make_shared<::morvane::BossTalk>();
  boss->insert(talk);
  talk->init({.avatar = data::findAvatar(ds, "lawyer")});
  talk->show();
  auto ans = toggle("ans", -60), score = toggle("score"), time = toggle("time", 60);
  for (const auto& t : {ans, score, time}) t->setY(BOTTOM(60));
  // Three are held, so this one ends up checked; score stays open with none held and time stays
  // locked, which puts the three looks in one picture.
  ans->update(true);
  driver.advance(1000);
  EXPECT_TRUE(ans->isChecked);
  EXPECT_FALSE(score->isChecked);
  EXPECT_TRUE(shown(score->lblAmount));
  EXPECT_TRUE(shown(time->imgQuestion));
  shoot("boss-talk-boosters.png");
}

TEST_F(BoosterToggle, ALockedToggleIgnoresTouches) {
  user.data().setLv(1);
  auto time = toggle("time");
  ASSERT_TRUE(shown(time->imgQuestion));
  // The tap must be taken by the toggle's touch area; otherwise a tap that missed would also leave
  // nothing opened and nothing checked.
  ASSERT_TRUE(tapAt(time->touch));
  EXPECT_TRUE(openedNames().empty());
  EXPECT_FALSE(time->isChecked);
}

}  // namespace
}  // namespace morvane::testing
