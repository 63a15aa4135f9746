/*
 * Exercises a scroll view inside a running scene: measuring rows, scrolling, remembering a
 * position, drawing and erasing rows by distance, sleeping and being destroyed. Each rig opens a
 * scene whose onCreate builds the view and its rows, then the tests send touches and step frames
 * by hand. The content offset runs from 0 at the top down to the window height minus the content
 * height, so most expected numbers are negative. Added or removed rows change the limits only when
 * the view measures, normally on the next frame.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/display/context.hpp"
#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/lib/ui/scroll_support.hpp"

namespace {

using eng::TouchPhase;
using morvane::RowEvent;
using morvane::ScrollView;
using morvane::ScrollViewOptions;
using morvane::testing::ScrollRig;

TEST(ScrollView, RowsMadeBySetLandInTheRowGroupAndAreMeasuredNextFrame) {
  ScrollRig r;
  r.open({}, 3);
  ScrollView& view = *r.view;
  EXPECT_EQ(view.childCount(), 3) << "background, moving group, fixed group";
  EXPECT_EQ(view.parent(), r.s.board.getScene("t.list").get()) << "by default in the scene being built";
  EXPECT_EQ(view.groupItem->childCount(), 3);
  EXPECT_EQ(view.groupItem->parent(), view._view.get());
  // Half the window's width and height back from the centre, so row coordinates count from the
  // window's top left corner.
  EXPECT_EQ(view.groupItem->x(), -150);
  EXPECT_EQ(view.groupItem->y(), -128);
  EXPECT_TRUE(view.isScrollStop);
  EXPECT_FALSE(view.isSleeping) << "the scene's afterEnter woke it";

  // The row names the view as its parent, yet it ends up in groupItem, and the view still answers
  // for it by its id.
  auto row = r.row(3);
  EXPECT_EQ(row->parent(), view.groupItem.get());
  EXPECT_EQ(morvane::field(view, "row3"), row);
  EXPECT_TRUE(view.isMeasurePending());
  EXPECT_EQ(view._view->_scrollHeight, 256);
  r.frame();
  EXPECT_FALSE(view.isMeasurePending());
  EXPECT_EQ(view._view->_scrollHeight, 256) << "four rows of 60 are shorter than the window";
  r.row(4);
  r.frame();
  // The fifth row is the first to exceed the window: 5 × 60 = 300, which leaves 256 - 300 = -44 to
  // scroll. Anything shorter is counted as 256.
  EXPECT_EQ(view._view->_scrollHeight, 300);
  EXPECT_EQ(view._view->upperLimit, -44);

  // Removing one row shrinks the limits at the next frame.
  r.rows(10);  // rows 0..9 again, on top: 600 high
  r.frame();
  EXPECT_EQ(view._view->upperLimit, 256 - 600);
  // Children are numbered from 1, so this is the last one, the newer row 9. Its older namesakes
  // reach only to row 4, so the content now ends with row 8 at 540.
  view.groupItem->child(view.groupItem->childCount())->removeSelf();
  EXPECT_EQ(view._view->upperLimit, 256 - 600);
  r.frame();
  EXPECT_EQ(view._view->upperLimit, 256 - 540);

  // The extent is the rows', not measured from 0.
  morvane::removeAllChildren(view.groupItem.get());
  auto far = std::make_shared<eng::Rect>(10, 100);
  far->setY(1000);
  view.insert(far);
  r.frame();
  // The box covers 950 to 1050, an extent of 100, which is raised to the window height; counting
  // from 0 would have given 1050.
  EXPECT_EQ(view._view->_scrollHeight, 256);
  auto second = std::make_shared<eng::Rect>(10, 100);
  second->setY(1300);
  // The index puts the new box in front of the existing one although it lies lower. The extent
  // must come from positions, not child order: 950 to 1350 is 400.
  view.insert(1, second);
  EXPECT_EQ(view.groupItem->child(1), second);
  r.frame();
  EXPECT_EQ(view._view->_scrollHeight, 400);
}

TEST(ScrollView, ClearEmptiesTheListAndKeepsItScrolling) {
  ScrollRig r;
  r.open({.showScrollbar = true}, 20);
  ScrollView& view = *r.view;
  view.scrollTo({.y = -400, .time = 0});
  view.clear();
  EXPECT_EQ(view.groupItem->childCount(), 0);
  EXPECT_EQ(view._view->y(), 0);
  EXPECT_EQ(view._view->_scrollHeight, 256);
  EXPECT_FALSE(view.isMeasurePending()) << "clear measures at once";
  EXPECT_FALSE(view.isSleeping);

  // Refilling after clear() checks that the view still measures and still follows the finger: four
  // steps of 15 make 60.
  r.rows(20);
  r.frame();
  const double y = r.drag(0, -15, 4);
  EXPECT_EQ(view._view->y(), -60);
  ASSERT_NE(view._view->_scrollBar, nullptr);
  EXPECT_GT(view._view->_scrollBar->alpha(), 0);
  // Lifting the finger in mid-movement leaves speed behind; clear() has to drop it, or the emptied
  // list could go on gliding.
  r.touch(TouchPhase::Ended, 0, y);
  r.frame(2);
  view.clear();
  EXPECT_EQ(view._view->_velocity, 0);
  EXPECT_FALSE(view._view->_updateRuntime);
  EXPECT_TRUE(view.isScrollStop);
}

TEST(ScrollView, TheRememberedPositionIsClampedToTheContentAndSavedOnLeaving) {
  ScrollRig r;
  r.height = 260;
  r.rowHeight = 70;  // 8 rows: 560, 300 taller than the window
  r.s.scene("other");
  // Stored before the scene opens, because the view reads its remembered position while it is
  // being built. The key is made of the scene's name, the view's id and a suffix.
  morvane::TMP()["src.t.list.items.yScroll"] = -500;
  r.open({.id = "items", .isKeepPosition = true}, 8);
  ScrollView& view = *r.view;
  EXPECT_EQ(view.lastPositionYId, "src.t.list.items.yScroll");
  EXPECT_EQ(view.lastPositionY, -500);
  // Until init() the loaded -500 is kept as it was. Then it is held to 260 - 560 = -300, the
  // content moves there, and a single stop is reported.
  view.init();
  EXPECT_EQ(view._view->y(), -300);
  EXPECT_EQ(view.lastPositionY, -300);
  EXPECT_EQ(r.names(), std::vector<std::string>{"stop"});

  view.scrollTo({.y = -120, .time = 0});
  // Leaving the scene is what writes the current offset back to the store, with no explicit save.
  r.s.board.gotoScene("t.other");
  r.s.settle();
  EXPECT_EQ(morvane::TMP()["src.t.list.items.yScroll"], -120);
  EXPECT_TRUE(view.isSleeping);

}

TEST(ScrollView, WithoutAnIdThereIsNoRememberedPositionButSavingStillClamps) {
  ScrollRig r;
  r.open({.isKeepPosition = true}, 8);
  EXPECT_EQ(r.view->lastPositionYId, "");
  EXPECT_EQ(r.view->loadPosition(), 0);
  EXPECT_EQ(r.view->savePosition(std::nullopt, 50).second, 0);
  // Eight rows of 60 are 480 high, so the lowest offset is -224. The clamped value is both
  // returned and kept in lastPositionY.
  EXPECT_EQ(r.view->savePosition(std::nullopt, -1000).second, -(8 * 60 - 256));
  EXPECT_EQ(r.view->lastPositionY, -(8 * 60 - 256));
}

TEST(ScrollView, ScrollToMovesInFourHundredRealMillisecondsThenStops) {
  ScrollRig r;
  r.open({}, 3);
  r.view->scrollTo({.pos = "bottom"});
  r.frame(30);
  EXPECT_EQ(r.view->_view->y(), 0) << "short content has no bottom below 0";
  EXPECT_EQ(r.names(), std::vector<std::string>{"stop"});

  ScrollRig& tall = r;
  // No frame is stepped before the next scrollTo, so its target of -944 shows that it works from
  // the new height and not from the last measurement.
  for (int i = 3; i < 20; ++i) r.row(i);  // 1200 high
  tall.heard.clear();
  morvane::findApp()->speed = 2;  // the programmatic scroll keeps real time
  bool completed = false;
  const double start = tall.now();
  tall.view->scrollTo({.pos = "bottom", .onComplete = [&] { completed = true; }});
  // The target is remembered as soon as the scroll starts, not when it arrives.
  EXPECT_EQ(tall.view->lastPositionY, 256 - 1200);
  tall.s.stepUntil([&] { return completed; });
  // If the app speed of 2 applied, the scroll would end after about 200 ms and miss the lower
  // bound.
  EXPECT_GE(tall.now() - start, 400);
  EXPECT_LT(tall.now() - start, 400 + 2 * eng::kFrameMs);
  EXPECT_EQ(tall.view->_view->y(), 256 - 1200);
  EXPECT_EQ(tall.names(), std::vector<std::string>{"stop"});

  // With a pos, y is a place in the content: centring 100 asks for 128 - 100 = 28, which is held
  // to 0, while 500 gives -372. Without a pos, y is the offset itself, as in the last call.
  tall.view->scrollTo({.y = 100, .time = 0, .pos = "center"});  // content y 100 to the middle: above 0
  EXPECT_EQ(tall.view->_view->y(), 0);
  tall.view->scrollTo({.y = 500, .time = 0, .pos = "center"});
  EXPECT_EQ(tall.view->_view->y(), 128 - 500);
  tall.view->scrollTo({.y = -5000, .time = 0, .keepLimit = true});
  EXPECT_EQ(tall.view->_view->y(), 256 - 1200);
}

// 200 rows scrolled from top to bottom: each row is drawn once as it comes near and freed once it is
// two content heights away; a child that is not a group is never drawn.
TEST(ScrollView, TwoHundredRowsScrolledEndToEndRenderOnceAndEraseFarAway) {
  ScrollRig r;
  r.open({}, 200);
  ScrollView& view = *r.view;
  auto plain = std::make_shared<eng::Rect>(10, 10);
  plain->setY(40);
  view.insert(plain);
  struct Seen {
    int renders = 0, erases = 0;
    double renderD = 0, eraseD = 0, delay = 0;
  };
  std::map<std::string, Seen> seen;
  int nonGroups = 0;
  // Distance from the row's centre to the content line in the middle of the window; negative means
  // the row lies above it.
  auto distance = [&](const eng::DisplayPtr& row) { return row->y() - (-view._view->y() + 128); };
  view.onRenderItem = [&](const eng::DisplayPtr& row, double delay) {
    if (!dynamic_cast<eng::Group*>(row.get())) ++nonGroups;
    Seen& s = seen[row->id()];
    ++s.renders;
    s.renderD = distance(row);
    s.delay = delay;
    // While the callback runs the row still counts as pending, 1; it becomes 2 once drawn and
    // returns to 0 when erased.
    EXPECT_EQ(morvane::findRowRecord(*row)->renderStatus, 1);
  };
  view.onEraseItem = [&](const eng::DisplayPtr& row) {
    Seen& s = seen[row->id()];
    ++s.erases;
    s.eraseD = distance(row);
  };
  view.init();
  // The centre line is at 128. Row 5 at 330 is 202 away and drawn; row 6 at 390 is 262 away and
  // has to wait.
  EXPECT_EQ(seen.size(), 6u) << "the init pass draws the rows within 240 of the centre line";
  for (auto& [id, s] : seen) EXPECT_EQ(s.delay, 0) << id;
  r.frame(8);
  // Row 9 at 570 is 442 from the line; row 10 at 630 is 502 away and stays undrawn.
  EXPECT_EQ(seen.size(), 10u) << "the rows up to 480 away follow, staggered";
  EXPECT_GT(seen["row9"].delay, seen["row7"].delay);

  bool done = false;
  view.scrollTo({.time = 20000, .pos = "bottom", .onComplete = [&] { done = true; }});
  ASSERT_TRUE(r.s.stepUntil([&] { return done; }, 1300));
  r.frame(10);
  EXPECT_EQ(nonGroups, 0);
  ASSERT_EQ(seen.size(), 200u);
  int erased = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string id = "row" + std::to_string(i);
    const Seen& s = seen[id];
    EXPECT_EQ(s.renders, 1) << id;
    // The slack of 40 allows for content that moves between two passes or while a delayed render
    // waits.
    EXPECT_LE(std::abs(s.renderD), 480 + 40) << id;
    erased += s.erases;
    if (s.erases) {
      EXPECT_EQ(s.erases, 1) << id;
      EXPECT_LE(s.eraseD, -960) << id;
      // A lower bound as well, so that a row is erased soon after it crosses 960 and not at some
      // much later pass.
      EXPECT_GT(s.eraseD, -960 - 25) << id;
      EXPECT_EQ(morvane::findRowRecord(*morvane::field(view, id))->renderStatus, 0) << id;
    }
  }
  // The final offset is 256 - 12000 = -11744, putting the centre line at 11872. Row 181 at 10890
  // is 982 above it, row 182 at 10950 only 922.
  EXPECT_EQ(erased, 182) << "rows 0..181 lie 960 or more above the final centre line";
}

// Cancelled delayed renders leave their rows undrawn, so a later pass draws them.
TEST(ScrollView, CancelledDelayedRendersAreDrawnByALaterPass) {
  ScrollRig r;
  r.open({}, 20);
  ScrollView& view = *r.view;
  std::vector<std::string> drawn;
  view.onRenderItem = [&](const eng::DisplayPtr& row, double) { drawn.push_back(row->id()); };
  view.delayedRender();
  EXPECT_EQ(drawn.size(), 6u);
  // Rows 6 to 9 lie between 240 and 480 from the centre line, so they wait. Child 8, checked next,
  // is row 7.
  EXPECT_EQ(view.counterDelayedRender, 4);
  EXPECT_EQ(morvane::findRowRecord(*view.groupItem->child(8))->renderStatus, 1);
  view.clearLazyDrawHandler();
  EXPECT_EQ(view.counterDelayedRender, 0);
  // Cancelling has to reset the status as well as the counter: a row left at 1 would look pending
  // with no timer to draw it.
  EXPECT_EQ(morvane::findRowRecord(*view.groupItem->child(8))->renderStatus, 0);
  r.frame(8);
  EXPECT_EQ(drawn.size(), 10u);
  EXPECT_EQ(morvane::findRowRecord(*view.groupItem->child(8))->renderStatus, 2);

  // A pending row is never erased, however far it is when the pass runs.
  view.scrollTo({.y = -200, .time = 0});
  view.delayedRender();
  // Child 13 is row 12 at 750. At offset -200 the centre line is 328, so it is 422 away, in the
  // delayed band.
  auto pending = view.groupItem->child(13);
  ASSERT_EQ(morvane::findRowRecord(*pending)->renderStatus, 1);
  view.onEraseItem = [&](const eng::DisplayPtr& row) { drawn.push_back("erase:" + row->id()); };
  view.marginRender = view.marginDelayedRender = 0;
  view.marginErase = 10;
  // Back at offset 0 the pending row is 622 from the line, far past the margin of 10, yet it
  // stays. Row 0, drawn and 98 away, is erased, which proves the pass did erase.
  view._view->setY(0);
  view.delayedRender();
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "erase:" + pending->id()), 0);
  EXPECT_GT(std::count(drawn.begin(), drawn.end(), "erase:row0"), 0);
}

TEST(ScrollView, LazyDrawDefersByDistanceOnAScaledTimer) {
  ScrollRig r;
  r.open({}, 0);
  ScrollView& view = *r.view;
  morvane::findApp()->speed = 2;
  std::vector<std::pair<std::string, double>> drawn;
  auto draw = [&](const eng::DisplayPtr& row, const morvane::Json&, bool deferred) {
    drawn.push_back({row->id() + (deferred ? ":later" : ":now"), r.now()});
  };
  auto cellRow = [&](const std::string& id, double y) {
    auto row = std::make_shared<eng::Group>();
    morvane::set(row, {.y = y, .id = id, .parent = &view});
    return row;
  };
  const double start = r.now();
  // base 256 / 2.5 = 102.4; drawn at once up to 204.8 from it
  view.lazyDraw(draw, cellRow("near", 300), {{"y", 300}});
  view.lazyDraw(draw, cellRow("far", 400), {{"y", 400}});       // 300 + 297.6 × 1.8 ms
  view.lazyDraw(draw, cellRow("beside", 400), {{"y", 400}});    // the same grid line: × 1.1
  // Its timer would fire after (300 + 897.6 × 1.8) / 2, about 958 ms, well inside the 1500
  // advanced below, so only its removal keeps it from being drawn.
  auto gone = cellRow("gone", 1000);
  view.lazyDraw(draw, gone, {{"y", 1000}});
  gone->removeSelf();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first, "near:now");
  r.s.driver.advance(1500);
  ASSERT_EQ(drawn.size(), 3u) << "the removed row is skipped";
  EXPECT_EQ(drawn[1].first, "far:later");
  // The speed of 2 halves the delays: about 418 ms for the first cell at 400 and 445 ms for its
  // neighbour, whose distance is stretched by 1.1 so that cells of one line do not all draw
  // together.
  EXPECT_NEAR(drawn[1].second - start, (300 + 297.6 * 1.8) / 2, eng::kFrameMs);
  EXPECT_EQ(drawn[2].first, "beside:later");
  EXPECT_NEAR(drawn[2].second - start, (300 + 297.6 * 1.1 * 1.8) / 2, eng::kFrameMs);

  // Pending lazy draws die with clearLazyDrawHandler.
  view.lazyDraw(draw, cellRow("late", 2000), {{"y", 2000}});
  view.clearLazyDrawHandler();
  // The cancelled draw was due after about 1858 ms, so 3000 is long enough to show that it never
  // comes.
  r.s.driver.advance(3000);
  EXPECT_EQ(drawn.size(), 3u);
}

TEST(ScrollView, ScrollNotificationsFollowTheContentThrottledByDistance) {
  ScrollRig r;
  std::vector<double> scrolls;
  r.open({.align = "bottom", .isScrollEventEnabled = true, .scrollEventThrottle = 3}, 20);
  EXPECT_EQ(r.view->y(), (480 - 256) / 2.0) << "against the bottom edge";
  r.view->onScroll = [&](const morvane::ScrollEvent& e) { scrolls.push_back(e.y); };
  // Ten points must be covered before the content follows; steps five to ten then move it 6 × 2 =
  // 12.
  const double y = r.drag(r.rowY(2), -2, 10);  // the content follows from the fifth step on
  r.frame();
  EXPECT_EQ(r.view->_view->y(), -12);
  // The content has moved 12 in all, four times the throttle, so the comparison is with the
  // movement of a single frame and small steps do not add up.
  EXPECT_TRUE(scrolls.empty()) << "2 a frame stays under the throttle";
  r.touch(TouchPhase::Moved, 0, y - 8);
  r.frame();
  EXPECT_EQ(scrolls, std::vector<double>{-20});
  r.frame(3);
  EXPECT_EQ(scrolls.size(), 1u) << "the finger rests";
  r.touch(TouchPhase::Ended, 0, y - 8);
}

TEST(ScrollView, FindLooksAtTheRowsData) {
  ScrollRig r;
  r.open({}, 4);
  morvane::rowRecord(*r.view->groupItem->child(2)).data = {{"id", "gem_1"}, {"n", 2}};
  morvane::rowRecord(*r.view->groupItem->child(4)).data = {{"id", "gem_2"}, {"n", 2}};
  // Rows 2 and 4 both match; the first in child order wins. The other two were given no data here
  // and must simply be passed over.
  EXPECT_EQ(r.view->find("n", 2), r.view->groupItem->child(2));
  EXPECT_EQ(r.view->find("id", "gem_2"), r.view->groupItem->child(4));
  EXPECT_EQ(r.view->find("id", "gem_3"), nullptr);
}

TEST(ScrollView, WithoutASceneItFailsWithTheSceneManagersErrorAndLeavesNothing) {
  ScrollRig r;
  auto holder = std::make_shared<eng::Group>();
  // Counted after the holder is made, so any object of the half-built view that outlives the
  // exception shows up as a difference.
  const auto before = eng::liveDisplayObjectCount();
  try {
    morvane::SCROLLVIEW({.parent = holder.get(), .width = 100, .height = 100});
    FAIL() << "made a view without a scene";
  } catch (const morvane::ProgrammingError& e) {
    EXPECT_STREQ(e.what(), "registerAutoTrigger failed");
  }
  EXPECT_EQ(holder->childCount(), 0);
  EXPECT_EQ(eng::liveDisplayObjectCount(), before);
}

TEST(ScrollView, SleepsAndWakesWithItsScene) {
  ScrollRig r;
  r.open({}, 10);
  // An awake view holds one frame listener; taking it off gives the count expected while it
  // sleeps.
  const auto frames = r.s.rt.engine.frameListenerCount() - 1;
  r.s.board.triggerScene("t.list", "onSleep");
  EXPECT_TRUE(r.view->isSleeping);
  EXPECT_EQ(r.s.rt.engine.frameListenerCount(), frames);
  r.touch(TouchPhase::Began, 0, r.rowY(2));
  r.touch(TouchPhase::Moved, 0, r.rowY(2) - 30);
  EXPECT_EQ(r.view->_view->y(), 0) << "asleep, it hears no touches";
  r.touch(TouchPhase::Ended, 0, r.rowY(2) - 30);
  r.s.board.triggerScene("t.list", "onWakeup");
  EXPECT_FALSE(r.view->isSleeping);
  EXPECT_EQ(r.s.rt.engine.frameListenerCount(), frames + 1);
}

// A scene full of scroll views, with pending renders, lazy draws and a tap in its release delay,
// leaves nothing behind once it is destroyed.
TEST(ScrollView, RemovingASceneOfViewsLeavesNoListenersOrObjects) {
  ScrollRig r;
  r.s.scene("main");
  r.s.board.gotoScene("t.main");
  r.s.settle();
  // The baselines are taken with only the plain scene showing, so every round of the overlay has
  // to return to them exactly.
  const auto frames = r.s.rt.engine.frameListenerCount();
  const auto objects = eng::liveDisplayObjectCount();
  const auto timers = eng::timers().activeCount();
  // Weak pointers, so that the test's own list cannot keep a view alive.
  std::vector<std::weak_ptr<ScrollView>> views;
  r.s.scene("dlg", [&](morvane::Scene& sc) {
    sc.on("onCreate", [&](morvane::Scene&) {
      for (int k = 0; k < 3; ++k) {
        // Each pass replaces the rig's view, so the later touches at x 100 and rowY() refer to the
        // last of the three.
        r.view = morvane::SCROLLVIEW({.x = -100.0 + 100 * k, .width = 90, .height = 256, .showScrollbar = true});
        r.rows(30);
        r.view->onRenderItem = [](const eng::DisplayPtr& row, double) {
          std::static_pointer_cast<eng::Group>(row)->insert(std::make_shared<eng::Rect>(10, 10));
        };
        // A y of 1790 is far beyond the distance drawn at once, so this leaves a timer waiting
        // when the scene goes.
        r.view->lazyDraw([](const eng::DisplayPtr&, const morvane::Json&, bool) {}, r.view->groupItem->child(30),
                         {{"y", 1790}});
        views.push_back(r.view);
      }
    });
  }, true);
  // The second round builds the scene anew, which would reveal anything the first had left
  // registered.
  for (int round = 0; round < 2; ++round) {
    r.s.board.showOverlay("t.dlg");
    r.s.settle();
    views.back().lock()->init();
    r.frame();
    r.touch(TouchPhase::Began, 100, r.rowY(2));
    r.touch(TouchPhase::Ended, 100, r.rowY(2));
    // The lock shows that the tap is still in its release delay, so the scene is hidden at the
    // most awkward moment.
    ASSERT_TRUE(morvane::isScreenLocked());
    r.s.board.getScene("t.dlg")->hide();
    // The rig holds a strong pointer to the last view; without letting go of it here, that view
    // could not expire.
    r.view.reset();
    r.s.settle();
    EXPECT_FALSE(morvane::isScreenLocked());
    EXPECT_EQ(r.s.board.getScene("t.dlg"), nullptr);
    EXPECT_EQ(r.s.rt.engine.frameListenerCount(), frames);
    EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
    EXPECT_EQ(eng::timers().activeCount(), timers);
    for (auto& w : views) EXPECT_TRUE(w.expired());
    views.clear();
  }
}

}  // namespace
