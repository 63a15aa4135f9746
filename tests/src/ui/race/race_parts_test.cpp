// The race screen's parts: the round banner that always reads the last question, the answer
// button's statistics bar growing from the left, and the race clock (no booster emitter; a tap in
// a main scene without `leave` only sounds).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"
#include "engine/particles/particles.hpp"
#include "lib/ui/effect_label.hpp"
#include "src/ui/race/button.hpp"
#include "src/ui/race/buttons.hpp"
#include "src/ui/race/labelQuestion.hpp"
#include "src/ui/race/clock.hpp"
#include "src/ui/race/labelRound.hpp"
#include "src/ui/race/race.hpp"
#include "tests/src/ui/room/answer_world.hpp"

namespace morvane::testing {
namespace {

// The world is a member, so its scene, `_GAME` record and room modules exist before the
// constructor body registers the race modules. A test can then build either kind by its module
// path.
struct RaceParts : ::testing::Test {
  AnswerWorld a;
  RaceParts() { registerRaceModules(); }
};

TEST_F(RaceParts, EveryRoundBannerReadsTheLastQuestion) {
  auto banner = a.make<RaceRoundBanner>("ui.race.labelRound");
  ASSERT_TRUE(banner);
  // The banner sits 45 below the middle of the band left between 60 under the top and 30 above the
  // answer area, which takes 48 % of the height. With H() at 1000 the band is 1000 - 60 - 480 - 30
  // = 430, so y is TOP(0) + 60 + 215 + 45 = TOP(0) + 320.
  EXPECT_DOUBLE_EQ(banner->y(), TOP(0) + 60 + (H() - 60 - 0.48 * H() - 30) / 2 + 45);
  // Round 1 is an ordinary round of this three-question quiz and round 3 is its last, so equal
  // texts show that the banner ignores the round. The category label likewise ignores the subjects
  // set in the quiz.
  for (int round : {1, 3}) {
    SCOPED_TRACE(round);
    a.game->roundNow = round;
    a.game->quiz = Json::array({{{"c2", "歷史"}}, {{"c2", "地理"}}, {{"c2", "體育"}}});
    SYNC([banner] { banner->show(); });
    a.ms(900);
    EXPECT_EQ(banner->categoryLabel->text(), "xxx");
    EXPECT_EQ(banner->title->label->text(), "最後一題");
    EXPECT_EQ(banner->subtitle->label->text(), "分數 2 倍");
    EXPECT_DOUBLE_EQ(banner->subtitle->alpha(), 1);
    a.ms(1000);
  }
}

TEST_F(RaceParts, TheStatisticsBarGrowsFromTheLeftThenShowsTheCount) {
  auto b = a.make<RaceButton>("ui.race.button");
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->w, W() - 60);
  EXPECT_DOUBLE_EQ(b->h, 60);
  ASSERT_TRUE(b->number);
  EXPECT_FALSE(b->number->isVisible());
  EXPECT_EQ(b->number->text(), "999");
  // The bar lies on the button's face, which is narrower than the button by the inset. Positions
  // count from the button's centre, so the face's left edge is at minus half its width.
  const double face = b->w - AnswerButton::kFaceInset;
  const double left = -face / 2;

  // Three of four answers make a bar of 3 / 4 = 0.75 of the face. The sample at 250 ms must catch
  // it still growing, and the one at 550 ms must find it finished, with the count only then fading
  // in.
  b->showStat(1, 3, 4);
  a.ms(250);
  const double midway = b->imgCover->width();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 0.75 * face);
  EXPECT_DOUBLE_EQ(b->imgCover->x(), left) << "the left edge stays";
  EXPECT_DOUBLE_EQ(b->imgCover->anchorX(), 0);
  a.ms(300);
  EXPECT_NEAR(b->imgCover->width(), 0.75 * face, 1e-6);
  EXPECT_NEAR(b->imgCover->alpha(), 0.5, 1e-6);
  EXPECT_NEAR(b->imgCover->fill().color.g, 0.737, 1e-9) << "green for a right answer";
  EXPECT_TRUE(b->number->isVisible());
  EXPECT_EQ(b->number->text(), "3");
  a.ms(320);
  EXPECT_NEAR(b->number->alpha(), 1, 1e-6);

  // Shown already: a second call changes nothing.
  b->showStat(0, 1, 4);
  // The first bar was complete within 550 ms, so a bar restarted by this call would by now stand
  // at 1 / 4 of the face and show up in the width.
  a.ms(600);
  EXPECT_NEAR(b->imgCover->width(), 0.75 * face, 1e-6);

  // After a reset: a wrong answer with no total is a red bar of no width.
  b->reset();
  EXPECT_FALSE(b->number->isVisible());
  // With a total of 0 the share 5 / 0 has no value, and the bar must come out exactly 0 wide. This
  // call takes effect only because reset cleared the earlier statistics.
  b->showStat(0, 5, 0);
  a.ms(600);
  EXPECT_DOUBLE_EQ(b->imgCover->width(), 0);
  EXPECT_NEAR(b->imgCover->fill().color.r, 0.9, 1e-9);
}

TEST_F(RaceParts, TheRaceClockHasNoBoosterEmitterAndItsTapInTheRaceSceneOnlySounds) {
  // Set before the clock is made, so both its construction and its show run with the booster on.
  a.game->booster.time = 1;
  auto clock = a.make<RaceClock>("ui.race.clock");
  ASSERT_TRUE(clock);
  clock->show();
  a.ms(520);
  EXPECT_FALSE(clock->emtClock);
  EXPECT_FALSE(eng::Fx::find("emtClock")) << "nothing started with the time booster on";
  EXPECT_DOUBLE_EQ(clock->xScale(), 1);
  // The main scene is the plain test scene, as the race scene is: it has no `leave`.
  const std::size_t errors = eng::engine().unhandledErrorCount();
  EXPECT_TRUE(a.w.sb.driver.tap("clock"));
  a.ms(10);
  EXPECT_EQ(eng::engine().unhandledErrorCount(), errors) << "no failing call of a missing `leave`";
  EXPECT_TRUE(a.soundPlayed("click_3"));
  EXPECT_EQ(a.w.sb.board.displayOrder.size(), 1u) << "nothing opened";
  // It still runs down as the match clock does.
  clock->reset(10);
  clock->seGaugeUser(5, true);
  EXPECT_EQ(RoundClock::lit(clock->p1), 10);
}


TEST_F(RaceParts, TheRaceSetLaysOutOnTheFixedAreaAndNeverDisablesAnAnswer) {
  // With this booster the match set greys one wrong answer on show. Here all four buttons must
  // still be "normal" after show.
  a.game->booster.ans = 1;
  a.game->booster.score = 1;
  auto set = a.make<RaceButtons>("ui.race.buttons");
  ASSERT_TRUE(set);
  // With H() at 1000 each button is (480 - 40) / 4 = 110 high. Button 4's centre is then 55 above
  // BOTTOM(50), and button 1's is 3 * 110 = 330 above that.
  const double h = (0.48 * H() - 40) / 4;
  for (int i = 1; i <= 4; ++i) {
    auto b = std::dynamic_pointer_cast<RaceButton>(set->button(i));
    ASSERT_TRUE(b) << i << " is a race button";
    EXPECT_DOUBLE_EQ(b->w, W() - 100);
    EXPECT_DOUBLE_EQ(b->h, h);
    EXPECT_DOUBLE_EQ(b->yi, BOTTOM(50) - h / 2 - (4 - i) * h) << i;
  }
  EXPECT_DOUBLE_EQ(set->rectDisable->alpha(), 0.1);
  set->reset();
  set->setAnswer(Json::array({"甲", "乙", "丙", "丁"}), false);
  set->show();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(set->button(i)->status, "normal") << i;
  // A locked set swallows a press without the spectating notice, even for a spectator.
  a.game->isPlayer = false;
  set->lock();
  set->pressLocked(0, 0);
  a.ms(5);
  for (const auto& c : set->children()) EXPECT_NE(c->id(), "labelAudience");
  set->unlock();
  // The second argument selects the bonus text: false gives 10 % here, while the match set's test
  // passes true and gets 30 %.
  set->showBoosterPlus("p1", false);
  a.ms(10);
  std::vector<std::string> texts;
  for (const auto& c : set->children())
    if (auto l = std::dynamic_pointer_cast<EffectLabel>(c)) texts.push_back(l->opt().text);
  // Comparing the whole list also proves that just one pop-up was added, not merely that the right
  // one is among them.
  EXPECT_EQ(texts, std::vector<std::string>{"分數加成+10%"});
}

TEST_F(RaceParts, Screenshot) {
  eng::device().setBackgroundColor(0.13, 0.16, 0.27);
  eng::Renderer renderer;
  renderer.installHooks();
  // Removing the gauge before the set is built also shows that the race layout does not read it,
  // whereas the match set fails to build without `scoreBarP1`.
  a.gauge->removeSelf();  // the race parts need no score gauge
  const Json q{{"q", "哪一種動物跑得最快？"}, {"v", "莫凡書店"}};
  auto clock = a.make<RaceClock>("ui.race.clock");
  clock->setY(TOP(60));
  auto question = a.make<RaceQuestionLabel>("ui.race.labelQuestion");
  auto set = a.make<RaceButtons>("ui.race.buttons");
  auto banner = a.make<RaceRoundBanner>("ui.race.labelRound");
  ASSERT_TRUE(clock && question && set && banner);
  set->reset();
  set->setAnswer(Json::array({"獵豹", "駝鳥", "羚羊", "賽馬"}), false);
  clock->reset(10);
  clock->show();
  question->setQuestion(q);
  question->show(q);
  set->show();
  set->unlock();
  a.ms(700);
  std::dynamic_pointer_cast<RaceButton>(set->button(1))->showStat(1, 7, 10);
  std::dynamic_pointer_cast<RaceButton>(set->button(3))->showStat(0, 2, 10);
  SYNC([&] { banner->show(); });
  a.ms(900);
  EXPECT_EQ(banner->title->label->text(), "最後一題");
  EXPECT_EQ(std::dynamic_pointer_cast<RaceButton>(set->button(1))->number->text(), "7");
  renderer.render(eng::stage(), true);
  const std::filesystem::path dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "race-parts.png").string()));
}

}  // namespace
}  // namespace morvane::testing
