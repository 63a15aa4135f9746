/*
 * Loads the push service while globals are strict, then checks that looking up its name gives the
 * very object returned.
 */
#include <gtest/gtest.h>

#include "lib/vantleEx.hpp"
#include "src/ext/_PUSH.hpp"
#include "tests/harness/runtime.hpp"

namespace {

TEST(Push, LoadingDeclaresTheGlobalUnderStrictGlobals) {
  morvane::testing::Runtime rt;
  ASSERT_TRUE(morvane::globals().strict());
  morvane::PushService& push = morvane::loadPush();
  EXPECT_EQ(morvane::findGlobal<morvane::PushService>("_PUSH").get(), &push);
}

}  // namespace
