/*
 * Checks how the glide parameters come out of the window and content heights, how the frame step
 * turns finger movement into speed, and how the scroll bar follows the content. The plain function
 * is tried against a table first, then through a rig view, whose rows are measured on the next
 * frame, so a frame is stepped between changing rows and reading limits. The frame step is also
 * called directly on a bare ScrollContent, which lets the test choose the times itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lib/_APP.hpp"
#include "lib/ui/scrollviewMomentum.hpp"
#include "tests/lib/ui/scroll_support.hpp"

namespace {

using eng::TouchPhase;
using morvane::GlideParameters;
using morvane::ScrollContent;
using morvane::testing::ScrollRig;

TEST(ScrollMomentum, ParametersFollowTheSizesAsTabled) {
  struct Row {
    double window, content;
    GlideParameters want;
  };
  // A content area 480 high: _CY 240.
  const Row table[] = {
      {480, 2400, {2.2, 0.985, 200, 35}},
      {400, 4000, {3.5, 0.98128, 200, 50}},
      {256, 512, {0.8133, 0.91913, 200, 17.4}},
      {256, 256, {0.45, 0.91713, 100, 13.4}},
      {200, 200, {0.45, 0.89918, 100, 12}},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(testing::Message() << row.window << " over " << row.content);
    const GlideParameters p = morvane::glideParameters(row.window, row.content, 240);
    // The tolerances are half a unit of the last tabled digit: four decimals for the velocity,
    // five for the friction.
    EXPECT_NEAR(p.maxVelocity, row.want.maxVelocity, 5e-5);
    EXPECT_NEAR(p.friction, row.want.friction, 5e-6);
    EXPECT_DOUBLE_EQ(p.timeSnapBack, row.want.timeSnapBack);
    EXPECT_NEAR(p.maxMovementY, row.want.maxMovementY, 1e-9);
  }
}

TEST(ScrollMomentum, AViewDerivesItsParametersWhenMeasuredAndGivenOptionsWin) {
  ScrollRig r;
  // Eight rows of 64 make 512, so this view must land on the 256 over 512 line of the table above.
  r.rowHeight = 64;
  r.open({.showScrollbar = true}, 8);  // 256 over 512, no options
  const ScrollContent& v = *r.view->_view;
  EXPECT_NEAR(v.maxVelocity, 0.8133, 5e-5);
  EXPECT_NEAR(v.friction, 0.91913, 5e-6);
  EXPECT_EQ(v.timeSnapBack, 200);
  EXPECT_NEAR(v.maxMovementY, 17.4, 1e-9);
  EXPECT_EQ(v.upperLimit, -256);

  // Exactly as tall as the window: r = 1, no bar.
  r.view->clear();
  // Four rows of 64 give exactly 256. The reference v is read again after clear(), so the view has
  // to keep the same content object when it is emptied and refilled.
  r.rows(4);
  r.frame();
  EXPECT_EQ(v.timeSnapBack, 100);
  EXPECT_EQ(v._scrollBar, nullptr);
  EXPECT_EQ(v.upperLimit, 0);
}

TEST(ScrollMomentum, GivenOptionsAreUsedWhateverTheSizes) {
  ScrollRig r;
  r.open({.friction = 0.95, .maxVelocity = 1.25, .timeSnapBack = 50, .maxMovementY = 20}, 40);
  // Rows 2400 and then 120 high, far above and below the 256 window: each pass measures again, and
  // neither may replace a given option.
  for (int rows : {40, 2}) {
    r.view->clear();
    r.rows(rows);
    r.frame();
    const ScrollContent& v = *r.view->_view;
    EXPECT_EQ(v.friction, 0.95);
    EXPECT_EQ(v.maxVelocity, 1.25);
    EXPECT_EQ(v.timeSnapBack, 50);
    EXPECT_EQ(v.maxMovementY, 20);
  }
}

// A frame of no length while the finger is down must not turn the speed into NaN or infinity.
TEST(ScrollMomentum, AFrameOfNoLengthMeasuresNothing) {
  eng::Engine engine;
  auto v = std::make_shared<ScrollContent>();
  v->maxVelocity = 2;
  v->friction = 0.95;
  v->_trackVelocity = true;
  v->_velocity = 0.5;
  v->_prevViewY = -100;
  v->setY(-100);
  v->_prevTime = 1000;
  morvane::_runtime(*v, {1000, 60});
  EXPECT_EQ(v->_velocity, 0.5) << "still content over dt 0";
  v->setY(-110);
  // A frame of no length must still take -110 as the previous position; otherwise the frame at
  // 1010 would see 10 points in 10 ms and report -1.
  morvane::_runtime(*v, {1000, 61});
  EXPECT_EQ(v->_velocity, 0.5) << "moved content over dt 0";
  morvane::_runtime(*v, {1010, 62});
  EXPECT_EQ(v->_velocity, 0.5) << "a still frame keeps the last speed";
  // From -110 to -120 between 1010 and 1020 is -10 over 10 ms, hence -1, within the maxVelocity of
  // 2.
  v->setY(-120);
  morvane::_runtime(*v, {1020, 63});
  EXPECT_EQ(v->_velocity, -1);

  // Released at that speed, a glide frame of no length does not move the content.
  v->_trackVelocity = false;
  v->_updateRuntime = true;
  v->bottomLimit = 0;
  v->upperLimit = -1000;
  v->timeSnapBack = 200;
  // Equal to the time of the next event, so the step has length 0. Friction still applies once, -1
  // × 0.95, and -120 lies inside the limits.
  v->_lastTime = 1020;
  morvane::_runtime(*v, {1020, 64});
  EXPECT_EQ(v->y(), -120);
  EXPECT_DOUBLE_EQ(v->_velocity, -0.95);
  EXPECT_TRUE(std::isfinite(v->y()));
}

TEST(ScrollMomentum, TheBarRunsAlongTheRightEdgeAndFadesOncePerShow) {
  ScrollRig r;
  r.rowHeight = 64;
  r.open({.showScrollbar = true, .scrollbar = {.width = 4, .alpha = 0.6}}, 16);  // 256 over 1024
  auto& v = *r.view->_view;
  auto bar = v._scrollBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parent(), r.view->groupFix.get());
  EXPECT_EQ(r.view->groupFix->x(), (300 - 4) / 2.0 - 1);
  EXPECT_EQ(r.view->groupFix->y(), -128);
  EXPECT_EQ(bar->width(), 4);
  // The window is a quarter of the content, 256 / 1024, so the bar is a quarter of 256.
  EXPECT_EQ(bar->height(), 64);
  EXPECT_EQ(bar->y(), 0) << "a new bar waits on the top edge until it is moved";
  EXPECT_EQ(bar->alpha(), 0);

  morvane::findApp()->speed = 2;  // the fade keeps real time
  const double y = r.drag(0, -10, 4);
  EXPECT_EQ(v.y(), -40);
  EXPECT_EQ(bar->alpha(), 0.6);
  // The bar's y is its centre: half its height, 32, plus a quarter of the 40 scrolled, gives 42.
  EXPECT_EQ(bar->y(), 32 + 40 * 256.0 / 1024);
  r.touch(TouchPhase::Ended, 0, y);
  ASSERT_TRUE(r.glideOut());
  ASSERT_NE(bar->_tween, nullptr);
  const auto fade = bar->_tween;
  EXPECT_EQ(bar->y(), 32 - v.y() * 256.0 / 1024) << "the bar followed the glide";
  bar->hide();
  EXPECT_EQ(bar->_tween, fade) << "one fade per show";
  r.s.driver.advance(200);
  EXPECT_GT(bar->alpha(), 0);
  EXPECT_LT(bar->alpha(), 0.6);
  r.s.driver.advance(220);
  EXPECT_EQ(bar->alpha(), 0);
  bar->show();
  EXPECT_EQ(bar->alpha(), 0.6);
  EXPECT_EQ(bar->_tween, nullptr);

  // Measuring again keeps the offset and makes a fresh, hidden bar in the same place.
  const double at = v.y();
  r.row(16);
  r.frame();
  ASSERT_NE(v._scrollBar, nullptr);
  EXPECT_NE(v._scrollBar, bar);
  EXPECT_TRUE(bar->isRemoved());
  EXPECT_EQ(v._scrollBar->alpha(), 0);
  // 17 rows of 64 are 1088 high, so the bar shrinks from 64 to about 60.2.
  EXPECT_EQ(v._scrollBar->height(), 256.0 * 256 / (17 * 64));
  EXPECT_EQ(r.view->groupFix->x(), (300 - 4) / 2.0 - 1);
  EXPECT_EQ(v.y(), at);
  EXPECT_EQ(r.view->groupFix->childCount(), 1);
}

}  // namespace
