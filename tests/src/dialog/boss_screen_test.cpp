// The boss challenge screen through the test driver: the fee against the coins (shortage dialog or
// entrance ticket), the "BOSS" tag and the city name sizes, the booster strips, the booster
// suggestion after three losses, cancelling from the city map, the nine boss colours read from the
// display tree, the music after a quick cancel and the missing boss, with screens/boss-screen.png
// and screens/boss-screen-white.png.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bmfont/bmfont.hpp"
#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/stageList/stageMap.hpp"
#include "tests/src/dialog/boss_world.hpp"

namespace morvane::testing {
namespace {

using dialog::BossScreen;

// Opens the boss challenge screen for a given city and boss, then reads the result from the scene
// object, the display tree, the record of opened scenes and the sounds. The tests prepare the
// player first (coins, level, held boosters, logged losses), because the screen's labels, strips
// and suggestion follow from that state at opening. Within a test, a screen is hidden and waited
// for before the next one opens over the same state. Changes to shared rows, such as a boss's
// colour or code, are also made before opening.
struct BossScreenTest : BossWorld {
  void SetUp() override { user.data().setCoin(100000); }
  // The pressed look stays after the release until a reset.
  bool pressed(const std::shared_ptr<RoundButton>& b) { return b && b->cover() != nullptr; }
  double fee(const std::string& city, int quest) {
    // Quests count from 1, so 1 is the lowest number allowed here; 0 would turn into a huge index.
    const StagePtr s = stage(city);
    const auto q = s->quest[static_cast<std::size_t>(quest - 1)];
    // A quest with its own rlv above 0 overrides the city's, and the fee is the bet of the
    // resulting level.
    return data::RULE().level(q->rlv > 0 ? q->rlv : s->rlv)->bet;
  }
};

TEST_F(BossScreenTest, CoinsShortOfTheFeeGiveTheShortageDialogOrTheTicket) {
  const double bet = fee("new_york", 1);
  // With a fee of 0 there would be no shortage to test, and one coin less would be a negative
  // balance.
  ASSERT_GT(bet, 0);
  user.data().setCoin(bet - 1);
  hold("ticket", 0);

  // Level 7, no ticket: the shortage dialog with the fee; Yes usable again at once.
  setLevel(7);
  auto b = openBoss("new_york", 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(text("'src.dialog.showBoss'.dialog.btnYes"), "確定");
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.btnYes"));
  settle(5);
  ASSERT_EQ(count("dialog.resourceNotEnough"), 1);
  // The whole parameter set is compared, so a price in another currency or an extra field would
  // fail too.
  EXPECT_EQ(opened.back().data, (Json{{"title", "入場費不足"}, {"price", Json{{"coin", bet}}}}));
  // The refusal has to release the button, or the player could not try again after getting coins.
  EXPECT_FALSE(pressed(b->btnYes));
  EXPECT_EQ(count("dialog.match"), 0);
  b->hide();
  ASSERT_TRUE(gone("dialog.showBoss"));

  // Level 8: the Yes button reads the ticket's name and opens the ticket dialog, staying pressed.
  setLevel(8);
  b = openBoss("new_york", 1);
  EXPECT_EQ(text("'src.dialog.showBoss'.dialog.btnYes"), "入場卷");
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.btnYes"));
  settle(40);
  EXPECT_TRUE(isShown("dialog.useTicket"));
  EXPECT_TRUE(pressed(b->btnYes));
  // Still the one from level 7, as the count is never reset: at level 8 the ticket dialog takes
  // the place of the shortage dialog.
  EXPECT_EQ(count("dialog.resourceNotEnough"), 1);

  // Enough coins: straight to the matchmaking, with "start".
  b->hide();
  gone("dialog.useTicket");
  ASSERT_TRUE(gone("dialog.showBoss"));
  // Exactly the fee is enough. The level is still 8, so it is the coins that turn the button's
  // text back from the ticket's name.
  user.data().setCoin(bet);
  b = openBoss("new_york", 1);
  EXPECT_EQ(text("'src.dialog.showBoss'.dialog.btnYes"), "確定");
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.btnYes"));
  settle(5);
  EXPECT_EQ(count("dialog.match"), 1);
  EXPECT_EQ(sounds().back(), "start");
}

// Longer names are drawn smaller: 90 for KYOTO, 80 for NEW YORK and 66 for SAN FRANCISCO. The tag
// needs more than being the last boss, since Kyoto's single boss is also its last and has none.
TEST_F(BossScreenTest, CityNameSizeAndTheBossTag) {
  const struct Case {
    const char* city;
    int quest;  // 0: the last
    double size;
    std::string name;
    bool tag;
  } cases[] = {
      {"kyoto", 1, 90, "KYOTO", false},  // city id 2: its only boss has no tag
      {"new_york", 1, 80, "NEW YORK", false},
      {"new_york", 0, 80, "NEW YORK", true},  // the third city's last boss
      {"rome", 1, 90, "ROME", false},
      {"san_francisco", 1, 66, "SAN FRANCISCO", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city + std::string(" ") + std::to_string(c.quest));
    // Turns 0 into the number of quests, which is the last boss's number because they count from
    // 1.
    const int quest = c.quest ? c.quest : static_cast<int>(stage(c.city)->quest.size());
    auto b = openBoss(c.city, quest);
    ASSERT_TRUE(b);
    auto name = std::dynamic_pointer_cast<eng::BitmapText>(b->lblCityName);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), c.name);
    EXPECT_EQ(name->size(), c.size);
    // The member and the display tree are checked separately, so a tag that was made but not
    // shown, or shown but not kept, fails.
    EXPECT_EQ(b->lblBoss != nullptr, c.tag);
    EXPECT_EQ(driver.find("'src.dialog.showBoss'.lblBoss") != nullptr, c.tag);
    if (c.tag) {
      // The tag moves into place, so its position is read after the frames have run.
      settle(30);
      EXPECT_NEAR(b->lblBoss->x(), W() / 2 - 10, 0.5);
    }
    const auto q = stage(c.city)->quest[static_cast<std::size_t>(quest - 1)];
    EXPECT_EQ(text("'src.dialog.showBoss'.dialog.desc"), "擊敗我 " + std::to_string(q->goal) + " 次繼續晉級！");
    b->hide();
    ASSERT_TRUE(gone("dialog.showBoss"));
  }
}

TEST_F(BossScreenTest, BoosterStripsStackAndCloseUp) {
  unlockBoosters();
  hold("booster_ans", 2);
  hold("booster_score", 2);
  auto b = openBoss("new_york", 1);
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->isBoosterUnlocked);
  ASSERT_EQ(b->toggles.size(), 3u);
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.spButton_ans.touch"));
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.spButton_score.touch"));
  settle(30);
  ASSERT_EQ(b->boosterTag.size(), 2u);
  // The objects are kept, not just looked up, so the test can follow the same score strip when it
  // moves up later.
  auto ans = driver.find("'src.dialog.showBoss'.boosterTag_ans"), score = driver.find("'src.dialog.showBoss'.boosterTag_score");
  ASSERT_TRUE(ans && score);
  EXPECT_DOUBLE_EQ(ans->y(), BossScreen::tagY(1));
  EXPECT_DOUBLE_EQ(score->y(), BossScreen::tagY(2));
  // y is measured from the middle of the screen, so adding half the height gives the distance from
  // the top: 150 for the first strip and 178 for the second, 28 below it.
  EXPECT_DOUBLE_EQ(BossScreen::tagY(1) + H() / 2, 150);
  EXPECT_DOUBLE_EQ(BossScreen::tagY(2) + H() / 2, 178);
  EXPECT_NEAR(score->x(), W() / 2 - 75, 0.5);
  EXPECT_EQ(GAME().booster, (Booster{1, 1, 0}));

  // Unchecking ans slides its strip out and moves score up to 150.
  ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.spButton_ans.touch"));
  settle(30);
  EXPECT_EQ(driver.find("'src.dialog.showBoss'.boosterTag_ans"), nullptr);
  // The strips close up by rank: with ans gone, score is first and moves from 178 to 150, while
  // its own flag in GAME().booster stays 1.
  EXPECT_DOUBLE_EQ(score->y(), BossScreen::tagY(1));
  EXPECT_EQ(GAME().booster, (Booster{0, 1, 0}));

  // Checked on entry from the parameters: the strip at once.
  b->hide();
  ASSERT_TRUE(gone("dialog.showBoss"));
  // Of the three entries only ans is 1, so a single strip is expected, already in its final place,
  // and the toggle has to agree with it.
  b = openBoss("new_york", 1, Json{{"booster", {{"ans", 1}, {"score", 0}, {"time", 0}}}});
  ASSERT_EQ(b->boosterTag.size(), 1u);
  EXPECT_NEAR(b->boosterTag[0]->x(), W() / 2 - 75, 0.5);
  EXPECT_TRUE(b->toggle("ans")->isChecked);
}

TEST_F(BossScreenTest, TheSuggestionFollowsThreeLossesInARow) {
  unlockBoosters();
  hold("booster_ans", 0);
  hold("booster_score", 0);
  // One held booster out of three fixes the choice, so the suggestion can be checked by name.
  hold("booster_time", 1);
  const struct Case {
    const char* what;
    int loggedQuest, losses;
    bool suggested;
  } cases[] = {
      {"three losses to this boss", 1, 3, true},
      {"two losses", 1, 2, false},
      {"three losses to another boss", 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The losses are logged before opening, since the screen decides on the suggestion when it
    // enters.
    lossesAgainst("new_york", c.loggedQuest, c.losses);
    auto b = openBoss("new_york", 1);
    settle(30);
    EXPECT_EQ(isShown("dialog.recommandBooster"), c.suggested);
    if (c.suggested) {
      // A suggestion uses up the losing run and sets the counter to 0. Without one the counter
      // keeps its value, even when three losses were against another boss.
      EXPECT_EQ(loseCounter(), 0);
      // The one held booster is the one suggested.
      EXPECT_EQ(offer("dialog.recommandBooster")->booster, "time");
      offer("dialog.recommandBooster")->hide();
      gone("dialog.recommandBooster");
    } else {
      EXPECT_EQ(loseCounter(), c.losses);
    }
    b->hide();
    ASSERT_TRUE(gone("dialog.showBoss"));
  }

  // None held: drawn among all unlocked ones.
  hold("booster_time", 0);
  // Clearing these two flags locks time and score, which leaves ans as the one booster to draw and
  // makes a random choice predictable. Four losses also show that the rule is three or more.
  user.data().flag["tutorBoosterTime"] = 0;
  user.data().flag["tutorBoosterScore"] = 0;
  lossesAgainst("new_york", 1, 4);
  openBoss("new_york", 1);
  settle(30);
  ASSERT_TRUE(isShown("dialog.recommandBooster"));
  EXPECT_EQ(offer("dialog.recommandBooster")->booster, "ans");
}

TEST_F(BossScreenTest, ABoosterIntroductionThisVisitMeansNoSuggestion) {
  // The introduction (a module built elsewhere) resets the loss counter, as it does in the game.
  std::vector<std::string> ran;
  registerModule("src.ext.tutor.tutor_booster", [&ran] {
    // The value is wrapped as a BoosterTutorial on purpose: std::any gives back only the exact
    // type stored, so a bare lambda would not be recognised.
    return std::any(dialog::BoosterTutorial([&ran](Scene&, const std::string& booster) {
      ran.push_back(booster);
      // Only ans counts as introduced. For it the flag is set and the loss counter cleared, which
      // takes away the reason for a suggestion.
      if (booster != "ans") return false;
      USER().data().flag["tutorBoosterAns"] = 1;
      USER().call("setBossLogLoseCounter", Json::array({0}));
      return true;
    }));
  });
  setLevel(4);
  lossesAgainst("new_york", 1, 3);
  openBoss("new_york", 1);
  settle(30);
  // All three boosters are offered to the introduction in this order, and the success of the first
  // does not stop the other two.
  EXPECT_EQ(ran, (std::vector<std::string>{"ans", "score", "time"}));
  EXPECT_FALSE(isShown("dialog.recommandBooster"));
  EXPECT_EQ(scene("dialog.recommandBooster"), nullptr);
}

TEST_F(BossScreenTest, CancellingFromTheMapWakesItAndStartingDoesNot) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "start");
    reach("new_york", 1);
    auto l = open();
    ASSERT_TRUE(l);
    l->showStageMap(stage("new_york"), true);
    settle(5);
    auto map = l->stageMap;
    ASSERT_TRUE(map && map->sky);
    auto b = openBoss("new_york", 1);
    // The sky's timer is the sign of a map awake: null while it sleeps under the boss screen, set
    // again once it is woken.
    EXPECT_FALSE(map->sky->timerPlay) << "asleep under the boss screen";
    if (cancel) {
      ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.btnNo"));
      settle(10);  // the button's release comes after its click delay
      EXPECT_TRUE(b->isWakeupMap);
    } else {
      ASSERT_TRUE(driver.tap("'src.dialog.showBoss'.dialog.btnYes"));
      settle(10);
      EXPECT_EQ(count("dialog.match"), 1);
      // The screen is taken away here without a cancel, so closing alone must not wake the map; a
      // match is about to cover it.
      b->isHideNoAnimation = true;
      b->hide();
    }
    ASSERT_TRUE(gone("dialog.showBoss"));
    settle(10);
    EXPECT_EQ(map->sky->timerPlay != nullptr, cancel);
    if (cancel) {
      EXPECT_EQ(sounds().back(), "click_2");
    }
    // The map is closed so that the second pass opens it again, awake, and does not inherit the
    // state of the first.
    l->hideStageMap(true);
    settle(5);
  }
}

TEST_F(BossScreenTest, TheNineBossColoursTintTheRoom) {
  // Three ways to write a colour, all giving channels from 0 to 1: c divides by 255, so 80 becomes
  // about 0.314; f takes fractions as they are; hx reads a hex string through COLOR.
  const auto c = [](double r, double g, double b) { return std::array<double, 3>{r / 255, g / 255, b / 255}; };
  const auto f = [](double r, double g, double b) { return std::array<double, 3>{r, g, b}; };
  const auto hx = [](const char* t) {
    const Color k = *COLOR(t);
    return std::array<double, 3>{k.r, k.g, k.b};
  };
  using Tri = std::array<double, 3>;
  // One row for each colour: the two duotone ends, the overlay's gradient, the opacities and
  // whether the white plate exists. White has no duotone but a plate. Teal shares orange's duotone
  // and blue's overlay, and has the one plate with an alpha of 1.
  const struct Case {
    const char* color;
    std::optional<std::pair<Tri, Tri>> duotone;
    Tri first, second;
    double overlayAlpha, plateAlpha;
    bool white;
  } cases[] = {
      {"orange", {{f(0.7, 0.3, 0.3), f(1, 0.6, 0.4)}}, hx("#fec76c"), hx("#ed3ea4"), 0.1, 0.4, false},
      {"blue", {{c(0, 80, 150), c(40, 152, 198)}}, hx("#9eefe1"), hx("#4222f1"), 0.2, 0.3, false},
      {"green", {{c(100, 110, 150), c(21, 178, 79)}}, hx("#9eefe1"), hx("#4222f1"), 0.2, 0.3, false},
      {"red", {{c(87, 67, 60), c(224, 88, 87)}}, hx("#9eefe1"), hx("#4222f1"), 0, 0.3, false},
      {"yellow", {{c(87, 67, 60), c(221, 157, 21)}}, hx("#9eefe1"), hx("#4222f1"), 0, 0.4, false},
      {"purple", {{c(116, 64, 102), c(205, 98, 104)}}, hx("#fecdd3"), hx("#4222f1"), 0.1, 0.3, false},
      {"purple_2", {{hx("#76316A"), hx("#6E93AE")}}, hx("#a1c3d1"), hx("#ed3ea4"), 0.1, 0.4, false},
      {"white", std::nullopt, hx("#9eefe1"), hx("#4222f1"), 0.2, 0.4, true},
      {"teal", {{f(0.7, 0.3, 0.3), f(1, 0.6, 0.4)}}, hx("#9eefe1"), hx("#4222f1"), 0.2, 1, false},
  };
  auto lawyer = data::findAvatar(ds, stage("new_york")->quest[0]->code);
  ASSERT_TRUE(lawyer);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.color);
    // This changes the shared record of New York's first boss, so it has to come before openBoss,
    // which tints the room from it.
    lawyer->model.color = k.color;
    auto b = openBoss("new_york", 1);
    ASSERT_TRUE(b);
    auto room = driver.find("'src.dialog.showBoss'.groupBg.imgRoom");
    ASSERT_TRUE(room);
    const auto effect = room->fill().effect;
    if (k.duotone) {
      ASSERT_TRUE(effect);
      EXPECT_EQ(effect->name, "filter.duotone");
      const char* rgb[] = {"r", "g", "b"};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(effect->param(std::string("darkColor.") + rgb[i]), k.duotone->first[i], 1e-9) << rgb[i];
        EXPECT_NEAR(effect->param(std::string("lightColor.") + rgb[i]), k.duotone->second[i], 1e-9) << rgb[i];
      }
    } else {
      // No duotone means no effect at all on the picture, not one with neutral colours.
      EXPECT_FALSE(effect);
    }
    auto overlay = driver.find("'src.dialog.showBoss'.groupBg.overlay");
    ASSERT_TRUE(overlay);
    EXPECT_NEAR(overlay->alpha(), k.overlayAlpha, 1e-9);
    const eng::Paint& paint = overlay->fill();
    ASSERT_EQ(paint.kind, eng::Paint::Kind::Gradient);
    // Sampled channels are enough to tell the gradients apart and to notice swapped ends: red and
    // blue from the first colour, green from the second.
    EXPECT_NEAR(paint.gradient.color1.r, k.first[0], 1e-9);
    EXPECT_NEAR(paint.gradient.color1.b, k.first[2], 1e-9);
    EXPECT_NEAR(paint.gradient.color2.g, k.second[1], 1e-9);
    EXPECT_EQ(paint.gradient.p1, (eng::Point{0, 1}));
    EXPECT_EQ(paint.gradient.p2, (eng::Point{1, 0}));
    EXPECT_NEAR(driver.find("'src.dialog.showBoss'.dialog.plate")->alpha(), k.plateAlpha, 1e-9);
    auto white = driver.find("'src.dialog.showBoss'.groupBg.whitePlate");
    EXPECT_EQ(white != nullptr, k.white);
    if (white) {
      EXPECT_NEAR(white->alpha(), 0.8, 1e-9);
      EXPECT_EQ(white->fill().gradient.p1, (eng::Point{1, 1}));
      EXPECT_NEAR(white->fill().gradient.color1.r, 0.4, 1e-9);
    }
    b->hide();
    ASSERT_TRUE(gone("dialog.showBoss"));
  }
}

TEST_F(BossScreenTest, ACancelBeforeTheBossMusicKeepsTheMainMusic) {
  AUDIO().play("music", "main");
  ASSERT_EQ(AUDIO().activeMusicName, std::optional<std::string>("main"));
  auto b = openBoss("new_york", 1);
  ASSERT_TRUE(b);
  // Entered (300 ms); the music step is due 500 ms after the entry began. Cancel before it.
  ASSERT_LT(b->lifecycle, SceneDef::hiding);
  driver.pressKey("back");
  EXPECT_TRUE(b->isWakeupMap);
  // Runs well past the 500 ms at which the boss music was due, so a step that was left pending
  // would have changed the music by now.
  driver.advance(2000);
  EXPECT_EQ(AUDIO().activeMusicName, std::optional<std::string>("main"));

  // Left alone, the city's boss music plays after 500 ms and is the match's.
  const std::string music = data::findAvatar(ds, stage("new_york")->quest[0]->code)->music.value_or(stage("new_york")->music);
  openBoss("new_york", 1);
  driver.advance(600);
  EXPECT_EQ(AUDIO().activeMusicName, std::optional<std::string>(music));
  // The same name has to reach the rule, from which the match takes its music.
  EXPECT_EQ(GAME().rule.music, std::optional<std::string>(music));
}

TEST_F(BossScreenTest, AnUnknownBossIsShownAsGiveupAndWithoutItTheScreenRaises) {
  const auto q = stage("new_york")->quest[0];
  // The quest now names a boss that no avatar row has, so the lookup falls back to "giveup".
  q->code = "nobody";
  auto b = openBoss("new_york", 1);
  ASSERT_TRUE(b && b->avatar);
  EXPECT_EQ(b->avatar->code, "giveup");
  b->hide();
  ASSERT_TRUE(gone("dialog.showBoss"));

  // Without "giveup" too.
  Json rows = Json::array();
  // Rebuilds the avatar set from the loaded rows without "giveup", which removes the fallback as
  // well.
  for (const auto& row : ds.loaded("avatar")->data)
    if (row->code != "giveup") rows.push_back(row->toJson());
  ds.reload("avatar", std::make_unique<data::AvatarSet>(rows));
  ASSERT_FALSE(data::findAvatar(ds, "giveup"));
  // The scene is built and prepared by hand, so the error thrown by prepare() comes straight to
  // this test.
  auto s = std::make_shared<BossScreen>(storyboard());
  s->build();
  try {
    s->prepare({.data = Json{{"stage", "new_york"}, {"quest", 1}}});
    // Reached only when prepare() returns normally. An exception of another type passes the
    // handler and fails the test too.
    ADD_FAILURE() << "no error";
  } catch (const ProgrammingError& e) {
    EXPECT_NE(std::string(e.what()).find("avatar not found"), std::string::npos) << e.what();
  }
}

TEST_F(BossScreenTest, Screenshots) {
  unlockBoosters();
  hold("booster_ans", 2);
  hold("booster_score", 1);
  hold("booster_time", 3);
  const StagePtr ny = stage("new_york");
  const int last = static_cast<int>(ny->quest.size());
  // Makes sure the picture shows the purple room; if the data changed, the test stops here instead
  // of storing a picture of something else.
  ASSERT_EQ(data::findAvatar(ds, ny->quest.back()->code)->model.color, std::optional<std::string>("purple"));
  // ans and score are checked through the parameters and time is left off, so the picture has two
  // strips.
  auto b = openBoss("new_york", last, Json{{"booster", {{"ans", 1}, {"score", 1}, {"time", 0}}}});
  settle(60);
  EXPECT_EQ(b->boosterTag.size(), 2u);
  shoot("boss-screen.png");
  b->hide();
  ASSERT_TRUE(gone("dialog.showBoss"));

  const auto q = ny->quest[0];
  // Replacing the code on the shared quest is enough, because the next openBoss looks the boss up
  // again.
  q->code = "fighter";  // the one white boss
  openBoss("new_york", 1);
  settle(60);
  shoot("boss-screen-white.png");
}

}  // namespace
}  // namespace morvane::testing
