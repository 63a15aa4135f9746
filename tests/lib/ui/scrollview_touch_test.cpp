/*
 * Plays touches and frame steps into a list built by ScrollRig and checks the row and stop
 * notifications in r.heard, the content offset _view->y() and the screen lock against each other.
 * The offset is 0 at the top and goes negative as the list scrolls down, as far as upperLimit.
 * Timers, velocity and gliding advance when r.frame() runs, so the mix of touch and frame calls
 * sets the timing of a gesture. No test shares a rig with another, and several clear r.heard after
 * positioning the list so that later counts start from nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/lib/ui/scroll_support.hpp"

namespace {

using eng::TouchPhase;
using morvane::ScrollViewOptions;
using morvane::testing::ScrollRig;
using Strings = std::vector<std::string>;

TEST(ScrollViewTouch, ATapPressesThenReleasesAndSwallowsTouchesInBetween) {
  ScrollRig r;
  r.open({}, 10);
  const double began = r.now();
  r.touch(TouchPhase::Began, 0, r.rowY(2));
  // Five frames stay under the 100 ms press delay and seven pass it. That holds only for a frame
  // between about 14.3 and 20 ms, so another kFrameMs needs other counts here.
  r.frame(5);
  EXPECT_TRUE(r.heard.empty()) << "not pressed before 100 ms";
  r.frame(2);
  ASSERT_EQ(r.names(), Strings{"start:row2"});
  // The timer is served on a frame, so the event comes on the first frame at or after 100 ms, less
  // than one frame late. The 1e-6 absorbs rounding in the summed frame times.
  EXPECT_GE(r.first("start:row2").atMs, began + 100 - 1e-6);
  EXPECT_LT(r.first("start:row2").atMs, began + 100 + eng::kFrameMs);

  r.frame(3);
  const double released = r.now();
  r.touch(TouchPhase::Ended, 0, r.rowY(2));
  // The stop is sent inside the Ended call and carries its time, while end:row2 waits another 100
  // ms under the screen lock.
  EXPECT_EQ(r.names(), (Strings{"start:row2", "stop"}));
  EXPECT_EQ(r.first("stop").atMs, released);
  EXPECT_TRUE(morvane::isScreenLocked());

  r.frame(2);
  // Both calls report the touch as handled, yet no row4 event follows: the tap is dropped, not
  // queued for after the unlock.
  EXPECT_TRUE(r.touch(TouchPhase::Began, 0, r.rowY(4))) << "the blocker swallows it";
  EXPECT_TRUE(r.touch(TouchPhase::Ended, 0, r.rowY(4)));
  r.frame(5);
  ASSERT_EQ(r.names(), (Strings{"start:row2", "stop", "end:row2"}));
  EXPECT_GE(r.first("end:row2").atMs, released + 100 - 1e-6);
  EXPECT_LT(r.first("end:row2").atMs, released + 100 + eng::kFrameMs);
  EXPECT_FALSE(morvane::isScreenLocked());
  EXPECT_EQ(r.view->_view->y(), 0);

  // Released before the press timer: the press is announced at the release.
  r.heard.clear();
  r.touch(TouchPhase::Began, 0, r.rowY(3));
  r.frame(2);
  r.touch(TouchPhase::Ended, 0, r.rowY(3));
  // Two frames are too short for the press timer, so the release sends stop first and the late
  // start after it, the reverse of the order in a held tap. The end still waits its 100 ms, which
  // the ten frames cover.
  EXPECT_EQ(r.names(), (Strings{"stop", "start:row3"}));
  r.frame(10);
  EXPECT_EQ(r.names(), (Strings{"stop", "start:row3", "end:row3"}));
  r.frame(2);
  EXPECT_EQ(r.count("stop"), 1) << "a list that never moved sends no stop notification";
}

// The limit is exclusive and judged per axis: 9 on both axes at once is still a tap although the
// distance is about 12.7, while 10 on one axis is not.
TEST(ScrollViewTouch, TheTapToleranceIsTenPointsOnEitherAxis) {
  struct Case {
    double dx, dy;
    int framesBeforeMove;  // 8: after the press was announced
    bool tap;
    double offset;         // where the content is after the move
    Strings heard;
  };
  // A cancel is sent even when the press was never announced: with 2 frames before the move there
  // is cancel:row2 alone, with 8 it follows start:row2. The last case shows that a sideways move
  // ends the tap without shifting the content.
  const Case cases[] = {
      {0, 9, 2, true, 0, {"stop", "start:row2", "end:row2"}},
      {9, 0, 2, true, 0, {"stop", "start:row2", "end:row2"}},
      {-9, -9, 8, true, 0, {"start:row2", "stop", "end:row2"}},
      {0, 10, 2, false, 10, {"cancel:row2"}},
      {0, -10, 8, false, -10, {"start:row2", "cancel:row2"}},
      {10, 0, 2, false, 0, {"cancel:row2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "move " << c.dx << "," << c.dy);
    ScrollRig r;
    r.open({}, 10);
    const double y = r.rowY(2);
    r.touch(TouchPhase::Began, 0, y);
    r.frame(c.framesBeforeMove);
    r.touch(TouchPhase::Moved, c.dx, y + c.dy);
    // Read before the release, after which a list pulled to 10 would be on its way back to 0.
    EXPECT_EQ(r.view->_view->y(), c.offset);
    r.touch(TouchPhase::Ended, c.dx, y + c.dy);
    r.frame(12);
    Strings seen = r.names();
    if (!c.tap) std::erase(seen, "stop");  // at rest again or still gliding: not what this case is about
    EXPECT_EQ(seen, c.heard);
    EXPECT_FALSE(morvane::isScreenLocked());
  }
}

TEST(ScrollViewTouch, AFlickGlidesDecaysByFrictionAndStopsOnTheLowerLimit) {
  ScrollRig r;
  r.open({}, 20);  // 1200 high in a 256 window
  auto& v = *r.view->_view;
  // Window height minus content height, -944: the offset at which the last row meets the window's
  // lower edge.
  EXPECT_EQ(v.upperLimit, 256 - 1200);
  r.view->scrollTo({.y = -700, .time = 0});
  r.heard.clear();

  // Four steps of -25 take the content from -700 to -800, still 144 short of the limit, so the end
  // of the list has no part in the velocity checked next.
  const double y = r.drag(100, -25, 4);
  r.frame();
  EXPECT_EQ(v.y(), -800);
  EXPECT_NEAR(v._velocity, -25 / eng::kFrameMs, 1e-9);
  r.touch(TouchPhase::Ended, 0, y);
  EXPECT_EQ(r.count("stop"), 0) << "a fast release is not rest";

  for (int i = 0; i < 3; ++i) {
    const double before = v._velocity, at = v.y();
    r.frame();
    // Friction comes first and the move uses the reduced velocity; with the two steps swapped, y
    // would be off from the first frame.
    EXPECT_NEAR(v._velocity, before * v.friction, 1e-12);
    EXPECT_NEAR(v.y(), at + v._velocity * eng::kFrameMs, 1e-9);
  }
  double lowest = 0;
  ASSERT_TRUE(r.s.stepUntil([&] {
    lowest = std::min(lowest, v.y());
    return !v._updateRuntime;
  }));
  EXPECT_LT(lowest, v.upperLimit) << "it passes the end a little and is pulled back";
  // Compared exactly: the pull back has to finish on the limit itself, not merely close to it.
  EXPECT_EQ(v.y(), v.upperLimit);
  EXPECT_EQ(r.count("stop"), 1);
  EXPECT_TRUE(r.view->isScrollStop);
  r.frame(10);
  EXPECT_EQ(r.count("stop"), 1);
}

TEST(ScrollViewTouch, ATouchDuringAGlideStopsItAndIsNoTap) {
  ScrollRig r;
  r.open({}, 20);
  auto& v = *r.view->_view;
  r.view->scrollTo({.y = -300, .time = 0});
  r.heard.clear();
  const double y = r.drag(100, -20, 3);
  r.frame();
  r.touch(TouchPhase::Ended, 0, y);
  r.frame(3);
  r.heard.clear();  // the drag cancelled the row it began on
  ASSERT_TRUE(v._updateRuntime);
  EXPECT_FALSE(r.view->isScrollStop);

  r.touch(TouchPhase::Began, 0, r.rowY(8));
  // The touch itself ends the glide, before another frame runs.
  EXPECT_EQ(r.names(), Strings{"stop"});
  EXPECT_FALSE(v._updateRuntime);
  const double at = v.y();
  // Twelve frames outlast the press delay, so a missing start:row8 means the press was dropped and
  // is not just late.
  r.frame(12);
  r.touch(TouchPhase::Ended, 0, r.rowY(8));
  r.frame(12);
  EXPECT_EQ(r.names(), (Strings{"stop", "stop"})) << "never pressed, never tapped";
  EXPECT_EQ(v.y(), at);
  EXPECT_FALSE(morvane::isScreenLocked());
}

TEST(ScrollViewTouch, PulledPastTheTopItSpringsBackAndLandsOnZero) {
  ScrollRig r;
  r.open({}, 20);
  auto& v = *r.view->_view;
  double y = r.rowY(1);
  r.touch(TouchPhase::Began, 0, y);
  // These 10 points count in full because the content is still at 0 when the move arrives. The 50
  // moves of 2 that follow count half, so 10 + 50 * 1 = 60.
  y += 10;
  r.touch(TouchPhase::Moved, 0, y);
  EXPECT_EQ(v.y(), 10);
  for (int i = 0; i < 50; ++i) {  // beyond the end the content follows at half the finger's pace
    r.frame();
    y += 2;
    r.touch(TouchPhase::Moved, 0, y);
  }
  r.frame();
  EXPECT_EQ(v.y(), 60);
  r.touch(TouchPhase::Ended, 0, y);
  EXPECT_EQ(r.names(), (Strings{"cancel:row1", "stop"})) << "a slow release is rest at once";
  EXPECT_EQ(v._velocity, 0);

  r.frame();
  // The spring starts from velocity 0, and the new velocity already moves the content in the same
  // frame.
  EXPECT_NEAR(v._velocity, -0.075, 1e-12);
  EXPECT_NEAR(v.y(), 60 - 0.075 * eng::kFrameMs, 1e-9);
  double last = v.y();
  ASSERT_TRUE(r.s.stepUntil([&] {
    EXPECT_LE(v.y(), last) << "it returns without turning";
    last = v.y();
    return !v._updateRuntime;
  }));
  EXPECT_EQ(v.y(), 0);
  EXPECT_EQ(r.names(), (Strings{"cancel:row1", "stop", "stop"})) << "one stop notification on landing";
}

TEST(ScrollViewTouch, ASlowReleaseAfterMovementIsRestNowAndAgainNextFrame) {
  ScrollRig r;
  r.open({}, 20);
  r.view->scrollTo({.y = -300, .time = 0});
  r.heard.clear();
  const double y = r.drag(0, -1.5, 12);
  r.frame();
  r.touch(TouchPhase::Ended, 0, y);
  // Asking for "stop" leaves out the row's cancel, which the 12 * 1.5 = 18 points of drag cause.
  // At 1.5 points a frame the release counts as rest, unlike the flick at 25 a frame.
  EXPECT_EQ(r.names("stop"), Strings{"stop"});
  r.frame();
  EXPECT_EQ(r.names("stop"), (Strings{"stop", "stop"}));
  r.frame(5);
  EXPECT_EQ(r.count("stop"), 2);
}

TEST(ScrollViewTouch, ContentShorterThanTheWindowDragsAtHalfPaceAndSpringsBack) {
  ScrollRig r;
  r.open({.showScrollbar = true}, 3);  // 180 high in a 256 window
  auto& v = *r.view->_view;
  // Short content is treated as filling the window: its height is raised from 180 to 256, so both
  // limits are 0 and no scroll bar exists although one was asked for.
  EXPECT_EQ(v.bottomLimit, 0);
  EXPECT_EQ(v.upperLimit, 0);
  EXPECT_EQ(v._scrollHeight, 256);
  EXPECT_EQ(v._scrollBar, nullptr);
  double y = r.rowY(0);
  r.touch(TouchPhase::Began, 0, y);
  r.frame();
  r.touch(TouchPhase::Moved, 0, y += 12);
  EXPECT_EQ(v.y(), 12);
  r.frame();
  r.touch(TouchPhase::Moved, 0, y += 12);
  // The first 12 counted in full from the end position, the next 12 count half: 12 + 6 = 18.
  EXPECT_EQ(v.y(), 18);
  r.frame();
  r.touch(TouchPhase::Ended, 0, y);
  ASSERT_TRUE(r.glideOut());
  EXPECT_EQ(v.y(), 0);
  EXPECT_EQ(v._scrollBar, nullptr);
}

// A touch the view never saw begin (a control in the row took the began) must not drag the list
// from where an earlier touch left the finger.
TEST(ScrollViewTouch, PhasesOfATouchWhoseBeganTheViewNeverSawAreIgnored) {
  ScrollRig r;
  r.open({}, 20);
  auto& v = *r.view->_view;
  // Returning false lets Moved and Ended travel on to the view, which then receives phases of a
  // touch whose start it missed.
  r.control(3, [](eng::Event& e) {
    return e.as<eng::TouchEvent>()->phase == TouchPhase::Began;  // takes the began, drops the rest
  });

  // An earlier drag leaves the finger's last y far away.
  r.touch(TouchPhase::Began, -100, 100);
  r.touch(TouchPhase::Moved, -100, 80);
  r.touch(TouchPhase::Ended, -100, 80);
  // The list has to be at rest first, or its own glide would change y and blur what the second
  // touch does.
  ASSERT_TRUE(r.glideOut());
  const double at = v.y();
  r.heard.clear();

  const double cy = r.rowY(3);
  r.touch(TouchPhase::Began, 0, cy);
  // 12 points is beyond the tap tolerance, so a view that followed this touch would scroll.
  r.touch(TouchPhase::Moved, 0, cy - 12);
  r.touch(TouchPhase::Ended, 0, cy - 12);
  r.frame(12);
  EXPECT_EQ(v.y(), at);
  EXPECT_TRUE(r.heard.empty());
}

TEST(ScrollViewTouch, AHandedOverTouchBecomesTheViewsDrag) {
  ScrollRig r;
  r.open({}, 20);
  auto& v = *r.view->_view;
  // A control that hands its touch on to its parent's parent's parent, as a scroll-enabled button does.
  r.control(3, [](eng::Event& e) {
    auto& t = *e.as<eng::TouchEvent>();
    if (t.phase == TouchPhase::Moved) {
      // The cast gives null when that ancestor cannot take a touch over; the control then simply
      // keeps it.
      auto* holder = dynamic_cast<morvane::HasTakeFocus*>(t.target->parent()->parent()->parent());
      if (holder) holder->takeFocus(t);
    }
    return true;
  });
  const double cy = r.rowY(3);
  r.touch(TouchPhase::Began, 0, cy);
  r.touch(TouchPhase::Moved, 0, cy - 2);
  EXPECT_EQ(eng::stage().touchFocus(), r.view->_background);
  r.touch(TouchPhase::Moved, 0, cy - 14);
  // The drag counts from where the finger was at the handover: 14 - 2 = 12. The first 2 points are
  // not made up.
  EXPECT_EQ(v.y(), -12);
  r.touch(TouchPhase::Ended, 0, cy - 14);
  r.frame(12);
  EXPECT_EQ(r.count("end:row3"), 0);
  EXPECT_EQ(eng::stage().touchFocus(), nullptr);
}

// The release lock is given back however the view goes away during the release delay.
TEST(ScrollViewTouch, RemovedOrClearedDuringTheReleaseDelayLeavesTheScreenUnlocked) {
  const std::map<std::string, std::function<void(ScrollRig&)>> ways = {
      {"remove", [](ScrollRig& r) { r.view->removeSelf(); }},
      {"clear", [](ScrollRig& r) { r.view->clear(); }},
      {"scene", [](ScrollRig& r) { r.s.board.removeScene("t.list"); }},
  };
  for (const auto& [way, goAway] : ways) {
    SCOPED_TRACE(way);
    ScrollRig r;
    r.open({}, 10, true);
    r.touch(TouchPhase::Began, 0, r.rowY(2));
    r.frame(2);
    r.touch(TouchPhase::Ended, 0, r.rowY(2));
    ASSERT_TRUE(morvane::isScreenLocked());
    // One frame leaves the 100 ms delay still running when the view goes.
    r.frame();
    goAway(r);
    // Checked before another frame runs: the lock must be given back at once, not when the delay
    // would have run out. The checks after 20 frames catch a leftover timer that locks again or
    // completes the tap.
    EXPECT_FALSE(morvane::isScreenLocked());
    r.frame(20);
    EXPECT_FALSE(morvane::isScreenLocked());
    EXPECT_EQ(r.count("end:row2"), 0);
  }

  // Pressed at the release by a quick tap, the row's onTouchStart removes the view.
  ScrollRig r;
  r.open({}, 10);
  r.view->onTouchStart = [&r](const morvane::RowEvent&) { r.view->removeSelf(); };
  r.touch(TouchPhase::Began, 0, r.rowY(2));
  // No frame lies between the two touches, so onTouchStart runs inside the Ended call and removes
  // the view while it is still handling the release. Whatever runs after the callback must not
  // leave the screen locked.
  r.touch(TouchPhase::Ended, 0, r.rowY(2));
  EXPECT_TRUE(r.view->isRemoved());
  EXPECT_FALSE(morvane::isScreenLocked());
  r.frame(20);
  EXPECT_FALSE(morvane::isScreenLocked());
}

}  // namespace
