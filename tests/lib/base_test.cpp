#include <gtest/gtest.h>

#include "lib/base.hpp"

namespace {

TEST(NumberToText, FourteenSignificantDigitsWithoutTrailingZero) {
  const std::pair<double, const char*> cases[] = {
      {3.0, "3"},         {-2.5, "-2.5"},         {0.1, "0.1"},
      {1e19, "1e+19"},    {12345678901234.0, "12345678901234"},
      {1.0 / 3, "0.33333333333333"}, {0.0, "0"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(morvane::numberToText(v), text) << v;
}

TEST(TaskUnwind, CatchAllHelperLetsTheUnwindThrough) {
  auto swallow = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      morvane::rethrowIfUnwind();
      return true;
    }
    return false;
  };
  EXPECT_TRUE(swallow([] { throw std::runtime_error("x"); }));
  EXPECT_THROW(swallow([] { throw morvane::TaskUnwind{}; }), morvane::TaskUnwind);
}

}  // namespace
