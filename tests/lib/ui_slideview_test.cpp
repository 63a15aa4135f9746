/*
 * Drives a pager that keeps the active page and its two neighbours in three groups and slides them
 * by touch or by call. The fixture draws the pages in onRender and writes each callback to log as
 * text, so a test can compare the order of events as well as the page positions. Slides take 200
 * ms of driver time, and a second move is ignored until the first has ended; settle() therefore
 * comes before a resting position is checked. A cancel also locks the screen until the pages are
 * back in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ui/_SLIDEVIEW.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/_APP.hpp"
#include "lib/base.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
using eng::TouchPhase;

// A pager in the shown scene whose screen draws pages `first` to `last` (a rectangle each) and
// leaves every other page empty; every callback is recorded as "render:3", "scroll:1@-320" ...
struct SlideView : ::testing::Test {
  morvane::testing::UiRuntime ui;
  // Qualified because the fixture bears the same name and would otherwise hide the widget's type.
  std::shared_ptr<morvane::SlideView> pager;
  std::vector<std::string> log;
  // Read each time a page renders, so a test must change them before init() to have an effect on
  // the first pages.
  int first = 0, last = 5;

  void SetUp() override { make({}); }
  void make(SlideViewOptions o) {
    pager = SLIDEVIEW(std::move(o));
    pager->onRender = [this](const SlideEvent& e) {
      log.push_back("render:" + std::to_string(e.idx));
      // A group is handed from one page to another, so the drawing of its former page has to go
      // first.
      removeAllChildren(e.group.get());
      if (e.idx >= first && e.idx <= last) RECT({.set = {.width = 100, .height = 100, .parent = e.group.get()}});
    };
    pager->onSlideStart = [this](const SlideEvent& e) {
      log.push_back("start:" + std::to_string(e.idx) + "/" + numberToText(e.time));
    };
    pager->onSlideStop = [this](const SlideEvent& e) { log.push_back("stop:" + std::to_string(e.idx)); };
    pager->onScroll = [this](const SlideEvent& e) {
      log.push_back("scroll:" + std::to_string(e.idx) + "@" + numberToText(e.x));
    };
  }
  // The page must be one of the three held; getPage() gives null for others.
  double xOf(int idx) const { return pager->getPage(idx)->x(); }
  void touch(TouchPhase phase, double x) { ui.sb.driver.touch(phase, x, 0); }
  // A drag from x0 to x1 in `steps` moves over `ms`, then released there.
  void drag(double x0, double x1, double ms, int steps) {
    touch(TouchPhase::Began, x0);
    for (int i = 1; i <= steps; ++i) {
      // Time has to pass between the moves, since the release is judged by speed and not by
      // distance alone.
      ui.sb.rt.engine.step(ms / steps);
      touch(TouchPhase::Moved, x0 + (x1 - x0) * i / steps);
    }
    touch(TouchPhase::Ended, x1);
  }
  // Well beyond the 200 ms of a slide, also when it starts late.
  void settle() { ui.sb.driver.advance(1000); }
};

TEST_F(SlideView, InitSendsItsOrderAndPlacesThreePages) {
  pager->init(1);
  // The active page renders before its neighbours, and stop follows only when all three are in
  // place.
  EXPECT_EQ(log, (std::vector<std::string>{"render:1", "start:1/200", "render:0", "render:2", "stop:1"}));
  ASSERT_EQ(pager->pageList.size(), 3u);
  EXPECT_EQ(xOf(0), -W());
  EXPECT_EQ(xOf(1), 0);
  EXPECT_EQ(xOf(2), W());
  EXPECT_EQ(pager->activePageIdx, 1);
  // The width only sizes the touch area: the pages keep their places.
  make({.width = 100});
  pager->init(4);
  EXPECT_EQ(pager->background->width(), 100);
  EXPECT_EQ(xOf(3), -W());
  EXPECT_EQ(xOf(5), W());
}

TEST_F(SlideView, DragFollowsTheFingerFromEightPoints) {
  pager->init(2);
  for (double d : {7.0, 8.0}) {
    SCOPED_TRACE(d);
    touch(TouchPhase::Began, 0);
    // Moves one point at a time. At 7 the page still rests; at 8 it takes only the step from 7 to
    // 8, so it stands at -1 and not at -8.
    for (double x = 1; x <= d; ++x) touch(TouchPhase::Moved, -x);
    EXPECT_EQ(xOf(2), d < 8 ? 0 : -1) << "the step from the previous x";
    EXPECT_EQ(xOf(1), d < 8 ? -W() : -W() - 1);
    touch(TouchPhase::Moved, -d - 10);
    // Beyond the threshold the full step counts: 0 - 10 after seven points, -1 - 10 after eight.
    EXPECT_EQ(xOf(2), d < 8 ? -10 : -11);
    ui.sb.driver.advance(3000);  // a slow release slides back
    touch(TouchPhase::Ended, -d - 10);
    settle();
    EXPECT_EQ(xOf(2), 0);
    EXPECT_EQ(pager->activePageIdx, 2);
  }
}

TEST_F(SlideView, FlickChangesThePageASlowDragSlidesBack) {
  pager->init(2);
  drag(0, -30, 100, 5);  // 0.3 points per ms
  settle();
  EXPECT_EQ(pager->activePageIdx, 3);
  EXPECT_EQ(xOf(3), 0);
  EXPECT_EQ(xOf(2), -W());
  EXPECT_EQ(xOf(4), W());

  // The speed decides, not the distance: 300 points at 0.15 per ms go back, while 30 points at 0.3
  // turned the page.
  drag(0, 300, 2000, 40);  // almost across, 0.15 points per ms
  EXPECT_TRUE(isScreenLocked()) << "the cancel locks the screen while it moves";
  settle();
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(pager->activePageIdx, 3);
  EXPECT_EQ(xOf(2), -W());
  EXPECT_EQ(xOf(3), 0);
  EXPECT_EQ(xOf(4), W());
  // A cancel closes with a scroll event for the page that stayed, where a completed slide closes
  // with stop.
  EXPECT_EQ(log.back(), "scroll:3@0");
}

TEST_F(SlideView, AnEmptyNeighbourHalvesTheStepAndIsNeverReached) {
  first = 1;
  pager->init(1);  // page 0 is empty
  touch(TouchPhase::Began, 0);
  touch(TouchPhase::Moved, 8);
  touch(TouchPhase::Moved, 48);
  // The first move jumps straight to the threshold, so its 8 points count in full and halve to 4;
  // the next 40 add 20.
  EXPECT_EQ(xOf(1), 24) << "(8 - 0 + 40) / 2";
  touch(TouchPhase::Ended, 48);  // a quick flick to the right
  settle();
  EXPECT_EQ(pager->activePageIdx, 1);
  EXPECT_EQ(xOf(1), 0);
  log.clear();
  pager->movePrev();
  settle();
  EXPECT_TRUE(log.empty()) << "nothing towards an empty page";
}

TEST_F(SlideView, MoveNextHandsTheFarGroupOverAndIgnoresASecondPress) {
  pager->init(1);
  const auto page0 = pager->getPage(0);
  log.clear();
  pager->moveNext();
  pager->moveNext();  // while the first slides
  ui.sb.driver.advance(100);
  EXPECT_TRUE(pager->isTween);
  settle();
  // The scroll event still names page 1, at its final place to the left, because the active index
  // changes just after it.
  EXPECT_EQ(log, (std::vector<std::string>{"start:2/200", "render:3", "scroll:1@-" + numberToText(W()), "stop:2"}));
  // The group two pages away is reused for the new neighbour, so page 0 no longer exists.
  EXPECT_EQ(pager->getPage(3), page0);
  EXPECT_FALSE(pager->getPage(0));
  EXPECT_EQ(xOf(1), -W());
  EXPECT_EQ(xOf(2), 0);
  EXPECT_EQ(xOf(3), W());
  EXPECT_EQ(pager->view->child(pager->view->childCount()), page0) << "brought to the front";
  EXPECT_FALSE(pager->isTween);
}

TEST_F(SlideView, SlidesAreSpeedScaled) {
  APP().speed = 2;
  pager->init(1);
  pager->moveNext();
  // At speed 2 the slide needs 100 ms; unscaled it would still be running after 120.
  ui.sb.driver.advance(120);
  EXPECT_FALSE(pager->isTween) << "200 ms at speed 2";
  EXPECT_EQ(pager->activePageIdx, 2);
}

TEST_F(SlideView, TouchesDuringASlideGiveUpTheFocusAndLeaveThePages) {
  pager->init(1);
  pager->moveNext();
  touch(TouchPhase::Began, 0);  // a tap while the pages move
  EXPECT_TRUE(pager->isFocus);
  EXPECT_EQ(eng::stage().touchFocus(), pager->background);
  touch(TouchPhase::Ended, 0);
  EXPECT_FALSE(pager->isFocus);
  EXPECT_FALSE(eng::stage().touchFocus());
  // A cancelled touch during a slide only gives up the touch: the slide ends in its place.
  pager->moveNext();
  // No time has passed since the first moveNext(), so the second was ignored and the slide ends on
  // page 2, not 3.
  ui.sb.driver.advance(300);
  ASSERT_EQ(pager->activePageIdx, 2);
  pager->moveNext();
  ui.sb.driver.advance(50);
  touch(TouchPhase::Began, 0);
  touch(TouchPhase::Cancelled, 0);
  EXPECT_FALSE(pager->isFocus);
  // A cancelled touch would normally start a cancel and lock the screen; during a slide it must
  // not, or page 3 would not be reached.
  EXPECT_FALSE(isScreenLocked());
  settle();
  EXPECT_EQ(pager->activePageIdx, 3);
  EXPECT_EQ(xOf(3), 0);
  EXPECT_EQ(xOf(2), -W());
  EXPECT_EQ(xOf(4), W());
}

TEST_F(SlideView, ACancelAlwaysUnlocks) {
  // Before init there is nothing to move: it ends at once.
  pager->moveCancel();
  EXPECT_FALSE(isScreenLocked());
  EXPECT_FALSE(pager->isTween);
  // A cancelled touch after a drag.
  pager->init(1);
  touch(TouchPhase::Began, 0);
  touch(TouchPhase::Moved, 50);
  touch(TouchPhase::Cancelled, 50);
  EXPECT_TRUE(isScreenLocked());
  settle();
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(xOf(1), 0);
  // Cleared, and removed, during the cancel.
  for (bool remove : {false, true}) {
    SCOPED_TRACE(remove);
    // Moves the page off its place so that the cancel has a way to go and is still under way 50 ms
    // later.
    pager->getPage(1)->setX(40);
    pager->moveCancel();
    ui.sb.driver.advance(50);
    ASSERT_TRUE(isScreenLocked());
    if (remove) pager->removeSelf();
    else pager->clear();
    // The lock covers the whole screen, so it has to be released within the call itself and not by
    // a tween that no longer runs.
    EXPECT_FALSE(isScreenLocked());
    EXPECT_FALSE(pager->isTween);
    settle();
    EXPECT_FALSE(isScreenLocked());
    // Clearing leaves the pager usable, so it is filled again for the second round; removal comes
    // last.
    if (!remove) pager->init(1);
  }
}

TEST_F(SlideView, ScrollEventsFollowTheActivePageEachFrame) {
  pager->removeSelf();
  make({.isScrollEventEnabled = true});
  pager->init(1);
  // Lets the events caused by init() run out before the log is cleared.
  ui.sb.driver.step(3);
  log.clear();
  touch(TouchPhase::Began, 0);
  touch(TouchPhase::Moved, -10);
  ui.sb.driver.step();
  touch(TouchPhase::Moved, -20);
  ui.sb.driver.step();
  ui.sb.driver.step();  // no move in this frame
  // Moves are reported at the frame step and only if x has changed, so the third step adds
  // nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"scroll:1@-10", "scroll:1@-20"}));
  pager->sleep();
  pager->getPage(1)->setX(-30);
  ui.sb.driver.step();
  EXPECT_EQ(log.size(), 2u) << "asleep: no frame step";
  EXPECT_FALSE(pager->isFocus) << "sleeping gives up the touch";
}

TEST_F(SlideView, RemovalStopsListeningToFramesAndTouches) {
  // Counted with the fixture's own pager in place, so only the difference made by the second one
  // matters.
  const std::size_t frames = ui.sb.rt.engine.frameListenerCount();
  const std::int64_t objects = eng::liveDisplayObjectCount();
  {
    auto scrolling = SLIDEVIEW({.isScrollEventEnabled = true});
    scrolling->init(1);
    EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), frames + 1);
    scrolling->removeSelf();
    EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), frames);
    EXPECT_FALSE(scrolling->background->hasListener("touch"));
    EXPECT_TRUE(scrolling->pageList.empty());
  }
  // The block above has dropped the last reference held by the test; whatever remains would be
  // held by the pager's own callbacks or listeners.
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  // Asleep, touches pass through to what lies below.
  pager->init(1);
  pager->sleep();
  // The driver returns whether something took the touch.
  EXPECT_FALSE(ui.sb.driver.touch(TouchPhase::Began, 0, 0));
  pager->wakeup();
  EXPECT_TRUE(ui.sb.driver.touch(TouchPhase::Began, 0, 0));
}

}  // namespace
