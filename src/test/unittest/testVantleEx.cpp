// "src.test.unittest.testVantleEx": the helpers of the runtime core, row by row.
#include <cmath>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/color.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// Feeds the small helpers of the runtime core with known inputs and compares the answers:
// versions, emptiness, records, texts, money, rounding, dice, removal of display children, and
// colours. Many tests walk a table of inputs and wanted results and put the input into the
// message, so a failing row can be told from the output. The tests build their own values and
// share no state. The display tests also wait between building, removing and counting, so that
// removal has time to finish.
void test_string_compareVersion(SelfTestModule&) {
  // The answer is 0 for equal, -1 when the first is older and 1 when it is newer. Texts compare
  // part by part as whole numbers, not as decimals: "1.05" beats "1.1" because 5 > 1, and "1.10"
  // beats it because 10 > 1. An extra part makes "0.930.1" newer than "0.930".
  const std::vector<std::tuple<Json, Json, int>> rows = {
      {0, 0, 0},           {0.1, 0.1, 0},        {1, 1, 0},           {1.1, 1.1, 0},        {0.1, 0.2, -1},
      {1, 2, -1},          {1.1, 2, -1},         {0.2, 0.1, 1},       {2, 1, 1},            {1.2, 0.1, 1},
      {2, 1.1, 1},         {"1.00", "1.00", 0},  {"1.01", "1.01", 0}, {"1.10", "1.10", 0},  {"1.10", "1.1", 1},
      {"1.05", "1.1", 1},  {"0.930", "0.924", 1}, {"0.930.1", "0.930", 1}, {"0.930.1", "0.930.1", 0}};
  for (const auto& [a, b, want] : rows)
    assert_(compareVersion(a, b) == want, "compareVersion " + a.dump() + " " + b.dump());
  TEST_SUCCESS();
}

// Read the helper's answer with care: true stands for a value that holds something. Null, 0 and
// the empty text give false, while an empty record gives true.
void test_empty(SelfTestModule&) {
  const Json rows = Json::array({nullptr, 0, "", 1, Json::object(), "a"});
  // Matches `rows` by position, so the two lists must be changed together.
  const bool want[] = {false, false, false, true, true, true};
  Json record = Json::object();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    assert_(empty(rows[i]) == want[i], "empty " + rows[i].dump());
    record["v" + std::to_string(i)] = rows[i];
  }
  // The same values are asked again after being stored as fields v0 to v5, since passing through a
  // record must not change the answer.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string key = "v" + std::to_string(i);
    const Json field = record[key].is_null() ? Json() : record[key];
    assert_(empty(field) == want[i], "empty of a field " + key);
  }
  assert_(empty(Json::object().value("missing", Json())) == false, "a missing field is nothing");
  TEST_SUCCESS();
}

// Only lists and records have a count; the other values give 0. A text does not count its
// characters, so "aa" gives 0 and not 2.
void test_table_count(SelfTestModule&) {
  const std::vector<std::pair<Json, std::size_t>> rows = {
      {{1, 2}, 2}, {{{"a", 1}, {"b", 2}}, 2}, {Json::object(), 0}, {nullptr, 0}, {1, 0}, {"a", 0}, {"aa", 0}, {"測試", 0}};
  for (const auto& [v, n] : rows) assert_(count(v) == n, "count " + v.dump());
  TEST_SUCCESS();
}

void test_table_extend(SelfTestModule&) {
  // Null, a number and a text bring no fields, so the target must stay an empty record.
  for (const Json& source : {Json(), Json(1), Json("a")}) {
    Json t = Json::object();
    extend(t, source);
    assert_(count(t) == 0, "extend by " + source.dump());
  }
  Json t = Json::object();
  extend(t, {{"a", 1}});
  assert_(count(t) == 1, "extend {} by {a=1}");
  t = {{"a", 1}};
  extend(t, Json::object());
  assert_(count(t) == 1, "extend {a=1} by {}");
  // False is a value like any other here: a merge that skipped it would leave the old true in
  // place.
  t = {{"a", true}};
  extend(t, {{"a", false}});
  assert_(count(t) == 1 && t["a"] == false, "a false replaces a true");
  t = Json::object();
  extend(t, {{"a", {{"a", 1}}}});
  assert_(count(t) == 1 && count(t["a"]) == 1, "a nested record");
  // Both levels change in one call: the inner true becomes false and b joins at the top, which
  // makes two entries.
  t = {{"a", {{"a", true}}}};
  extend(t, {{"a", {{"a", false}}}, {"b", {{"b", 1}}}});
  assert_(count(t) == 2 && t["a"]["a"] == false && t["b"]["b"] == 1, "a nested merge");
  TEST_SUCCESS();
}

// Plain assignment is the clone being tested: a copied Json must share nothing with its source.
void test_table_clone(SelfTestModule&) {
  for (const Json& v : {Json(), Json(1), Json("a")}) {
    const Json copy = v;
    assert_(copy == v, "clone " + v.dump());
  }
  Json source = {{"a", 1}};
  Json copy = source;
  // The source is changed after the copy and then dropped altogether; the copy must keep its 1
  // through both.
  source["a"] = 2;
  assert_(copy["a"] == 1, "a clone keeps its value");
  source = nullptr;
  assert_(copy["a"] == 1, "a clone outlives its source");
  Json deep = {{"a", {{"a", 1}}}};
  Json deepCopy = deep;
  // The change is made one level down, where a shallow copy would still share the inner record and
  // show 2.
  deep["a"]["a"] = 2;
  assert_(deepCopy["a"]["a"] == 1, "the copy is deep");
  TEST_SUCCESS();
}

// Builds and drops big records; the runner's memory check shows that all of it is freed.
void test_table_clone_memory(SelfTestModule&) {
  // At 25 characters the text exceeds the short-string buffer of the common standard libraries, so
  // its copies take heap memory that has to be released again.
  const std::string value = "valuevaluevaluevaluevalue";
  // A round builds 100 x 100 = 10,000 small records, 100,000 over the ten rounds, and `outer` goes
  // out of scope at the end of each.
  for (int round = 0; round < 10; ++round) {
    Json outer = Json::object();
    for (int i = 1; i <= 100; ++i) {
      Json inner = Json::object();
      for (int k = 1; k <= 100; ++k)
        inner[std::to_string(k)] = {{"jid", std::to_string(k)}, {"value", 0}, {value, value}};
      // Moving hands the inner record over without a second copy of its 100 entries.
      outer[std::to_string(i)] = std::move(inner);
    }
    count(outer);
  }
  TEST_SUCCESS();
}

void test_table_unset(SelfTestModule&) {
  Json t = {{"a", 1}, {"b", 2}, {"c", 3}};
  unset(t, {"b", "c"});
  assert_(count(t) == 1 && !t.contains("b") && !t.contains("c"), "unset b and c");
  // Removal goes by key, not by truth: b and c hold false and must still disappear, leaving a.
  t = {{"a", false}, {"b", false}, {"c", false}};
  unset(t, {"b", "c"});
  assert_(count(t) == 1, "entries holding false are removed");
  t = Json::object();
  unset(t, {"b", "c"});
  assert_(count(t) == 0, "unset on an empty record");
  // A value without fields must be accepted and left without effect.
  Json n = 123;
  unset(n, {"b", "c"});
  assert_(count(n) == 0, "unset on a number");
  TEST_SUCCESS();
}

// Searches by value and returns the key that holds it, or nothing. The type has to match as well,
// so the text "1" does not find the number 1.
void test_table_indexof(SelfTestModule&) {
  const Json t = {{"a", 1}};
  assert_(!indexOf(t, Json()), "indexOf nothing");
  assert_(!indexOf(t, 0), "indexOf 0");
  assert_(!indexOf(t, "1"), "a text never matches a number");
  const auto key = indexOf(t, 1);
  assert_(key && *key == "a", "indexOf 1");
  TEST_SUCCESS();
}

// The left and right variants cut one side each, which shows by the blank they leave on the other.
void test_string_trim(SelfTestModule&) {
  assert_(trim("a") == "a" && ltrim("a") == "a" && rtrim("a") == "a", "trim of a");
  assert_(trim(" a ") == "a" && ltrim(" a ") == "a " && rtrim(" a ") == " a", "trim of blanks");
  TEST_SUCCESS();
}

// Positions count from 1. Those outside the text, here -1, 0, 4 and 5, change nothing, and an
// empty text stays empty even at position 1.
void test_string_replace_char(SelfTestModule&) {
  assert_(replaceChar("", 1, "1").empty(), "an empty text");
  // The replacement may be longer than the one character it takes the place of: "11" at position 2
  // of "000" gives "0" + "11" + "0" = "0110".
  const std::vector<std::tuple<long, std::string, std::string>> rows = {
      {-1, "1", "000"}, {0, "1", "000"}, {1, "1", "100"}, {2, "1", "010"}, {3, "1", "001"},
      {4, "1", "000"},  {5, "1", "000"}, {2, "11", "0110"}};
  for (const auto& [at, with, want] : rows)
    assert_(replaceChar("000", at, with) == want, "replaceChar at " + std::to_string(at));
  TEST_SUCCESS();
}

void test_string_split(SelfTestModule&) {
  using Pieces = std::vector<std::string>;
  // A backslash before the separator keeps it as part of the piece, so 1,2\,,3 gives "1", "2," and
  // "3". The separator "%-" splits at a plain "-". Empty pieces and blanks are kept, so three
  // commas alone give four empty texts. An empty separator gives no pieces at all, while an empty
  // text gives one empty piece.
  const std::vector<std::tuple<std::string, std::string, Pieces>> rows = {
      {"11-22-33", "-", {"11", "22", "33"}},
      {"1,2\\,,3", ",", {"1", "2,", "3"}},
      {"1_2\\__3", "_", {"1", "2_", "3"}},
      {"1#2\\##3", "#", {"1", "2#", "3"}},
      {"1|2\\||3", "|", {"1", "2|", "3"}},
      {"1@2\\@@3", "@", {"1", "2@", "3"}},
      {"1-2\\--3", "%-", {"1", "2-", "3"}},
      {"1,2,3", "", {}},
      {"", ",", {""}},
      {",", ",", {"", ""}},
      {",,", ",", {"", "", ""}},
      {",,,", ",", {"", "", "", ""}},
      {"1", ",", {"1"}},
      {" ", ",", {" "}},
      {"1,", ",", {"1", ""}},
      {"1,2,3", ",", {"1", "2", "3"}},
      {"1,2,3,", ",", {"1", "2", "3", ""}},
      {",1,2,3", ",", {"", "1", "2", "3"}},
      {"1,2,3, ", ",", {"1", "2", "3", " "}},
      {" ,1,2,3", ",", {" ", "1", "2", "3"}},
      {"ksdjfh;ksjhdf;kSAHDFK;SDhf;kj", ",", {"ksdjfh;ksjhdf;kSAHDFK;SDhf;kj"}},
      {"1@2@3@4", "@", {"1", "2", "3", "4"}},
  };
  for (const auto& [text, sep, want] : rows) assert_(split(text, sep) == want, "split \"" + text + "\" at " + sep);
  TEST_SUCCESS();
}

void test_string_format_num(SelfTestModule&) {
  // Nothing, an empty text and a text that is no number are all shown as "0".
  for (const Json& v : {Json(), Json(""), Json("a"), Json("0")}) assert_(formatMoney(v) == "0", "formatMoney " + v.dump());
  assert_(formatMoney(Json("1")) == "1" && formatMoney(Json("100")) == "100" && formatMoney(Json("1000")) == "1,000",
          "formatMoney of texts");
  assert_(formatMoney(0.0) == "0", "formatMoney 0");
  // Numbers of zeros after the 1. The largest, 10^21, is beyond 64-bit integers, yet a double
  // still holds this power of ten exactly, so the expected text has no rounding in it.
  const int digits[] = {0, 2, 3, 4, 5, 6, 9, 12, 15, 18, 21};
  for (int d : digits) {
    std::string text = "1" + std::string(d, '0');
    std::string grouped;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // A comma goes in where the digits still to come are a multiple of three: in "1000" that is
      // at i = 1, with three left. The test on i prevents a leading comma in "100", where three
      // are left at the very start.
      if (i && (text.size() - i) % 3 == 0) grouped += ',';
      grouped += text[i];
    }
    const double n = std::pow(10.0, d);
    assert_(formatMoney(n) == grouped, "formatMoney 10^" + std::to_string(d));
    assert_(formatMoney(-n) == "-" + grouped, "formatMoney -10^" + std::to_string(d));
    // The same amount wrapped in Json must be written like the plain double.
    assert_(formatMoney(Json(n)) == grouped, "formatMoney of the number 10^" + std::to_string(d));
  }
  TEST_SUCCESS();
}

void test_string_format_num_ex(SelfTestModule&) {
  for (const Json& v : {Json(), Json(""), Json("a")})
    assert_(formatMoneyEx(v, "zh_tw") == "0" && formatMoneyEx(v, "en") == "0", "formatMoneyEx " + v.dump());
  // Large amounts keep at most one decimal, with halves rounded up and a zero decimal dropped:
  // 1040000 is 1.04 million and shows as "1M", 1050000 as "1.1M". The languages change unit at
  // different sizes, so 10400000 is "1千萬" in one, from 1.04, and "10.4M" in the other. English has
  // no unit below a million and groups the digits instead.
  const std::vector<std::tuple<double, const char*, const char*>> rows = {
      {0, "0", "0"}, {1, "1", "1"}, {100, "100", "100"}, {1000, "1,000", "1,000"}, {10000, "1萬", "10,000"},
      {100000, "10萬", "100,000"}, {1000000, "1百萬", "1M"}, {1000001, "1百萬", "1M"}, {1040000, "1百萬", "1M"},
      {1050000, "1.1百萬", "1.1M"}, {1500000, "1.5百萬", "1.5M"}, {1530000, "1.5百萬", "1.5M"},
      {1550000, "1.6百萬", "1.6M"}, {10000000, "1千萬", "10M"}, {10000001, "1千萬", "10M"},
      {10400000, "1千萬", "10.4M"}, {10500000, "1.1千萬", "10.5M"}, {15000000, "1.5千萬", "15M"},
      {15300000, "1.5千萬", "15.3M"}, {15500000, "1.6千萬", "15.5M"}, {100000000, "1億", "100M"},
      {100000001, "1億", "100M"}, {104000000, "1億", "104M"}, {105000000, "1.1億", "105M"},
      {150000000, "1.5億", "150M"}, {153000000, "1.5億", "153M"}, {155000000, "1.6億", "155M"},
      {1000000000, "10億", "1B"}, {1000000001, "10億", "1B"}, {1040000000, "10.4億", "1B"},
      {1050000000, "10.5億", "1.1B"}, {1500000000, "15億", "1.5B"}, {1530000000, "15.3億", "1.5B"},
      {1550000000, "15.5億", "1.6B"}, {10000000000, "100億", "10B"}, {10050000000, "100.5億", "10.1B"},
      {10500000000, "105億", "10.5B"}, {100000000000, "1000億", "100B"}, {1e12, "1兆", "1T"},
      {1e13, "10兆", "10T"}, {1e14, "100兆", "100T"}, {1e15, "1000兆", "1P"}, {1e16, "1京", "10P"}};
  for (const auto& [n, zh, en] : rows) {
    const std::string what = "formatMoneyEx " + numberToText(n);
    assert_(formatMoneyEx(n, "zh_tw") == zh && formatMoneyEx(n, "en") == en, what);
    // Zero is left out because it has no signed form; the others must give the same text with a
    // minus in front.
    if (n > 0)
      assert_(formatMoneyEx(-n, "zh_tw") == std::string("-") + zh && formatMoneyEx(-n, "en") == std::string("-") + en,
              what + " negated");
  }
  // An amount arriving as text must end up with the same unit as the number itself.
  for (double n : {1e6, 1e7, 1e8})
    assert_(formatMoneyEx(Json(numberToText(n)), "zh_tw") == formatMoneyEx(n, "zh_tw"), "formatMoneyEx of a text");
  TEST_SUCCESS();
}

// The floor of the same three values is 0, which sets the rounding of 0.5 and 0.6 up to 1 apart
// from mere cutting off.
void test_math_round(SelfTestModule&) {
  assert_(round(0.5) == 1 && round(0.4) == 0 && round(0.6) == 1, "halves round up");
  assert_(std::floor(0.5) == 0 && std::floor(0.4) == 0 && std::floor(0.6) == 0, "floor");
  TEST_SUCCESS();
}

// The arguments act as low, high and step: from 1 to 3 in steps of 2 leaves 1 and 3, so a 2 among
// the hundred rolls is a failure.
void test_dice(SelfTestModule&) {
  for (int i = 0; i < 100; ++i) {
    const auto v = dice(1, 3, 2);
    assert_(v == 1 || v == 3, "dice gave " + std::to_string(v));
  }
  TEST_SUCCESS();
}

// A rectangle whose own remove counts down before it removes itself.
class CountingRect : public eng::Rect {
 public:
  CountingRect(std::shared_ptr<int> counter) : eng::Rect(1, 1), counter_(std::move(counter)) {}
  void removeSelf() override {
    // Counts before the base call, because leaving the group may release the last reference to
    // this object, and the member must not be touched after that.
    --*counter_;
    eng::Rect::removeSelf();
  }

 private:
  // Shared with removeAll, so the count can still be read after the rectangles are gone.
  std::shared_ptr<int> counter_;
};

// Builds ten groups of ten rectangles, empties the outermost group and expects the count to fall
// from 100 to 0. The rectangles sit one level below the children being removed, so removal has to
// reach down to them. `ownRemove` selects whether an overridden removeSelf or a "finalize"
// listener does the counting.
void removeAll(bool ownRemove) {
  auto counter = std::make_shared<int>(0);
  auto outer = std::make_shared<eng::Group>();
  for (int i = 0; i < 10; ++i) {
    auto group = std::make_shared<eng::Group>();
    for (int k = 0; k < 10; ++k) {
      std::shared_ptr<eng::Rect> r;
      if (ownRemove) {
        r = std::make_shared<CountingRect>(counter);
      } else {
        r = std::make_shared<eng::Rect>(1, 1);
        // The listener holds the counter by value, as a shared pointer, so it stays valid for as
        // long as the listener exists.
        r->addListener("finalize", [counter](eng::Event&) {
          --*counter;
          return false;
        });
      }
      group->insert(r);
      ++*counter;
    }
    outer->insert(group);
  }
  WAIT();
  assert_(*counter == 100 && outer->childCount() == 10, "100 rectangles in 10 groups");
  // Children are numbered from 1, hence the loop up to and including childCount.
  for (int i = 1; i <= outer->childCount(); ++i)
    assert_(std::static_pointer_cast<eng::Group>(outer->child(i))->childCount() == 10, "10 in each group");
  removeAllChildren(outer.get());
  assert_(outer->childCount() == 0, "no child left");
  // The child list must be empty at once, but the counter is read only after a wait, which leaves
  // room for removal events that arrive later.
  WAIT();
  assert_(*counter == 0, "every rectangle removed: " + std::to_string(*counter) + " left");
}
// The variant with listeners: removal must set off "finalize" on the nested rectangles.
void test_display_removeallchildren(SelfTestModule&) {
  removeAll(false);
  TEST_SUCCESS();
}
// The variant with the override: a removal that bypassed a rectangle's own removeSelf would leave
// the counter above 0.
void test_display_removeallchildren2(SelfTestModule&) {
  removeAll(true);
  TEST_SUCCESS();
}

void test_color(SelfTestModule&) {
  using L = ColorList;
  // In "#111" a digit stands for itself doubled, so a channel is hexadecimal 11, which is 17 of
  // 255. "#111111" must give the same.
  const double g = 17.0 / 255;
  // Channels come from divisions, so they are compared with a tiny tolerance; a missing colour
  // never matches.
  auto same = [](const std::optional<ColorList>& got, const L& want) {
    if (!got) return false;
    for (int i = 0; i < 4; ++i)
      if (std::abs((*got)[i] - want[i]) > 1e-9) return false;
    return true;
  };
  assert_(!COLOR_T(), "no colour");
  // One number is a grey used for the three channels, and three numbers are red, green and blue;
  // both get an alpha of 1. Values may run from 0 to 1 or up to 255: 255 becomes 1, while 1 stays
  // 1 and is not read as 1/255.
  const std::vector<std::pair<std::vector<double>, L>> numbers = {
      {{1, 1, 1, 1}, {1, 1, 1, 1}},   {{0.5, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}, {{255, 255, 255, 255}, {1, 1, 1, 1}},
      {{0}, {0, 0, 0, 1}},            {{1}, {1, 1, 1, 1}},                          {{0.5}, {0.5, 0.5, 0.5, 1}},
      {{255}, {1, 1, 1, 1}},          {{1, 1, 1}, {1, 1, 1, 1}},                    {{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 1}},
      {{255, 255, 255}, {1, 1, 1, 1}}};
  for (const auto& [in, want] : numbers) {
    const Json list(in);
    // The same numbers go in once as separate arguments and once as a list. The table has rows of
    // one, three and four numbers; a row of another length would leave `spread` empty and fail.
    std::optional<ColorList> spread;
    if (in.size() == 1) spread = COLOR_T(in[0]);
    if (in.size() == 3) spread = COLOR_T(in[0], in[1], in[2]);
    if (in.size() == 4) spread = COLOR_T(in[0], in[1], in[2], in[3]);
    assert_(same(spread, want), "COLOR_T " + list.dump());
    assert_(same(COLOR_T(list), want), "COLOR_T of the list " + list.dump());
  }
  const std::vector<std::pair<const char*, L>> texts = {{"#000", {0, 0, 0, 1}},    {"#fff", {1, 1, 1, 1}},
                                                        {"#111", {g, g, g, 1}},    {"#000000", {0, 0, 0, 1}},
                                                        {"#ffffff", {1, 1, 1, 1}}, {"#111111", {g, g, g, 1}}};
  for (const auto& [in, want] : texts) assert_(same(COLOR_T(in), want), std::string("COLOR_T ") + in);
  TEST_SUCCESS();
}

}  // namespace

// The name given to a check is the one of its function; a test added above needs its own line here
// to be part of the module.
std::shared_ptr<SelfTestModule> makeTestVantleEx() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testVantleEx");
  m->check("test_string_compareVersion", test_string_compareVersion);
  m->check("test_empty", test_empty);
  m->check("test_table_count", test_table_count);
  m->check("test_table_extend", test_table_extend);
  m->check("test_table_clone", test_table_clone);
  m->check("test_table_clone_memory", test_table_clone_memory);
  m->check("test_table_unset", test_table_unset);
  m->check("test_table_indexof", test_table_indexof);
  m->check("test_string_trim", test_string_trim);
  m->check("test_string_replace_char", test_string_replace_char);
  m->check("test_string_split", test_string_split);
  m->check("test_string_format_num", test_string_format_num);
  m->check("test_string_format_num_ex", test_string_format_num_ex);
  m->check("test_math_round", test_math_round);
  m->check("test_dice", test_dice);
  m->check("test_display_removeallchildren", test_display_removeallchildren);
  m->check("test_display_removeallchildren2", test_display_removeallchildren2);
  m->check("test_color", test_color);
  return m;
}

}  // namespace morvane::unittest
