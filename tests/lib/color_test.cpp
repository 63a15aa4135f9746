#include <gtest/gtest.h>

#include "lib/color.hpp"

namespace {

using morvane::Color;
using morvane::COLOR;
using morvane::COLOR_T;
using morvane::Json;

void expectColor(const std::optional<Color>& got, Color want, const std::string& what) {
  ASSERT_TRUE(got.has_value()) << what;
  EXPECT_NEAR(got->r, want.r, 1e-9) << what;
  EXPECT_NEAR(got->g, want.g, 1e-9) << what;
  EXPECT_NEAR(got->b, want.b, 1e-9) << what;
  EXPECT_NEAR(got->a, want.a, 1e-9) << what;
}

TEST(Color, NumbersAreGreyOrComponentsAndAbove1MeansThe255Scale) {
  expectColor(COLOR(0), {0, 0, 0, 1}, "0");
  expectColor(COLOR(1), {1, 1, 1, 1}, "1");
  expectColor(COLOR(255), {1, 1, 1, 1}, "255");
  expectColor(COLOR(0.5), {0.5, 0.5, 0.5, 1}, "0.5");
  expectColor(COLOR(255, 255, 255, 255), {1, 1, 1, 1}, "255 x4");
  expectColor(COLOR(51, 0, 0.5), {0.2, 0, 0.5, 1}, "mixed scales per component");
  expectColor(COLOR(2), {2 / 255.0, 2 / 255.0, 2 / 255.0, 1}, "2 is on the 255 scale");
}

TEST(Color, HexTexts) {
  expectColor(COLOR("#000"), {0, 0, 0, 1}, "#000");
  expectColor(COLOR("#1af"), {17 / 255.0, 170 / 255.0, 1, 1}, "#1af doubles each digit");
  expectColor(COLOR("#111111"), {17 / 255.0, 17 / 255.0, 17 / 255.0, 1}, "#111111");
  expectColor(COLOR("#FF0B60zz"), {1, 11 / 255.0, 96 / 255.0, 1}, "characters after the 7th ignored");
  EXPECT_FALSE(COLOR("#12"));
  EXPECT_FALSE(COLOR("#12345g"));
  EXPECT_FALSE(COLOR(""));
}

TEST(Color, ListsFillMissingElementsFromRed) {
  expectColor(COLOR({0}), {0, 0, 0, 1}, "{0}");
  expectColor(COLOR({0.5, 0.5, 0.5, 0.5}), {0.5, 0.5, 0.5, 0.5}, "{.5 x4}");
  expectColor(COLOR({}), {1, 1, 1, 1}, "{}: red 255");
  expectColor(COLOR({255, 0}), {1, 0, 1, 1}, "blue takes the raw red");
}

TEST(Color, DataFormAndUnknownNotations) {
  expectColor(COLOR(Json(128)), {128 / 255.0, 128 / 255.0, 128 / 255.0, 1}, "number");
  expectColor(COLOR(Json("#fff")), {1, 1, 1, 1}, "text");
  expectColor(COLOR(Json::parse("[null, 0.25]")), {1, 0.25, 1, 1}, "null element is missing");
  EXPECT_FALSE(COLOR(Json()));
  EXPECT_FALSE(COLOR(Json::object()));
  EXPECT_FALSE(COLOR(Json::parse("[\"x\"]")));
  EXPECT_FALSE(COLOR_T());
  EXPECT_FALSE(COLOR_T(Json(true)));
  EXPECT_EQ(COLOR_T("#ff0000"), (morvane::ColorList{1, 0, 0, 1}));
  EXPECT_EQ(COLOR_T({0, 1}), (morvane::ColorList{0, 1, 0, 1}));
}

TEST(Gradients, TableAsWrittenAndDirections) {
  morvane::GradientTable table;
  EXPECT_EQ(table.size(), 39u);
  auto red1 = table.get("red_1");
  ASSERT_TRUE(red1);
  expectColor(red1->start, {0.8, 0, 0.2, 1}, "red_1 start");
  expectColor(red1->end, {0.2, 0.2, 0.2, 1}, "red_1 end");
  auto br2 = table.get("blue_red_2");
  ASSERT_TRUE(br2);
  expectColor(br2->start, *COLOR("#acb6e5"), "blue_red_2 start");
  expectColor(br2->end, *COLOR("#86fde8"), "blue_red_2 end");
  expectColor(table.get("green_1")->start, {0.25, 0.776, 0.62, 1}, "green_1 start");
  EXPECT_FALSE(table.get("blue_9"));

  table.add("mine", Json("#000"), Json(255));
  expectColor(table.get("mine")->end, {1, 1, 1, 1}, "added pair");
  table.add("red_1", Json("#fff"), Json("#fff"));
  expectColor(table.get("red_1")->start, {1, 1, 1, 1}, "replaced pair");
  EXPECT_THROW(table.add("bad", Json("#12"), Json(0)), morvane::ProgrammingError);

  using morvane::getGradientColorDir;
  const std::pair<const char*, morvane::GradientDir> dirs[] = {
      {"tb", {{0, 0}, {0, 1}}},    {"bt", {{0, 1}, {0, 0}}},    {"lr", {{0, 0}, {1, 0}}},
      {"rl", {{1, 0}, {0, 0}}},    {"tb_rl", {{1, 0}, {0, 1}}}, {"tb_lr", {{0, 0}, {1, 1}}},
      {"bt_rl", {{0, 1}, {1, 0}}}, {"bt_lr", {{1, 1}, {0, 0}}}, {"diagonal", {{0, 0}, {0, 1}}},
  };
  for (const auto& [code, dir] : dirs) EXPECT_EQ(getGradientColorDir(code), dir) << code;
  EXPECT_EQ(getGradientColorDir(), getGradientColorDir("tb"));
}

}  // namespace
