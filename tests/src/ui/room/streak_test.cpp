// The streak banners: nothing below 2, the stage banner's multiplier and picture, and a whole show.
#include <gtest/gtest.h>

#include "src/ui/room/combo_live.hpp"
#include "src/ui/room/combo_pve.hpp"
#include "tests/src/ui/room/room_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::fileOf;

class StreakBannerTest : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;
};

// The multiplier is 1 + 0.2 * (streak - 1): a streak of 6 gives 1 + 0.2 * 5 = 2, shown as "x2"
// without a decimal, and 10 gives "x2.8".
TEST_F(StreakBannerTest, TheStageBannerShowsTheMultiplier) {
  auto b = w.make<StreakBannerPve>("ui.room.combo_pve");
  const struct {
    int streak;
    const char* bonus;
  } cases[] = {{2, "x1.2"}, {3, "x1.4"}, {6, "x2"}, {10, "x2.8"}, {11, "x3"}, {17, "x4.2"}, {20, "x4.8"}, {51, "x11"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.streak);
    b->show(c.streak);
    EXPECT_EQ(b->bonus->text(), c.bonus);
    EXPECT_EQ(b->counterLabel->text(), std::to_string(c.streak));
    // The counter's text shrinks from 47 to 39 as soon as the streak has two digits.
    EXPECT_DOUBLE_EQ(b->counterLabel->size(), c.streak >= 10 ? 39 : 47);
  }
}

TEST_F(StreakBannerTest, TheStageBannerReplacesItsPictureUpToSeventeen) {
  auto b = w.make<StreakBannerPve>("ui.room.combo_pve");
  // 17 is the highest streak with a picture of its own here; 25 falls back to it.
  for (const auto& [streak, picture] : std::vector<std::pair<int, std::string>>{
           {2, "img/ui/combo/2.png"}, {17, "img/ui/combo/17.png"}, {25, "img/ui/combo/17.png"}}) {
    SCOPED_TRACE(streak);
    b->show(streak);
    ASSERT_TRUE(b->adj);
    EXPECT_EQ(fileOf(b->adj), picture);
    int pictures = 0;
    // Children count from 1. The three shows follow each other with no time between them, so a
    // picture that was not removed would be found here as a second "adj".
    for (int i = 1; i <= b->childCount(); ++i) pictures += b->child(i)->id() == "adj";
    EXPECT_EQ(pictures, 1);
  }
  // It spins in, then flies off to the left.
  w.advance(1000);
  EXPECT_DOUBLE_EQ(b->adj->alpha(), 1);
  EXPECT_DOUBLE_EQ(b->adj->xScale(), 0.5);
  // 2700 ms after the last `show` the picture has moved one screen width to the left.
  w.advance(1700);
  EXPECT_DOUBLE_EQ(b->adj->x(), -W());
}

TEST_F(StreakBannerTest, NoBannerBelowTwo) {
  auto pve = w.make<StreakBannerPve>("ui.room.combo_pve");
  auto live = w.make<StreakBannerLive>("ui.room.combo_live", Json{{"style", "right"}});
  for (int streak : {1, 0, -3}) {
    pve->show(streak);
    live->show(streak);
  }
  // Time passes before the check so that a show that starts late would be noticed too.
  w.advance(100);
  EXPECT_FALSE(pve->isVisible());
  EXPECT_FALSE(live->isVisible());
  EXPECT_FALSE(pve->adj);
}

TEST_F(StreakBannerTest, ABannerPlaysItsWholeShowAndTheNextStartsAfresh) {
  auto b = w.make<StreakBannerLive>("ui.room.combo_live", Json{{"style", "right"}});
  // The right-hand banner has the sign -1, yet its title comes in from positive x, which is the
  // right side.
  EXPECT_EQ(b->sign, -1);
  b->show(12);
  EXPECT_TRUE(b->isVisible());
  EXPECT_DOUBLE_EQ(b->counterLabel->size(), 20);
  EXPECT_DOUBLE_EQ(b->container->alpha(), 0.1);
  EXPECT_DOUBLE_EQ(b->title->x(), W());  // one screen width out on its own side
  EXPECT_DOUBLE_EQ(b->counter->xScale(), 5);
  w.advance(520);
  EXPECT_DOUBLE_EQ(b->container->alpha(), 1);
  EXPECT_NEAR(b->container->width(), 0.4 * W(), 1);
  EXPECT_DOUBLE_EQ(b->title->alpha(), 1);
  EXPECT_DOUBLE_EQ(b->counter->xScale(), 1);
  EXPECT_TRUE(b->isPlaying());
  // Halfway, a new show starts again from the starting state.
  b->show(3);
  EXPECT_DOUBLE_EQ(b->counterLabel->size(), 36);
  EXPECT_DOUBLE_EQ(b->container->alpha(), 0.1);
  // Counted from the second `show`. The first would have ended 520 ms earlier, and what was left
  // of it must not disturb the values below.
  w.advance(2700);
  EXPECT_FALSE(b->isPlaying());
  EXPECT_DOUBLE_EQ(b->container->alpha(), 0);
  EXPECT_DOUBLE_EQ(b->title->alpha(), 0);
  EXPECT_DOUBLE_EQ(b->title->x(), 10);  // 10 toward its own side
  EXPECT_DOUBLE_EQ(b->counter->y(), 0);
  EXPECT_DOUBLE_EQ(b->flare->alpha(), 0);
}

}  // namespace
