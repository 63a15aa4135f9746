/*
 * Checks a counted screen lock: nested and forced calls, scope-bound lock objects, a scene change
 * that locks by itself, and the rectangle that swallows touches. The fixture gives its locker a
 * callback that appends to a list, so tests compare the count, the locked state and the order of
 * callback calls. The scene and blocker tests use the free functions instead, after building a
 * runtime or storyboard.
 */
#include <gtest/gtest.h>

#include "engine/driver/driver.hpp"
#include "lib/display.hpp"
#include "lib/locker.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace {

using morvane::ScreenLocker;

struct LockerTest : ::testing::Test {
  std::vector<bool> shown;  // every blocker change
  // Declared after `shown`, so the list exists before the locker can call back and outlives it at
  // teardown.
  ScreenLocker locker{[this](bool on) { shown.push_back(on); }};
};

TEST_F(LockerTest, NestedLocksHoldUntilTheLastUnlock) {
  locker.lockScreen();
  locker.lockScreen();
  locker.unlockScreen();
  EXPECT_TRUE(locker.isScreenLocked());
  locker.unlockScreen();
  EXPECT_FALSE(locker.isScreenLocked());
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(LockerTest, ForceSetsTheCount) {
  for (int i = 0; i < 3; ++i) locker.lockScreen();
  // Force replaces the count instead of adding to it: 3 becomes 1, so one unlock is enough. It
  // also calls the callback again although the screen is locked already, hence two `true` entries
  // in a row.
  locker.lockScreen(true);
  EXPECT_EQ(locker.count(), 1);
  locker.unlockScreen();
  EXPECT_FALSE(locker.isScreenLocked());
  EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));

  for (int i = 0; i < 4; ++i) locker.lockScreen();
  locker.unlockScreen(true);
  EXPECT_EQ(locker.count(), 0);
  EXPECT_FALSE(locker.isScreenLocked());
}

using LockerGeneration = LockerTest;

TEST_F(LockerGeneration, CountNeverGoesBelowZero) {
  locker.unlockScreen();
  EXPECT_EQ(locker.count(), 0);
  locker.lockScreen();
  EXPECT_TRUE(locker.isScreenLocked()) << "an unlock too many is not kept for later";
  locker.unlockScreen();
  locker.unlockScreen();
  EXPECT_EQ(locker.count(), 0);
  EXPECT_EQ(shown, (std::vector<bool>{true, false}));
}

TEST_F(LockerGeneration, ForcedUnlockVoidsTheLocksHeldBeforeIt) {
  morvane::ScreenLock holder = locker.hold();
  morvane::ScreenLock other = locker.hold();
  EXPECT_EQ(locker.count(), 2);
  // Two holds are outstanding here. The forced unlock drops the count from 2 to 0 and voids both,
  // so neither `release` nor a destructor may lower a count built up afterwards.
  locker.unlockScreen(true);
  EXPECT_FALSE(holder.held());
  holder.release();  // the holder's late release gives nothing back
  locker.lockScreen();
  EXPECT_EQ(locker.count(), 1);
  EXPECT_TRUE(locker.isScreenLocked()) << "the new lock blocks";
  { morvane::ScreenLock gone = std::move(other); }  // nor does an unwind from before
  EXPECT_TRUE(locker.isScreenLocked());
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true}));

  // A lock taken after the forced unlock is given back exactly once, by release or by unwind.
  morvane::ScreenLock fresh = locker.hold();
  fresh.release();
  fresh.release();
  EXPECT_EQ(locker.count(), 1);
  {
    morvane::ScreenLock scoped = locker.hold();
    // A move hands the lock over without taking another: the count stays 2, and the end of the
    // block gives back one, not two.
    morvane::ScreenLock moved = std::move(scoped);
    EXPECT_EQ(locker.count(), 2);
  }
  EXPECT_EQ(locker.count(), 1);
}

TEST(LockerGenerationGuard, OutlivingItsLockerDoesNothing) {
  morvane::ScreenLock orphan;
  {
    ScreenLocker gone;
    // `orphan` outlives its locker, so both `held` and `release` must cope with a locker that is
    // already destroyed.
    orphan = gone.hold();
    EXPECT_TRUE(orphan.held());
  }
  EXPECT_FALSE(orphan.held());
  orphan.release();
}

TEST(LockerGenerationScenes, ASceneChangeCutShortByAForcedUnlockLeavesALaterLockInForce) {
  morvane::testing::StoryboardRuntime s;
  s.scene("a");
  s.board.gotoScene("t.a");
  EXPECT_TRUE(morvane::isScreenLocked());
  morvane::unlockScreen(true);  // a re-login or reload while the change runs
  morvane::lockScreen();
  ASSERT_TRUE(s.stepUntil([&] { return s.board.getScene("t.a")->lifecycle == morvane::SceneDef::shown; }));
  s.settle();
  EXPECT_TRUE(morvane::isScreenLocked()) << "the change gives back only its own lock";
  EXPECT_EQ(morvane::uiCore().locker.count(), 1);
  morvane::unlockScreen();
  EXPECT_FALSE(morvane::isScreenLocked());
}

TEST(ScreenBlocker, SwallowsTouchesOnlyWhileLocked) {
  morvane::testing::Runtime rt;
  eng::Driver driver(rt.engine);
  int presses = 0;
  morvane::set(std::make_shared<eng::Rect>(100, 100),
               {.onPress = [&](eng::TouchEvent&) { ++presses; }, .parent = &eng::stage()});
  morvane::createScreenBlocker();
  auto blocker = std::dynamic_pointer_cast<eng::Rect>(driver.get("screenLocker"));
  ASSERT_TRUE(blocker);
  EXPECT_EQ(blocker->width(), morvane::W());
  // Unlocked, the blocker is parked three screen heights down; locking moves it to 0.
  EXPECT_EQ(blocker->y(), 3 * morvane::H());
  EXPECT_FALSE(blocker->isVisible());

  morvane::lockScreen();
  morvane::lockScreen();
  EXPECT_EQ(blocker->y(), 0);
  EXPECT_TRUE(blocker->isVisible() && blocker->isHitTestable());
  EXPECT_EQ(blocker->alpha(), 0);
  driver.tap(0, 0);
  // The count goes from 2 to 1, so the second tap is still swallowed.
  morvane::unlockScreen();
  driver.tap(0, 0);
  EXPECT_EQ(presses, 0);

  morvane::unlockScreen(true);
  EXPECT_EQ(rt.log.back(), "force");
  EXPECT_FALSE(blocker->isHitTestable());
  EXPECT_EQ(blocker->y(), 3 * morvane::H());
  driver.tap(0, 0);
  EXPECT_EQ(presses, 1);
}

}  // namespace
