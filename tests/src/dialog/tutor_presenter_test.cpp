// The tutorial presenter: how a step ends (touch forwarding to the spotlighted control), the pause
// before waitInput, the zoom rule, reset's timing, the screen lock around waitInput and a target
// removed during its step.
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/primitives.hpp"
#include "src/dialog/tutor.hpp"
#include "tests/src/dialog/dialog_fixture.hpp"

namespace morvane::testing {
namespace {

// Runs the tutorial presenter over a scene with one real button and checks how steps begin, wait
// and end. A test arms a step with setTouchArea, may add a mask, an arrow or a zoom, and then
// either taps directly or starts a SYNC task that blocks in waitInput while the test moves time
// on. Two flags tell the step's state: isRunning while it waits for its touch, isLocking once it
// has ended. The zoom works on the storyboard's root, which outlives the presenter, so the tests
// also check that it is put back.
struct TutorPresenter : DialogWorld {
  // Qualified because inside the fixture the plain name means the fixture itself.
  std::shared_ptr<dialog::TutorPresenter> tutor;
  eng::DisplayPtr button;
  int releases = 0;
  // The value of isRunning at the moment the button's release handler ran; it shows whether the
  // control or the end of the step came first.
  bool runningAtRelease = false;

  TutorPresenter() {
    eng::device().setPixelSize(640, 1136);
    dialog::registerTutorPresenter();
    createScreenBlocker();
    // The handler can refer to the presenter before it exists, as it captures the fixture; the
    // null test covers a release before the presenter is shown.
    button = RECT({.set = {.w = 60, .h = 40, .x = 80, .y = 120, .fillColor = ColorValue{0.9, 0.5, 0.2}, .onRelease = [this](eng::TouchEvent&) {
                             ++releases;
                             runningAtRelease = tutor && tutor->isRunning;
                           },
                           .id = "button", .parent = ui.scene.get()}});
    // The cast gives null if the scene is of another type, which the first test asserts against.
    tutor = std::dynamic_pointer_cast<dialog::TutorPresenter>(show("dialog.tutor"));
  }

  eng::Point centre(const eng::DisplayObject& o) const {
    const eng::Bounds b = o.contentBounds();
    return b.centre();
  }
  void tapAt(eng::Point p) { driver.tap(p.x, p.y); }
  // The root after its transitions have run.
  eng::Group& root() const { return *board.root; }
};

TEST_F(TutorPresenter, HowAStepEnds) {
  ASSERT_TRUE(tutor);
  ASSERT_DOUBLE_EQ(W(), 320);
  // Five units inside the screen edge, at (-155, 279). The button spans x 50 to 110 and y 100 to
  // 140, so this point is well clear of it.
  const eng::Point corner{-W() / 2 + 5, H() / 2 - 5};
  const struct Case {
    const char* name;
    bool withTarget;
    std::function<void(TutorPresenter&)> touches;
    bool ends;
    int releases;
  } cases[] = {
      {"no target: a tap anywhere", false, [corner](TutorPresenter& w) { w.tapAt(corner); }, true, 0},
      {"no target: a tap on the spotlight", false, [](TutorPresenter& w) { w.tapAt({0, 0}); }, true, 0},
      {"target: a tap outside it", true, [corner](TutorPresenter& w) { w.tapAt(corner); }, false, 0},
      {"target: pressed, dragged off and released", true,
       [corner](TutorPresenter& w) {
         // A press that leaves the control counts as no release: the handler does not run and the
         // step goes on.
         const eng::Point c = w.centre(*w.button);
         w.driver.touch(eng::TouchPhase::Began, c.x, c.y);
         w.driver.touch(eng::TouchPhase::Moved, corner.x, corner.y);
         w.driver.touch(eng::TouchPhase::Ended, corner.x, corner.y);
       },
       false, 0},
      {"target: a tap on it", true, [](TutorPresenter& w) { w.tapAt(w.centre(*w.button)); }, true, 1},
      {"target: a second tap", true,
       [](TutorPresenter& w) {
         // The first tap ends the step and the presenter locks, so the second must not reach the
         // button; releases stays at 1.
         w.tapAt(w.centre(*w.button));
         w.tapAt(w.centre(*w.button));
       },
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The presenter and the button are shared by the rows, so the counts start again for each one.
    releases = 0;
    runningAtRelease = false;
    tutor->setMask(dialog::TutorMask{.scale = eng::Point{1, 1}});
    if (c.withTarget) tutor->setTouchArea({.target = button});
    else tutor->setTouchArea();
    tutor->showMask();
    advance(600);
    c.touches(*this);
    advance(50);
    EXPECT_EQ(!tutor->isRunning, c.ends);
    // Ending a step turns the lock on in the same move, so the two flags are always opposite here.
    EXPECT_EQ(tutor->isLocking, c.ends);
    EXPECT_EQ(releases, c.releases);
    // The step ends only after the control's own release handler ran.
    if (c.releases) {
      EXPECT_TRUE(runningAtRelease);
    }
  }
}

TEST_F(TutorPresenter, ATapDuringThePauseMakesWaitInputReturnAtOnce) {
  double returnedAt = -1;
  const double start = now();
  // The task arms the step before its pause, so a tap at 100 ms already counts although waitInput
  // has not been called yet.
  SYNC([&] {
    tutor->setTouchArea();
    tutor->showText({.text = "這是你！"});
    WAIT(600);
    tutor->waitInput();
    returnedAt = now();
  });
  advance(100);
  tapAt({0, 0});
  EXPECT_FALSE(tutor->isRunning);
  ASSERT_TRUE(ui.sb.stepUntil([&] { return returnedAt >= 0; }, 60));
  // The pause itself is 600 ms, and 40 ms more allow for frame steps. A waitInput that asked for a
  // new tap would not return at all.
  EXPECT_LT(returnedAt - start, 600 + 40);
}

// The layer moves no further than its enlarged edges allow. At scale 1.1 the screen of 320 by 568
// has 320 * 0.1 / 2 = 16 to spare sideways and 568 * 0.1 / 2 = 28.4 up and down, so a target at
// (-100, -200) gives (16, 28.4). The offset is added after that limit: (3, -4) makes it (19,
// 24.4).
TEST_F(TutorPresenter, ZoomTowardATargetOrAPoint) {
  auto target = RECT({.set = {.w = 20, .h = 20, .x = -100, .y = -200, .parent = ui.scene.get()}});
  const struct Case {
    const char* name;
    dialog::TutorZoom zoom;
    double x, y, scale;
  } cases[] = {
      {"1.1 toward a target up left: the edges meet", {.target = target, .scale = 1.1}, 16, 28.4, 1.1},
      {"with an offset", {.target = target, .scale = 1.1, .offset = {3, -4}}, 19, 24.4, 1.1},
      {"1.1 toward a point right, below, far out", {.x = 100, .y = 200, .scale = 1.1}, -16, -28.4, 1.1},
      {"a point right of the centre within the margin moves by d", {.x = 10, .y = 0, .scale = 1.1}, 11, 0, 1.1},
      {"scale 1 without a target: back at rest", {.scale = 1}, 0, 0, 1},
  };
  // Each row starts from the zoom the one before it left, so the expected positions are absolute
  // and must not add up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tutor->zoom(c.zoom);
    advance(600);
    EXPECT_NEAR(root().x(), c.x, 1e-9);
    EXPECT_NEAR(root().y(), c.y, 1e-9);
    EXPECT_NEAR(root().xScale(), c.scale, 1e-9);
    EXPECT_NEAR(root().yScale(), c.scale, 1e-9);
  }
  // A slow zoom follows the zoom and keeps its position; nothing puts the layer back at once.
  tutor->zoom({.x = -100, .y = -200, .scale = 1.2, .time = 500, .slowZoomIn = 1000});
  advance(500 + 1000 + 50);
  // The slow part multiplies the first scale by 1.1, to 1.32, while x stays at the 32 worked out
  // for scale 1.2.
  EXPECT_NEAR(root().xScale(), 1.2 * 1.1, 1e-9);
  EXPECT_NEAR(root().x(), 320 * 0.2 / 2, 1e-9);
  // Without arguments the reset takes effect within the call; no time passes before the exact
  // checks.
  tutor->zoom();
  EXPECT_EQ(root().x(), 0);
  EXPECT_EQ(root().xScale(), 1);
}

// The tile's position is its top left corner, so its middle is (-50 + 100 / 2, -100 + 80 / 2) =
// (0, -60). The touch area is expected 6 above that, at -66, and the hole takes its own offset of
// -2 from there, to -68.
TEST_F(TutorPresenter, SpotlightAndAreaAimAtALeftAnchoredTargetsMiddle) {
  auto tile = RECT({.set = {.w = 100, .h = 80, .anchor = eng::Point{0, 0}, .x = -50, .y = -100, .parent = ui.scene.get()}});
  tutor->setTouchArea({.target = tile});
  EXPECT_DOUBLE_EQ(tutor->touchArea->x(), 0);
  EXPECT_DOUBLE_EQ(tutor->touchArea->y(), -66);
  EXPECT_DOUBLE_EQ(tutor->touchArea->width(), 100);
  tutor->setMask({.style = "rect", .target = tile, .scale = eng::Point{1.1, 1}, .offset = {0, -2}});
  auto hole = tutor->hole();
  ASSERT_TRUE(hole);
  EXPECT_EQ(hole->style, "rect");
  EXPECT_DOUBLE_EQ(hole->x, 0);
  EXPECT_DOUBLE_EQ(hole->y, -68);
  // The hole's scale is the target's size over that of the base shape, times the asked scale: 120
  // for the rectangle, 160 for the circle used below.
  EXPECT_DOUBLE_EQ(hole->xScale, 100.0 / 120 * 1.1);
  EXPECT_DOUBLE_EQ(hole->yScale, 80.0 / 120);
  // A centred control: its size against the round base, its own origin.
  tutor->setMask({.target = button, .scale = eng::Point{0.9, 0.9}, .offset = {-10, 5}});
  hole = tutor->hole();
  EXPECT_EQ(hole->style, "circle");
  EXPECT_DOUBLE_EQ(hole->x, 70);
  EXPECT_DOUBLE_EQ(hole->y, 125);
  EXPECT_DOUBLE_EQ(hole->xScale, 60.0 / 160 * 0.9);
  // A mask without options takes the hole away.
  tutor->setMask();
  EXPECT_FALSE(tutor->hole());
}

TEST_F(TutorPresenter, ResetFadesFor490AndReturnsAfter500) {
  tutor->setMask({.scale = eng::Point{1, 1}});
  tutor->showMask();
  tutor->showArrow();
  tutor->zoom({.x = -100, .y = -100, .scale = 1.3});
  advance(600);
  ASSERT_NEAR(tutor->bg->alpha(), 0.85, 1e-9);
  const double start = now();
  double doneAt = -1, alphaAt480 = -1, alphaAt491 = -1;
  SYNC([&] { tutor->reset(500, [&] { doneAt = now(); }); });
  // Steps of 1 ms, since frame-sized steps could jump over the 10 ms between the end of the fade
  // and the return.
  ui.sb.stepUntil([&] { return now() - start >= 480; }, 1000, 1);
  alphaAt480 = tutor->bg->alpha();
  ui.sb.stepUntil([&] { return now() - start >= 491; }, 1000, 1);
  alphaAt491 = tutor->bg->alpha();
  EXPECT_GT(alphaAt480, 0);
  EXPECT_EQ(alphaAt491, 0);
  EXPECT_EQ(tutor->arrow->alpha(), 0);
  EXPECT_EQ(root().xScale(), 1);
  // At 491 ms everything is already back at rest, yet the caller has not been resumed.
  EXPECT_EQ(doneAt, -1);
  ASSERT_TRUE(ui.sb.stepUntil([&] { return doneAt >= 0; }, 100, 1));
  EXPECT_NEAR(doneAt - start, 500, 2);
}

// waitInput gives up one level of the lock while it waits, so the tap reaches the presenter, and a
// tutorial that ran unlocked (or through a forced unlock) leaves no lock behind.
TEST_F(TutorPresenter, TheScreenLockAroundWaitInput) {
  const struct Case {
    const char* name;
    int lockedBefore;
    bool forceUnlockMeanwhile;
    int after;
  } cases[] = {
      {"the caller holds the lock once", 1, false, 1},
      {"unlocked", 0, false, 0},
      {"a forced unlock while waiting", 1, true, 0},
  };
  ScreenLocker& locker = uiCore().locker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the count whatever it was, so each row starts from 0.
    locker.unlockScreen(true);
    for (int i = 0; i < c.lockedBefore; ++i) locker.lockScreen();
    bool returned = false;
    SYNC([&] {
      tutor->setTouchArea();
      tutor->waitInput();
      returned = true;
    });
    advance(50);
    // In every row the count is 0 while waiting: the caller's one level has been given up, or
    // there was none.
    EXPECT_EQ(locker.count(), 0);
    if (c.forceUnlockMeanwhile) locker.unlockScreen(true);
    tapAt({0, 0});  // not swallowed by the lock's blocker
    EXPECT_FALSE(tutor->isRunning);
    ASSERT_TRUE(ui.sb.stepUntil([&] { return returned; }, 30));
    // The level is taken back only if it was given up and nobody forced the lock open meanwhile;
    // taking it back after a forced unlock would leave the screen locked with no one to release
    // it.
    EXPECT_EQ(locker.count(), c.after);
  }
  locker.unlockScreen(true);
}

TEST_F(TutorPresenter, AStepWhoseTargetWasRemovedEndsOnTheNextTap) {
  tutor->setTouchArea({.target = button});
  tapAt({-W() / 2 + 5, H() / 2 - 5});
  EXPECT_TRUE(tutor->isRunning);
  // Both the scene's and the test's references are dropped, so the presenter is left with a target
  // that is no longer on screen. The same corner tap that was ignored a moment ago now ends the
  // step; otherwise the player would be stuck.
  ui.scene->remove(button);
  button.reset();
  tapAt({-W() / 2 + 5, H() / 2 - 5});
  EXPECT_FALSE(tutor->isRunning);
  EXPECT_TRUE(tutor->isLocking);
}

TEST_F(TutorPresenter, HiddenMidStepItLeavesNoZoomAndItsWaitEnds) {
  bool returned = false;
  SYNC([&] {
    tutor->setTouchArea();
    tutor->zoom({.x = 50, .y = 50, .scale = 1.3});
    tutor->waitInput();
    returned = true;
  });
  advance(600);
  EXPECT_NEAR(root().xScale(), 1.3, 1e-9);
  // Hiding has to end the wait as well, or the task would stay blocked in waitInput for a
  // presenter that is gone.
  board.hideOverlay("dialog.tutor");
  ASSERT_TRUE(gone(tutor));
  EXPECT_TRUE(returned);
  EXPECT_EQ(root().xScale(), 1);
  EXPECT_EQ(root().x(), 0);
}

}  // namespace
}  // namespace morvane::testing
