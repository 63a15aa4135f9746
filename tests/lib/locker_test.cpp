#include <gtest/gtest.h>

#include "engine/driver/driver.hpp"
#include "lib/display.hpp"
#include "lib/locker.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::ScreenLocker;

struct LockerTest : ::testing::Test {
  std::vector<bool> shown;  // every blocker change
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

TEST_F(LockerTest, UnlockBelowZeroIsNotClamped) {
  locker.unlockScreen();
  EXPECT_EQ(locker.count(), -1);
  EXPECT_TRUE(shown.empty());
  locker.lockScreen();
  EXPECT_FALSE(locker.isScreenLocked());
  EXPECT_TRUE(shown.empty());
  locker.lockScreen();
  EXPECT_TRUE(locker.isScreenLocked());
  EXPECT_EQ(shown, (std::vector<bool>{true}));
  locker.unlockScreen();
  locker.unlockScreen();
  locker.unlockScreen(true);
  EXPECT_EQ(locker.count(), 0);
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
  EXPECT_EQ(blocker->y(), 3 * morvane::H());
  EXPECT_FALSE(blocker->isVisible());

  morvane::lockScreen();
  morvane::lockScreen();
  EXPECT_EQ(blocker->y(), 0);
  EXPECT_TRUE(blocker->isVisible() && blocker->isHitTestable());
  EXPECT_EQ(blocker->alpha(), 0);
  driver.tap(0, 0);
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
