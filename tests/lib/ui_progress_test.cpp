/*
 * Checks how a progress bar turns a value and a maximum into a width, at once or over time.
 * setValue() without a time, or with time 0, jumps; with a time it starts a tween that the test
 * moves on through the runtime's driver, and a later jump ends that tween.
 */
#include <gtest/gtest.h>

#include "lib/_APP.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace {

using namespace morvane;
using morvane::testing::StoryboardRuntime;

TEST(Progress, WidthsFollowTheValueClampedToTheMaximum) {
  StoryboardRuntime r;
  struct Case {
    double value, max;
    double width;
  };
  // A full bar is 50 wide, so 30 of 60 gives 25, and 120 of 100 is held at 50.
  const std::vector<Case> cases = {
      {30, 60, 25}, {120, 100, 50}, {7, 9, 38},  // 350/9 rounded down
      {100, 100, 50}, {0, 100, 0},
      {-5, 100, 0},  // a negative value counts as 0
      {10, 0, 0},    // max 0: an empty bar
      {10, -3, 0},
  };
  // One bar serves all cases, so each width must come from the new value alone and not from the
  // width before it.
  auto bar = PROGRESS();
  for (const Case& c : cases) {
    bar->setValue(c.value, c.max);
    EXPECT_EQ(bar->barWidth(), c.width) << c.value << "/" << c.max;
  }
  bar->setValue(7, 9, 0);  // time 0 jumps too
  EXPECT_EQ(bar->barWidth(), 38);
}

TEST(Progress, TrackBarAndConstructionValue) {
  StoryboardRuntime r;
  auto bar = PROGRESS({.value = 50, .set = {.x = 10, .id = "xp"}});
  EXPECT_EQ(bar->parent(), r.board.root.get());
  EXPECT_EQ(field(*r.board.root, "xp"), bar);
  EXPECT_EQ(bar->x(), 10);
  ASSERT_EQ(bar->childCount(), 2);
  EXPECT_EQ(bar->child(1), bar->track);
  // The track is the 50 by 10 bar plus a padding of 3; below, 20 plus a padding of 4 gives 24.
  EXPECT_EQ(bar->track->width(), 53);
  EXPECT_EQ(bar->track->height(), 13);
  EXPECT_EQ(bar->track->fill().color, (eng::Color{0, 0, 0, 80.0 / 255}));
  EXPECT_EQ(bar->track->stroke().width, 1);
  EXPECT_EQ(bar->track->stroke().color, (eng::Color{1, 1, 1, 0.6}));
  // With no maximum given, 50 counts against 100 and fills half of the 50.
  EXPECT_EQ(bar->barWidth(), 25);
  EXPECT_EQ(bar->bar->contentBounds().xMin, 10 - 25);  // the left edge stays at -width/2
  EXPECT_EQ(bar->bar->blendMode(), eng::BlendMode::Add);
  EXPECT_DOUBLE_EQ(bar->bar->fill().color.a, 0.8);

  auto custom = PROGRESS({.wh = 20, .bg = "#f00", .color = "#0f0", .padding = 4, .speed = 100});
  EXPECT_EQ(custom->track->width(), 24);
  EXPECT_EQ(custom->bar->height(), 20);
  EXPECT_EQ(custom->track->fill().color, (eng::Color{1, 0, 0, 1}));
  EXPECT_EQ(custom->speed, 100);  // recorded only: a change without a time still jumps
  custom->setValue(50);
  EXPECT_EQ(custom->barWidth(), 10);
}

TEST(Progress, ATimedValueTweensAtTheSpeedFactor) {
  StoryboardRuntime r;
  APP().speed = 2;
  auto bar = PROGRESS();
  bar->setValue(100, 100, 200);
  EXPECT_EQ(bar->barWidth(), 0);
  r.driver.advance(50);
  EXPECT_GT(bar->barWidth(), 0);
  EXPECT_LT(bar->barWidth(), 50);
  r.driver.advance(60);  // 200 ms at speed 2 take 100 ms
  EXPECT_EQ(bar->barWidth(), 50);

  // The 400 ms shrink to 200 at speed 2, so 50 ms in the bar is still between 50 and its target of
  // 10.
  bar->setValue(20, 100, 400);  // from where the bar is
  r.driver.advance(50);
  EXPECT_LT(bar->barWidth(), 50);
  EXPECT_GT(bar->barWidth(), 10);
  bar->setValue(60);  // a jump ends the tween under way
  // Longer than the 150 ms the old tween had left; were it still alive, it would pull the bar to
  // 10.
  r.driver.advance(300);
  EXPECT_EQ(bar->barWidth(), 30);
}

}  // namespace
