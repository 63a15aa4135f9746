#include <gtest/gtest.h>

#include "lib/locker.hpp"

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

}  // namespace
