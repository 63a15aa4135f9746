// The answer set: layout from the gauge, shuffles and orders, text sizes, taps and the refusals of
// a hit, the streak scale of the hit light, tints from both sides, the live cover, the correct
// answer's hold, the hide-a-wrong-answer booster, the spectating notice, the effects and removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/core/engine.hpp"
#include "engine/driver/driver.hpp"
#include "lib/cowork.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/src/ui/room/answer_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::AnswerWorld;

// The first option is the correct one. Button i shows option i wherever it is placed, so button 1
// is the right answer in every test here and 2 to 4 are wrong.
const Json kOptions = Json::array({"正確答案", "錯誤一", "錯誤二", "錯誤三"});

class AnswerButtonsTest : public ::testing::Test {
 protected:
  AnswerWorld a;
  // Declared after the world because members are initialised in that order: building the set needs
  // the world's scene and gauge.
  std::shared_ptr<AnswerButtons> set = a.buttons();

  // The button indices from the top place to the bottom one.
  std::vector<int> order() const {
    std::vector<int> ids{1, 2, 3, 4};
    // A smaller y is higher on the screen. With buttons 1 to 4 at y 300, 100, 400, 200 the result
    // is {2, 4, 1, 3}.
    std::sort(ids.begin(), ids.end(), [this](int x, int y) { return set->button(x)->y() < set->button(y)->y(); });
    return ids;
  }
  // The round shown and open for taps.
  void openRound() {
    // The set starts locked, so without the unlock at the end no tap would reach a button. The 500
    // ms let the show play before a test acts, and passing false leaves button i in place i.
    set->reset();
    set->setAnswer(kOptions, false);
    set->show();
    set->unlock();
    a.ms(500);
  }
  // A hidden cover's own alpha says nothing about what is seen, so it is reported as 0.
  double coverAlpha(int i) const { return set->button(i)->isCoverShown() ? set->button(i)->imgCover->alpha() : 0; }
  eng::Color coverColor(int i) const { return set->button(i)->imgCover->fill().color; }
  double markAlpha(const std::string& id) const { return set->marks.at(id)->alpha(); }
};

TEST_F(AnswerButtonsTest, LayoutComesFromTheGaugeAndAMissingGaugeIsAProgrammingError) {
  int loaded = 0;  // loading the set loaded its six sounds
  // The set was built by the fixture before the test body ran, so its loads are already in the
  // audio record. Each matching call adds one, and six in all means that no sound was loaded
  // twice.
  for (const auto& c : a.w.audio->calls())
    for (const char* s : AnswerWorld::kSetSounds) loaded += c.op == "load" && c.path.ends_with(std::string("audio/") + s + ".mp3");
  EXPECT_EQ(loaded, 6);
  const double gaugeH = H() * 0.48, bottom = BOTTOM(30);
  // The buttons fill the gauge's height except for 20 at each end. With H() at 1000 the gauge is
  // 480 high and a button (480 - 40) / 4 = 110, so button 4's centre is 20 + 55 = 75 above the
  // gauge's bottom and button 1's is 330 higher.
  const double h = (gaugeH - 40) / 4;
  for (int i = 1; i <= 4; ++i) {
    auto b = set->button(i);
    EXPECT_EQ(b->id(), "btn" + std::to_string(i));
    EXPECT_DOUBLE_EQ(b->w, W() - 100);
    EXPECT_NEAR(b->h, h, 1e-9);
    EXPECT_NEAR(b->yi, bottom - 20 - h / 2 - (4 - i) * h, 1e-9);
    EXPECT_NEAR(b->imgDefault->width(), b->w - 12, 1e-9);
  }
  EXPECT_NEAR(set->button(4)->yi + h / 2, bottom - 20, 1e-9) << "button 4's bottom 20 above the gauge's";
  EXPECT_TRUE(set->isLocked()) << "locked from the start";
  EXPECT_DOUBLE_EQ(set->rectDisable->alpha(), 0.01);
  EXPECT_DOUBLE_EQ(set->alpha(), 0);
  // The last child is drawn in front and gets a touch first, which is how the lock keeps taps from
  // the buttons.
  EXPECT_EQ(a.w.sb.driver.childIds("buttons").back(), "rectDisable") << "in front of the buttons";

  a.gauge->removeSelf();
  // The gauge is looked up while a set is being built, so a second set has to be made to see the
  // failure. The message must name both the module and the missing id.
  const std::string error = morvane::testing::errorOf([&] { a.buttons(); });
  EXPECT_NE(error.find("ui.room.buttons"), std::string::npos) << error;
  EXPECT_NE(error.find("scoreBarP1"), std::string::npos) << error;
}

TEST_F(AnswerButtonsTest, ASeededShuffleIsUniformAndAnOrderPermutesTheShuffledPlaces) {
  // Every one of the 24 orders comes up about equally often.
  std::map<std::vector<int>, int> seen;
  for (int n = 0; n < 2400; ++n) {
    set->reset();
    set->setAnswer(kOptions, true);
    ++seen[order()];
  }
  // An even shuffle gives each order about 2400 / 24 = 100 times, with a spread of roughly 10. The
  // bound of 50 is some five spreads below that, so it catches a lopsided shuffle without failing
  // on ordinary chance.
  EXPECT_EQ(seen.size(), 24u);
  for (const auto& [o, count] : seen) EXPECT_GT(count, 50) << ::testing::PrintToString(o);

  // Button i always shows option i; with an order, button o(k) takes the place button k has after
  // the shuffle.
  const std::vector<std::vector<int>> orders = {{1, 2, 3, 4}, {4, 3, 2, 1}, {2, 1, 4, 3}, {3, 1, 4, 2}};
  for (const auto& seq : orders) {
    // The same seed is set before both calls, so the second shuffle repeats the first and any
    // difference in place comes from the order alone.
    eng::engine().rng().seed(77);
    set->reset();
    set->setAnswer(kOptions, true);
    std::vector<double> shuffled;
    for (int i = 1; i <= 4; ++i) shuffled.push_back(set->button(i)->y());
    eng::engine().rng().seed(77);
    set->reset();
    set->setAnswer(kOptions, true, seq);
    for (int k = 0; k < 4; ++k) {
      // For {3, 1, 4, 2}, button 3 takes the place button 1 had after the shuffle, button 1 takes
      // button 2's, button 4 takes button 3's and button 2 takes button 4's.
      EXPECT_DOUBLE_EQ(set->button(seq[k])->y(), shuffled[static_cast<std::size_t>(k)]) << ::testing::PrintToString(seq);
      EXPECT_EQ(set->button(k + 1)->label->text(), kOptions[static_cast<std::size_t>(k)]);
    }
  }
  set->reset();
  set->setAnswer(kOptions, false, std::vector<int>{2, 4, 1, 3});
  EXPECT_EQ(order(), (std::vector<int>{2, 4, 1, 3})) << "without a shuffle the order alone";
}

TEST_F(AnswerButtonsTest, SizesAtSeventeenAndEighteenColumns) {
  const double base = getFontSize();
  // A wide character counts as two columns: eight of them and one letter make 8 * 2 + 1 = 17, nine
  // make 18. Up to 17 the text is enlarged by 3, from 18 on it is reduced by 1.
  const std::vector<std::pair<std::string, double>> cases = {
      {"abcdefghijklmnopq", base + 3},     // 17 columns
      {"abcdefghijklmnopqr", base - 1},    // 18
      {"一二三四五六七八a", base + 3},     // 8 wide and one narrow: 17
      {"一二三四五六七八九", base - 1},    // 9 wide: 18
      {"", base + 3}};
  for (const auto& [text, size] : cases) {
    set->setAnswer(Json::array({text, "b", "c", "d"}), false);
    EXPECT_DOUBLE_EQ(set->button(1)->label->fontSize(), size) << text;
    EXPECT_EQ(set->button(1)->label->text(), text);
  }
}

TEST_F(AnswerButtonsTest, ATapLocksAndHitsAndAnsweredLateOrOutOfRangeHitsAreRefused) {
  openRound();
  GameRecord& g = *a.game;
  // Tick 0 is falsy in many checks, so the recorded time is tested for exactly 0 after the tap.
  g.timeNow = 0;  // unlocked before the first tick
  ASSERT_TRUE(a.w.sb.driver.tap("buttons.btn3"));
  EXPECT_TRUE(set->isLocked());
  EXPECT_EQ(g.answerNow, 3);
  EXPECT_EQ(g.answerTime, 0) << "recorded with tick 0";
  EXPECT_TRUE(set->button(3)->isHit);
  a.ms(350);
  EXPECT_EQ(CMD().pending().size(), 1u) << "the answer command, 300 ms after the tap";

  // A second tap, a tap through the lock, a late hit, a hit without a button.
  set->unlock();
  // The set was unlocked first, so it is the recorded answer that refuses this hit and not the
  // lock.
  EXPECT_FALSE(set->hit(2)) << "answered this round";
  // Each refusal is tested alone, so the previous reason is cleared first: the answer is removed
  // before the time is set to 10 + 1 = 11, and the time is back in range before the bad button
  // numbers are tried.
  g.answerNow.reset();
  g.timeNow = g.rule.time + 1;
  EXPECT_FALSE(set->hit(2)) << "after the last tick";
  g.timeNow = 3;
  for (int code : {0, 5, -1}) EXPECT_FALSE(set->hit(code)) << code;
  EXPECT_FALSE(g.answerNow);
  set->lock();
  a.w.sb.driver.tap("buttons.btn2");
  EXPECT_FALSE(g.answerNow) << "the lock takes the tap";
  set->unlock();
  set->button(2)->setStatus("disabled");
  a.w.sb.driver.tap("buttons.btn2");
  EXPECT_FALSE(g.answerNow) << "a disabled button is not tapped";
  // A tap on a disabled button must not lock the set either, or the player could no longer choose
  // another answer.
  EXPECT_FALSE(set->isLocked());
}

TEST_F(AnswerButtonsTest, TheHitLightScalesWithTheStreakUpToThePreviousRound) {
  // The scale is 1 + 0.2 * streak with a ceiling of 5. A streak of 20 reaches it exactly, and 25
  // would give 6 without it.
  const std::vector<std::pair<int, double>> cases = {{0, 1}, {1, 1.2}, {20, 5}, {25, 5}};
  for (const auto& [streak, scale] : cases) {
    GameRecord& g = *a.game;
    g.au.clear();
    for (int r = 1; r <= streak; ++r) setAnswerAt(g.au, r, {1, 2});
    // The match is made one round longer than the streak, so the current round comes right after
    // the last correct answer.
    g.rule.round = streak + 1;
    g.roundNow = streak + 1;
    setAnswerAt(g.au, streak + 1, {1, 0});  // this round's own answer is not counted
    // An answer left from the previous pass would make the hit below be refused.
    g.answerNow.reset();
    g.timeNow = 2;
    openRound();
    ASSERT_TRUE(set->hit(2)) << streak;
    EXPECT_NEAR(set->answerAnimation->xScale(), scale, 1e-9) << streak;
    EXPECT_DOUBLE_EQ(set->answerAnimation->alpha(), 1);
    EXPECT_DOUBLE_EQ(set->answerAnimation->y(), set->button(2)->y() - 6);
    a.ms(700);
    EXPECT_DOUBLE_EQ(set->answerAnimation->alpha(), 0) << "faded 300 ms on, over 350 ms";
  }
  EXPECT_TRUE(a.soundPlayed("hit"));
}

TEST_F(AnswerButtonsTest, OneAnswerTintedByBothSidesKeepsTheFirstColourAndShowsBothMarks) {
  openRound();
  // The rival goes first, so red comes from his tint. The user's later tint of the same button
  // adds only his own mark beside it.
  set->tint("p2", 3);
  a.ms(400);
  set->tint("p1", 3);
  a.ms(400);
  EXPECT_EQ(coverColor(3), AnswerButtons::kRed);
  EXPECT_DOUBLE_EQ(coverAlpha(3), 1);
  EXPECT_DOUBLE_EQ(markAlpha("img_p1_wrong"), 1);
  EXPECT_DOUBLE_EQ(markAlpha("img_p2_wrong"), 1);
  EXPECT_DOUBLE_EQ(set->marks.at("img_p1_wrong")->y(), set->button(3)->y());
  // The marks stand on opposite sides of the button at 0.4 of its width from the centre, so both
  // fit on one answer. At a width of 650 that is 260 to the left for the user and 260 to the right
  // for the rival.
  EXPECT_DOUBLE_EQ(set->marks.at("img_p1_wrong")->x(), -0.4 * set->button(3)->w);
  EXPECT_DOUBLE_EQ(set->marks.at("img_p2_wrong")->x(), 0.4 * set->button(3)->w);
  // The user's tint dims the answers not taken.
  for (int i : {1, 2, 4}) {
    EXPECT_FALSE(set->button(i)->isCoverShown()) << i;
    EXPECT_EQ(set->button(i)->imgDefault->fill().gradient.color1, (eng::Color{0.9, 0.9, 0.9, 1})) << i;
  }
  EXPECT_EQ(set->button(3)->label->fill().color, (eng::Color{1, 1, 1, 1}));

  set->tint("p1", 1);
  a.ms(400);
  EXPECT_EQ(coverColor(1), AnswerButtons::kGreen);
  EXPECT_DOUBLE_EQ(markAlpha("img_p1_correct"), 1);
  // Button number 0 stands for a side that did not answer, so the call must leave the covers
  // alone.
  set->tint("p1", 0);  // no answer: nothing
  EXPECT_FALSE(set->button(2)->isCoverShown());
}

TEST_F(AnswerButtonsTest, UnknownThenTintKeepsTheBlueCoverAndTheCorrectAnswerStandsAlone) {
  a.game->isPlayer = false;  // the live audience
  openRound();
  set->tintUnknow("p1", 2);
  set->tintUnknow("p2", 1);
  a.ms(600);
  EXPECT_EQ(coverColor(2), AnswerButtons::kBlue);
  EXPECT_DOUBLE_EQ(markAlpha("img_p1_unknow"), 1);
  EXPECT_DOUBLE_EQ(set->marks.at("img_p1_unknow")->y(), set->button(2)->y());
  // The reveal swaps the neutral mark for the verdict's but leaves the cover blue, since that
  // cover is already shown. Only the marks then tell right from wrong.
  set->tint("p1", 2);
  set->tint("p2", 1);
  a.ms(400);
  EXPECT_EQ(coverColor(2), AnswerButtons::kBlue) << "a shown cover keeps its colour at the reveal";
  EXPECT_EQ(coverColor(1), AnswerButtons::kBlue);
  EXPECT_DOUBLE_EQ(markAlpha("img_p1_unknow"), 0);
  EXPECT_DOUBLE_EQ(markAlpha("img_p1_wrong"), 1);
  EXPECT_DOUBLE_EQ(markAlpha("img_p2_correct"), 1);
  // tintUnknow always refills blue, also over a tint.
  set->tint("p2", 4);
  a.ms(400);
  EXPECT_EQ(coverColor(4), AnswerButtons::kRed);
  set->tintUnknow("p2", 4);
  // Checked without a frame in between, so the refill has to happen inside the call and not
  // through a transition.
  EXPECT_EQ(coverColor(4), AnswerButtons::kBlue);
  set->tintUnknow("p1", 7);  // no such button: nothing
  a.ms(400);

  bool done = false;
  // showCorrectAnswer pauses its caller, so it runs inside SYNC while the test goes on stepping
  // frames. The flag is set only once the pause is over.
  SYNC([&] {
    set->showCorrectAnswer();
    done = true;
  });
  a.ms(1000);
  EXPECT_FALSE(done) << "holds its caller";
  for (int i = 2; i <= 4; ++i) EXPECT_DOUBLE_EQ(set->button(i)->alpha(), 0) << i;
  EXPECT_DOUBLE_EQ(set->button(1)->alpha(), 1);
  EXPECT_DOUBLE_EQ(markAlpha("img_p1_wrong"), 0);
  EXPECT_DOUBLE_EQ(markAlpha("img_p2_correct"), 1) << "correct marks stay";
  a.ms(20);
  EXPECT_TRUE(done);
}

TEST_F(AnswerButtonsTest, ShowCorrectAnswerHoldsItsCallerAThousandMilliseconds) {
  openRound();
  double startedAt = 0, endedAt = 0;
  SYNC([&] {
    startedAt = eng::engine().nowMs();
    set->showCorrectAnswer();
    endedAt = eng::engine().nowMs();
  });
  a.ms(700);
  EXPECT_EQ(coverColor(1), AnswerButtons::kGreen);
  EXPECT_DOUBLE_EQ(coverAlpha(1), 1) << "the green cover faded in over 500 ms";
  EXPECT_EQ(endedAt, 0);
  a.ms(400);
  ASSERT_GT(endedAt, 0);
  // Time moves in 1 ms frames, so a resumed caller can be a few frames late and the tolerance is
  // 3.
  EXPECT_NEAR(endedAt - startedAt, 1000, 3);
}

TEST_F(AnswerButtonsTest, TheBoosterNeverDisablesButtonOne) {
  a.game->booster.ans = 1;
  std::set<int> disabled;
  // Three wrong answers are drawn from evenly if all of them turn up. Over 60 rounds the chance of
  // missing one is below one in a billion, so the set of disabled buttons can be compared exactly.
  for (int n = 0; n < 60; ++n) {
    set->reset();
    set->setAnswer(kOptions, true);
    set->show();
    std::vector<int> off;
    for (int i = 1; i <= 4; ++i)
      if (set->button(i)->status == "disabled") off.push_back(i);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_NE(off[0], 1);
    disabled.insert(off[0]);
  }
  EXPECT_EQ(disabled, (std::set<int>{2, 3, 4}));
  // After the loop the last round's button is still disabled, and `disabled` holds each button
  // that was ever off, so the search finds one and its result can be dereferenced.
  const int off = *std::find_if(disabled.begin(), disabled.end(), [&](int i) { return set->button(i)->status == "disabled"; });
  EXPECT_EQ(set->button(off)->imgDefault->fill().gradient.color1, (eng::Color{0.5, 0.5, 0.5, 1}));
  // Unlocked before the tap, so only the button's own status can be what stops it.
  set->unlock();
  a.ms(500);
  a.w.sb.driver.tap("buttons.btn" + std::to_string(off));
  EXPECT_FALSE(a.game->answerNow) << "the greyed answer cannot be tapped";

  a.game->mode = "pvf";  // only the stage mode has the booster
  set->reset();
  set->show();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(set->button(i)->status, "normal");
}

TEST_F(AnswerButtonsTest, TheSpectatingNoticeShowsAtMostOnceAWallSecondAndNeverForAPlayer) {
  auto notices = [&] {
    int n = 0;
    // Labels already removed are not counted, so the result is the number of notices alive at that
    // moment.
    for (const auto& c : set->children()) n += c->id() == "labelAudience" && !c->isRemoved();
    return n;
  };
  openRound();
  set->lock();
  a.w.sb.driver.tap("buttons.rectDisable");
  a.ms(5);
  EXPECT_EQ(notices(), 0) << "a player's touch is swallowed";

  a.game->isPlayer = false;
  // The limit goes by whole wall seconds: 1000.2 belongs to second 1000 and 1001.1 to second 1001.
  // A new notice is therefore allowed after only 0.9 s, while 200 ms of frames without wall time
  // allow none.
  eng::engine().wall().set(1000.2);
  a.w.sb.driver.tap("buttons.rectDisable");
  a.ms(5);
  EXPECT_EQ(notices(), 1);
  a.ms(200);  // frame time goes on; the wall second does not
  a.w.sb.driver.tap("buttons.rectDisable");
  a.ms(5);
  EXPECT_EQ(notices(), 1);
  eng::engine().wall().advance(0.9);  // 1001.1: the next whole second
  a.w.sb.driver.tap("buttons.rectDisable");
  a.ms(5);
  EXPECT_EQ(notices(), 2);
  a.ms(3100);
  EXPECT_EQ(notices(), 0) << "each removed 3 s after it shows";
}

TEST_F(AnswerButtonsTest, ElectricWithAndWithoutTheStageEmitters) {
  openRound();
  // No emitter exists yet at this point. The sound and the light must work without one, since the
  // emitters are made by the scene and not by the set.
  set->showButtonEffect(2, "electric", "p1");
  EXPECT_TRUE(a.soundPlayed("impact"));
  EXPECT_DOUBLE_EQ(set->imgHitLight->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(set->imgHitLight->y(), set->button(2)->y());
  a.ms(450);
  EXPECT_DOUBLE_EQ(set->imgHitLight->alpha(), 0);

  // What the stage plug-in hands the scene, made by the scene.
  using Spec = match::RoomScreen::EmitterSpec;
  makeRoomEmitter(Spec{"emtAnsElectric", {{"answer_electric", 17, 500}}}, a.w.scene.get());
  makeRoomEmitter(Spec{"emtAnsBooster", {{"sp_energy", 80, 200}, {"sp_halo", 5, 500}}}, a.w.scene.get());
  const eng::Emitter* electric = eng::Fx::find("emtAnsElectric");
  const eng::Emitter* booster = eng::Fx::find("emtAnsBooster");
  ASSERT_TRUE(electric && booster);
  EXPECT_FALSE(electric->running());
  set->showButtonEffect(3, "electric", "p1");
  EXPECT_TRUE(electric->running());
  EXPECT_DOUBLE_EQ(eng::Fx::emitterGroup("emtAnsElectric")->y(), set->button(3)->y() - 53);
  EXPECT_FALSE(booster->running()) << "without the score booster";
  a.ms(600);
  EXPECT_FALSE(electric->running()) << "17 a second for 500 ms";
  a.game->booster.score = 1;
  // The same call as before with only the booster changed, so the booster is what starts the
  // second emitter.
  set->showButtonEffect(3, "electric", "p1");
  EXPECT_TRUE(booster->running());
  EXPECT_DOUBLE_EQ(eng::Fx::emitterGroup("emtAnsBooster")->y(), set->button(3)->y());
  set->showButtonEffect(9, "electric", "p1");  // no such button: nothing
}

TEST_F(AnswerButtonsTest, FlareAndLineAreMadeOnceStoppedAfterFiftyMsAndRemovalLeavesNoNamedEmitter) {
  openRound();
  // Two effects for two sides give four emitters, each named after its effect and side. Repeating
  // an effect must reuse its emitter, which the count of 4 checks further down.
  for (const char* side : {"p1", "p2"}) {
    set->showButtonEffect(1, "flare", side);
    set->showButtonEffect(4, "line", side);
  }
  const std::vector<std::string> names = {"emtAnsFlare_p1", "emtAnsFlare_p2", "emtAnsLine_p1", "emtAnsLine_p2"};
  for (const auto& n : names) {
    ASSERT_TRUE(eng::Fx::find(n)) << n;
    EXPECT_TRUE(eng::Fx::find(n)->running()) << n;
  }
  EXPECT_DOUBLE_EQ(eng::Fx::emitterGroup("emtAnsFlare_p1")->x(), 0) << "a player's flare at the centre";
  a.ms(60);
  for (const auto& n : names) EXPECT_FALSE(eng::Fx::find(n)->running()) << n;
  set->showButtonEffect(2, "flare", "p1");
  EXPECT_EQ(set->emitters.size(), 4u) << "made only once";
  a.game->isPlayer = false;  // the host and the audience: ±50 beside the centre
  set->showButtonEffect(2, "flare", "p1");
  set->showButtonEffect(2, "flare", "p2");
  EXPECT_DOUBLE_EQ(eng::Fx::emitterGroup("emtAnsFlare_p1")->x(), -50);
  EXPECT_DOUBLE_EQ(eng::Fx::emitterGroup("emtAnsFlare_p2")->x(), 50);
  EXPECT_DOUBLE_EQ(eng::Fx::emitterGroup("emtAnsFlare_p2")->y(), set->button(2)->y());

  set->showButtonEffect(2, "speedline", "p1");
  auto lines = eng::findById(*set, "imgSpeedline");
  ASSERT_TRUE(lines);
  EXPECT_DOUBLE_EQ(lines->alpha(), 0.2);
  EXPECT_DOUBLE_EQ(lines->width(), W());
  a.ms(520);
  EXPECT_FALSE(eng::findById(*set, "imgSpeedline")) << "over the set for 500 ms";

  // Pop-ups still waiting when the set goes never show.
  a.game->booster.score = 1;
  set->showBoosterPlus("p1", true);
  set->removeSelf();
  for (const auto& n : names) EXPECT_FALSE(eng::Fx::find(n)) << n;
  // Longer than the 500 ms a pop-up can wait, so one that outlived the set would have fired by
  // now.
  a.ms(600);
  for (const std::string& tag : morvane::info().tags) EXPECT_EQ(tag.find("ui.room.buttons"), std::string::npos) << tag;
}

TEST_F(AnswerButtonsTest, PopUpsShowWhenTheyApplyAndWaitAfterASkillPopUp) {
  openRound();
  auto popUps = [&] {
    std::vector<std::shared_ptr<EffectLabel>> out;
    for (const auto& c : set->children())
      if (auto l = std::dynamic_pointer_cast<EffectLabel>(c); l && l->id() != "labelAudience") out.push_back(l);
    return out;
  };
  a.game->quiz = Json::array({{{"q", "?"}, {"c2id", 1}}});
  EXPECT_FALSE(set->showSkillPlus("p1", 0));
  a.game->quiz = Json::array({{{"q", "?"}, {"c2id", 999}}});
  EXPECT_FALSE(set->showSkillPlus("p1", 12)) << "a subject the table lacks";
  a.game->quiz = Json::array({{{"q", "?"}, {"c2id", 1}}});
  EXPECT_TRUE(set->showSkillPlus("p1", 12));
  a.game->booster.score = 1;
  // Called directly after the skill pop-up, so this label has to queue behind it. At 310 ms only
  // the skill label exists, and at 560 ms both do.
  set->showBoosterPlus("p1", true);
  set->showBuffPlus("p1", true);  // no player record with a score buff: nothing
  a.ms(10);
  auto shown = popUps();
  ASSERT_EQ(shown.size(), 1u);
  // Only the last four bytes are compared. They are plain ASCII, so the cut cannot split one of
  // the multi-byte characters before them.
  EXPECT_EQ(shown[0]->opt().text.substr(shown[0]->opt().text.size() - 4), "+12%");
  EXPECT_EQ(shown[0]->opt().glowColor, 5) << "yellow";
  a.ms(300);
  EXPECT_DOUBLE_EQ(shown[0]->rotation(), 0);
  EXPECT_EQ(popUps().size(), 1u) << "the booster waits 500 ms after a skill pop-up";
  a.ms(250);
  shown = popUps();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1]->opt().text, "分數加成+30%");
  const double markY = set->marks.at("img_p1_correct")->y();
  EXPECT_DOUBLE_EQ(shown[1]->x(), set->marks.at("img_p1_correct")->x() - 30);
  a.ms(1600);
  EXPECT_NEAR(shown[0]->y(), markY - 15 - 30, 1e-9) << "the skill label rises 30";
  EXPECT_NEAR(shown[1]->y(), markY - 15 - 20, 1e-9) << "after it, the booster label rises only 20";
  // The booster label appeared about 500 ms after the skill label and so also leaves later, at
  // about 3500 ms. The clock now stands at 3660 ms, past both.
  a.ms(1500);
  EXPECT_TRUE(popUps().empty()) << "each removed 3 s after it shows";
}

}  // namespace
