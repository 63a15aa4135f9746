#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::Json;
using Pieces = std::vector<std::string>;

TEST(Records, CountExtendUnsetIndexOf) {
  EXPECT_EQ(morvane::count(Json()), 0u);
  EXPECT_EQ(morvane::count(Json(1)), 0u);
  EXPECT_EQ(morvane::count(Json("測試")), 0u);
  EXPECT_EQ(morvane::count(Json{1, 2}), 2u);
  EXPECT_EQ(morvane::count(Json{{"a", 1}, {"b", 2}}), 2u);

  for (const Json& notRecord : {Json(), Json(1), Json("a")}) {
    Json target = Json::object();
    EXPECT_EQ(morvane::extend(target, notRecord), Json::object());
  }
  Json flag = {{"a", true}};
  EXPECT_EQ(morvane::extend(flag, {{"a", false}})["a"], false);
  Json deep = {{"a", {{"a", true}, {"keep", 1}}}};
  morvane::extend(deep, {{"a", {{"a", false}}}, {"b", {{"b", 1}}}});
  EXPECT_EQ(deep, (Json{{"a", {{"a", false}, {"keep", 1}}}, {"b", {{"b", 1}}}}));

  Json r = {{"a", 1}, {"b", 2}, {"c", 3}};
  EXPECT_EQ(morvane::unset(r, {"b", "c"}), (Json{{"a", 1}}));
  Json n = 123;
  EXPECT_EQ(morvane::unset(n, {"a"}), 123);

  const Json one = {{"a", 1}};
  EXPECT_EQ(morvane::indexOf(one, 1), Json("a"));
  for (const Json& v : {Json(0), Json("1"), Json(), Json(false)}) EXPECT_FALSE(morvane::indexOf(one, v)) << v;
  const Json rows = Json::array({{{"code", "a"}}, {{"code", "b"}}, {{"code", "b"}}});
  EXPECT_EQ(morvane::indexOf(rows, "code", "b"), Json(2)) << "the first match, 1-based";
  EXPECT_FALSE(morvane::indexOf(rows, "code", "z"));
  EXPECT_EQ(morvane::unique(Json{1, 2, 1, 3, nullptr, 4}), (Json{1, 2, 3}));
}

TEST(Texts, TrimImplodeReplaceChar) {
  EXPECT_EQ(morvane::trim(" a "), "a");
  EXPECT_EQ(morvane::trim(" \t "), "");
  EXPECT_EQ(morvane::ltrim(" a "), "a ");
  EXPECT_EQ(morvane::rtrim(" a "), " a");
  EXPECT_EQ(morvane::rtrim("a--", '-'), "a");
  EXPECT_EQ(morvane::implode(',', {"1", "2", "3"}), "1,2,3");
  EXPECT_EQ(morvane::implode(',', {"a", ""}), "a");
  EXPECT_EQ(morvane::replaceChar("000", 2, "1"), "010");
  EXPECT_EQ(morvane::replaceChar("000", 2, "11"), "0110");
  for (long pos : {0L, -1L, 4L}) EXPECT_EQ(morvane::replaceChar("000", pos, "1"), "000") << pos;
  EXPECT_EQ(morvane::replaceChar("", 1, "1"), "");
}

TEST(Texts, Split) {
  struct Case {
    std::string text, sep;
    Pieces pieces;
  };
  const Case cases[] = {
      {"11-22-33", "-", {"11", "22", "33"}},
      {"1#2\\##3", "#", {"1", "2#", "3"}},
      {"1,2\\,,3", ",", {"1", "2,", "3"}},
      {"1_2\\__3", "_", {"1", "2_", "3"}},
      {"1|2\\||3", "|", {"1", "2|", "3"}},
      {"1-2\\--3", "%-", {"1", "2-", "3"}},
      {"1-2\\--3", "-", {"1", "2\\", "", "3"}},  // the bare "-" has no escape
      {"0.930.1", "%.", {"0", "930", "1"}},
      {"", ",", {""}},
      {",", ",", {"", ""}},
      {",,,", ",", {"", "", "", ""}},
      {"1,", ",", {"1", ""}},
      {" ,1,2,3", ",", {" ", "1", "2", "3"}},
      {"1,2", "", {}},
      {"1,2", ",,", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(morvane::split(c.text, c.sep), c.pieces) << c.text << " by " << c.sep;
}

TEST(Texts, Emoji) {
  EXPECT_FALSE(morvane::hasEmoji("玩家ABC"));
  EXPECT_TRUE(morvane::hasEmoji("hi\xF0\x9F\x98\x80"));  // U+1F600
  EXPECT_TRUE(morvane::hasEmoji("\xE2\x98\x80"));        // U+2600, the first dingbat
  EXPECT_FALSE(morvane::hasEmoji("\xE2\x97\xBF"));       // U+25FF, the last kept
  EXPECT_EQ(morvane::removeEmoji("a\xF0\x9F\x98\x80" "b\xE2\x9C\x88" "c"), "abc");
  EXPECT_EQ(morvane::removeEmoji("a\xFF\xC3" "b"), "ab") << "broken bytes are dropped, never kept";
}

TEST(Texts, CompareVersion) {
  struct Case {
    Json a, b;
    int result;
  };
  const Case cases[] = {
      {"1.10", "1.1", 1},   {"1.05", "1.1", 1},   {"0.930", "0.924", 1}, {"0.930.1", "0.930", 1},
      {1.1, 2, -1},         {"1.00", "1.00", 0},  {Json(), Json(), 0},   {Json(), "1", -1},
      {"1", Json(), 1},     {" 1.2 ", "1.2", 0},  {"1.2.3.9", "1.2.3", 0}, {"1.x", "1.0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(morvane::compareVersion(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(Numbers, FormatMoney) {
  const std::pair<Json, std::string> cases[] = {
      {Json(), "0"},         {"", "0"},           {"a", "0"},          {0, "0"},         {1000, "1,000"},
      {-1000, "-1,000"},     {1e21, "1,000,000,000,000,000,000,000"}, {"12345", "12,345"}, {999, "999"},
      {-100, "-100"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(morvane::formatMoney(n), text) << n;
}

TEST(Numbers, FormatMoneyExWithChineseAndOtherUnits) {
  const std::pair<double, std::string> zh[] = {
      {1000, "1,000"},        {10000, "1萬"},          {100000, "10萬"},         {1040000, "1百萬"},
      {1050000, "1.1百萬"},   {1530000, "1.5百萬"},    {1550000, "1.6百萬"},     {10400000, "1千萬"},
      {1000000000, "10億"},   {1040000000, "10.4億"},  {10050000000, "100.5億"}, {100000000000, "1000億"},
      {1e15, "1000兆"},       {1e16, "1京"},           {-10000, "-1萬"},         {1e20, "10000京"},
  };
  for (const auto& [n, text] : zh) EXPECT_EQ(morvane::formatMoneyEx(n, "zh_tw"), text) << n;
  const std::pair<double, std::string> en[] = {
      {10000, "10,000"},   {1000000, "1M"},      {1040000, "1M"}, {1050000, "1.1M"}, {104000000, "104M"},
      {1000000000, "1B"},  {10050000000, "10.1B"}, {1e12, "1T"},  {1e15, "1P"},      {1e16, "10P"},
  };
  for (const auto& [n, text] : en) EXPECT_EQ(morvane::formatMoneyEx(n, "en"), text) << n;
  EXPECT_EQ(morvane::formatMoneyEx(1e300, "en").substr(0, 4), "1000") << "huge amounts stay well defined";

  morvane::testing::Runtime rt;
  morvane::setLanguage("zh_tw", Json::object());
  EXPECT_EQ(morvane::formatMoneyEx(Json("20000")), "2萬") << "the active language by default";
}

TEST(Numbers, RoundAndDice) {
  EXPECT_EQ(morvane::round(0.5), 1);
  EXPECT_EQ(morvane::round(0.4), 0);
  EXPECT_EQ(morvane::round(0.6), 1);
  EXPECT_EQ(morvane::round(-0.5), 0);

  eng::Engine engine;
  std::set<std::int64_t> seen;
  for (int i = 0; i < 300; ++i) seen.insert(morvane::dice(1, 3, 2));
  EXPECT_EQ(seen, (std::set<std::int64_t>{1, 3}));
  EXPECT_EQ(morvane::dice(5, 5, 5), 5);
  seen.clear();
  for (int i = 0; i < 300; ++i) seen.insert(morvane::dice(3, 1));
  EXPECT_EQ(seen, (std::set<std::int64_t>{1, 2, 3}));
}

TEST(Numbers, HelperSeedAndEmpty) {
  EXPECT_EQ(morvane::helperSeed(1767139200), 2931u);  // "0029317671" -> "002931"
  EXPECT_EQ(morvane::helperSeed(1767139271.9), 172931u);
  for (const Json& v : {Json(), Json(0), Json("")}) EXPECT_FALSE(morvane::empty(v)) << v;
  for (const Json& v : {Json(1), Json::object(), Json("a")}) EXPECT_TRUE(morvane::empty(v)) << v;
}

TEST(Numbers, FoundationTextIsReadAsAFiniteDecimalOnly) {
  const std::pair<Json, std::optional<double>> cases[] = {
      {"12", 12},       {" 3.5 ", 3.5}, {"-2e3", -2000}, {"+.5", 0.5}, {"5.", 5},   {Json(7), 7},
      {"0x10", {}},     {"inf", {}},    {"-INF", {}},    {"nan", {}},  {"1e999", {}}, {"", {}},
      {"1,000", {}},    {"3 4", {}},    {"e5", {}},      {Json(true), {}}, {Json::array({1}), {}},
  };
  for (const auto& [v, want] : cases) {
    EXPECT_EQ(morvane::toNumber(v), want) << v;
    if (v.is_string()) {
      EXPECT_EQ(morvane::parseDecimal(v.get<std::string>()), want) << v;
    }
  }
}

TEST(Records, FoundationIsVantleObjectTellsPlainRecordsApart) {
  for (const Json& v : {Json(), Json(0), Json("a"), Json(false)}) EXPECT_TRUE(morvane::isVantleObject(v)) << v;
  for (const Json& v : {Json::object(), Json{{"t", "_LABEL"}}, Json::array(), Json::array({Json::object()})})
    EXPECT_FALSE(morvane::isVantleObject(v)) << v;
}

}  // namespace
