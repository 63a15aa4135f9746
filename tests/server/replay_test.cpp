// The rule table as the server reads it, and the opponent's answers built from one row.
#include "server/options.hpp"
#include "server/replay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace morvane::server {
namespace {

const std::string kBuiltIn = defaultContentDir() + "/rules.json";

TEST(RuleTable, TheBuiltInRowsMatchTheTableAndFarLevelsTakeTheNearestRow) {
  // With an empty path for the client's file, the table comes from the built-in one.
  const RuleTable rules("", kBuiltIn);
  ASSERT_EQ(rules.size(), 16u);
  EXPECT_EQ(rules.row(13).time, 8);
  EXPECT_EQ(rules.row(13).ai, (std::vector<int>{45, 75, 1, 5}));
  EXPECT_TRUE(rules.row(14).player);
  EXPECT_FALSE(rules.row(15).player);
  EXPECT_EQ(rules.row(8).ai2.size(), 5u);
  // Rows count from 1 to 16: level 97 takes row 16 and level -3 takes row 1.
  EXPECT_EQ(rules.row(97).bet, rules.row(16).bet);
  EXPECT_EQ(rules.row(-3).qlv, "1");
}

TEST(RuleTable, TheClientsFileIsReadInAnyOfItsFormsAndADamagedOneIsIgnored) {
  const auto path = std::filesystem::temp_directory_path() / "morvane-rule-test.json";
  // Leaves out ai2's usual length and sets 7 rounds, which the check on row 1 below looks for.
  const std::string row = R"({"qlv": "3", "round": 7, "time": 12, "ai": [10, 20, 3, 4], "ai2": [1, 2, 3]})";
  const struct {
    std::string text;
    std::size_t rows;
  } cases[] = {
      {"[" + row + "," + row + "]", 2},
      {R"({"1": )" + row + R"(, "2": )" + row + R"(, "3": )" + row + "}", 3},
      {R"({"init": [)" + row + "]}", 1},
      {"[" + row + R"(, {"qlv": "1", "ai": [1]}])", 16},  // a bad row: the built-in table
      {"not json", 16},
  };
  for (const auto& c : cases) {
    // The temporary stream replaces the previous case's text and closes here, before the table
    // reads the file.
    std::ofstream(path) << c.text;
    const RuleTable rules(path.string(), kBuiltIn);
    EXPECT_EQ(rules.size(), c.rows) << c.text;
    // Sixteen rows mean the built-in table was used, so only smaller tables must show the file's
    // own row.
    if (c.rows < 16) {
      EXPECT_EQ(rules.row(1).round, 7);
    }
  }
  std::filesystem::remove(path);
}

TEST(Replay, AnswersStayWithinTheClockAndFollowTheKnowingChance) {
  RuleRow sure;
  // The first two numbers bound the knowing chance in percent, the last two the ticks of a known
  // answer.
  sure.ai = {100, 100, 3, 4};
  RuleRow lost;
  lost.ai = {0, 0, 3, 4};
  lost.ai2 = {2, 6, 0};  // never guesses: every round runs out
  Rng rng(7);
  ReplayInput in{.rounds = 200, .time = 10, .minTick = 2};
  int correct = 0;
  for (const Json& e : ruleRoom(sure, in, rng)) {
    if (e[0] != 1) continue;
    ++correct;
    EXPECT_GE(e[1].get<int>(), 3);
    EXPECT_LE(e[1].get<int>(), 4);
  }
  // At 95 % about 190 of the 200 rounds are correct, and at 5 % about 10; the limits of 170 and 25
  // leave room for chance.
  EXPECT_GE(correct, 170);  // the knowing chance is capped at 95 %
  correct = 0;
  for (const Json& e : ruleRoom(lost, in, rng)) {
    if (e[0] == 1) {
      ++correct;
    } else {
      EXPECT_EQ(e, Json::array({0, 11}));
    }
  }
  EXPECT_LE(correct, 25);  // and never below 5 %
  // Two new generators are needed, as rng has already moved on from its seed.
  Rng a(42), b(42);
  EXPECT_EQ(ruleRoom(RuleRow{}, in, a), ruleRoom(RuleRow{}, in, b));  // one seed, one replay
}

}  // namespace
}  // namespace morvane::server
