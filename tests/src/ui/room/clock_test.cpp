// The round clock: its rings running down tick by tick for the round lengths in use, a side's ring
// stopped by its answer, long rounds, the booster's emitter, the label and the tap.
#include <gtest/gtest.h>

#include "engine/particles/particles.hpp"
#include "tests/src/ui/room/answer_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::AnswerWorld;

class RoundClockTest : public ::testing::Test {
 protected:
  // Declared before the clock because members are built in order and the clock's initialiser calls
  // a.make.
  AnswerWorld a;
  std::shared_ptr<RoundClock> clock = a.make<RoundClock>("ui.room.clock");

  // One tick as the plug-ins run it: the label and both rings, then a second of time.
  void tick(int k) {
    // The label shows what is left after the tick: with a total of 10, tick 1 shows 9 and tick 10
    // shows 0.
    clock->setText(clock->timeTotal - k);
    clock->seGaugeUser(k);
    clock->seGaugeRival(k);
  }
};

// Each tick is sampled at 1, 210 and 610 ms, and the last 390 ms complete the second, so the next
// tick starts on a whole second.
TEST_F(RoundClockTest, LitSegmentsAtZeroTwoHundredAndSixHundredMsOfEachTick) {
  // The segments gone after each tick, for each round length.
  struct Case {
    // perTick is 20 / total rounded up, the most segments one tick can hide: 20 / 8 = 2.5 gives 3.
    int total, perTick;
    std::vector<int> gone;
  };
  // Each entry is 20 * k / total rounded to the nearest, halves up. For 8 seconds, tick 1 is 2.5
  // and gives 3, tick 3 is 7.5 and gives 8. Rounding the running total, not each tick's share,
  // makes the row end on exactly 20.
  const std::vector<Case> cases = {
      {5, 4, {4, 8, 12, 16, 20}},
      {8, 3, {3, 5, 8, 10, 13, 15, 18, 20}},
      {10, 2, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
      {12, 2, {2, 3, 5, 7, 8, 10, 12, 13, 15, 17, 18, 20}},
  };
  for (const Case& c : cases) {
    // Also refills the rings that the previous case left empty.
    clock->reset(c.total);
    EXPECT_EQ(RoundClock::lit(clock->p1), 20);
    int before = 0;
    for (int k = 1; k <= c.total; ++k) {
      const int gone = c.gone[static_cast<std::size_t>(k - 1)];
      tick(k);
      a.ms(1);
      EXPECT_EQ(RoundClock::lit(clock->p1), 20 - before) << "T " << c.total << " tick " << k << " at 0 ms";
      a.ms(209);
      // the first segment of the tick goes after w, the next 2w later
      EXPECT_EQ(RoundClock::lit(clock->p1), 20 - std::max(before, gone - c.perTick + 1))
          << "T " << c.total << " tick " << k << " at 200 ms";
      a.ms(400);
      EXPECT_EQ(RoundClock::lit(clock->p1), 20 - gone) << "T " << c.total << " tick " << k << " at 600 ms";
      EXPECT_EQ(RoundClock::lit(clock->p2), 20 - gone);
      a.ms(390);
      before = gone;
    }
    EXPECT_EQ(RoundClock::lit(clock->p1), 0) << "T " << c.total << " ends empty";
    EXPECT_EQ(RoundClock::lit(clock->base), 20);
  }
}

TEST_F(RoundClockTest, AnAnswerInTickFourKeepsTwelveToFourteenLitUntilTheReset) {
  // Three ticks of a 10 second round hide 6 segments, so tick 4 starts from 14. A stop at 100 ms
  // comes before its first segment goes, at 300 ms between the two, and at 700 ms after both.
  const std::vector<std::pair<double, int>> cases = {{100, 14}, {300, 13}, {700, 12}};
  for (const auto& [at, kept] : cases) {
    clock->reset(10);
    for (int k = 1; k <= 3; ++k) {
      tick(k);
      a.ms(1000);
    }
    tick(4);
    a.ms(at);
    clock->stop("p1", 4);
    a.ms(1000 - at);
    for (int k = 5; k <= 10; ++k) {
      // Both rings still receive every tick, so only the stop can account for the difference
      // between them.
      tick(k);
      a.ms(1000);
    }
    EXPECT_EQ(RoundClock::lit(clock->p1), kept) << "stopped " << at << " ms into tick 4";
    EXPECT_EQ(RoundClock::lit(clock->p2), 0) << "the other ring runs on";
    clock->stop();
    // Tick 10 of 10 with the instant flag would empty a running ring at once.
    clock->seGaugeUser(10, true);
    EXPECT_EQ(RoundClock::lit(clock->p1), kept) << "a stopped ring takes no tick";
  }
  clock->reset(10);
  EXPECT_EQ(RoundClock::lit(clock->p1), 20);
  EXPECT_FALSE(clock->isP1Stop);
  // Half of the 10 ticks means 10 of the 20 segments, checked with no time passing in between.
  clock->seGaugeRival(5, true);
  EXPECT_EQ(RoundClock::lit(clock->p2), 10) << "the instant flag hides at once";
}

TEST_F(RoundClockTest, ARoundLongerThanFortySecondsStillEndsEmpty) {
  // Above 40 seconds a tick's share is less than half a segment (20 / 41 is about 0.49), so
  // rounding can leave a tick with nothing to hide. The last tick must still bring the ring to
  // zero.
  for (int total : {41, 60}) {
    clock->reset(total);
    for (int k = 1; k <= total; ++k) {
      tick(k);
      a.ms(1000);
    }
    EXPECT_EQ(RoundClock::lit(clock->p1), 0) << total;
    EXPECT_EQ(RoundClock::lit(clock->p2), 0) << total;
  }
  clock->reset(0);  // taken as 1: no division by zero
  tick(1);
  a.ms(1000);
  EXPECT_EQ(RoundClock::lit(clock->p1), 0);
}

TEST_F(RoundClockTest, TheLabelSpinsAndIgnoresANegativeNumber) {
  clock->reset(10);
  EXPECT_EQ(clock->label->text(), "10");
  clock->setText(7);
  EXPECT_EQ(clock->label->text(), "7");
  EXPECT_DOUBLE_EQ(clock->label->xScale(), 1.6);
  a.ms(360);
  EXPECT_DOUBLE_EQ(clock->label->rotation(), 360);
  a.ms(520);
  EXPECT_DOUBLE_EQ(clock->label->xScale(), 1);
  // A negative number leaves the label as it was, so the 7 stays.
  clock->setText(-1);
  EXPECT_EQ(clock->label->text(), "7");
  clock->setText(3, true);
  EXPECT_EQ(clock->label->text(), "3");
  EXPECT_DOUBLE_EQ(clock->label->xScale(), 1) << "quiet: no pop";
  // Without a total the clock goes back to the 10 of the last reset, not to the 3 the label was
  // showing.
  clock->reset(std::nullopt);
  EXPECT_EQ(clock->label->text(), "10") << "the previous total kept";
}

TEST_F(RoundClockTest, EmtClockRunsOnlyWithTheTimeBooster) {
  EXPECT_DOUBLE_EQ(clock->alpha(), 0);
  EXPECT_DOUBLE_EQ(clock->xScale(), 0.1);
  clock->show();
  a.ms(520);
  EXPECT_DOUBLE_EQ(clock->alpha(), 1);
  EXPECT_DOUBLE_EQ(clock->xScale(), 1);
  ASSERT_TRUE(eng::Fx::find("emtClock"));
  // Without the booster the emitter is still created with the clock; it just isn't started.
  EXPECT_FALSE(eng::Fx::find("emtClock")->running());
  // Emitters are looked up by name, so the first clock's must be gone before the second clock is
  // made, or the later lookup could find the wrong one.
  clock->removeSelf();
  EXPECT_FALSE(eng::Fx::find("emtClock"));

  a.game->booster.time = 1;
  clock = a.make<RoundClock>("ui.room.clock");
  clock->show();
  ASSERT_TRUE(eng::Fx::find("emtClock"));
  EXPECT_TRUE(eng::Fx::find("emtClock")->running());
}

TEST_F(RoundClockTest, ATapWithoutAMatchSceneOnlySounds) {
  clock->show();
  a.ms(520);
  EXPECT_TRUE(a.w.sb.driver.tap("clock"));
  EXPECT_TRUE(a.soundPlayed("click_3"));
  EXPECT_EQ(a.w.sb.board.displayOrder.size(), 1u) << "nothing opened";
}

}  // namespace
