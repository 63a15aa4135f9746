/*
 * Checks the registry that loads named data sets, publishes their rows as globals and finds rows
 * in them, and then the short resource texts that it parses and writes. A set comes from a
 * registered factory or is handed to load; its onLoad builds the rows and the index, and it stays
 * loaded until remove or reload. Lookups go through the registry by code, position or field, and
 * some of them load the set on demand. The resource text tests need no registry: parseRs turns a
 * text, record or list into entries, toRs writes them, and reading the result back must give the
 * same entries.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "lib/_DS.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/runtime.hpp"

#include <random>

namespace {

using morvane::DataIndex;
using morvane::DataSource;
using morvane::DS;
using morvane::Json;
using morvane::ProgrammingError;
using morvane::RowPtr;
using morvane::RsEntry;
using morvane::testing::errorOf;

// A data set like the game's: rows from `init`, ids by position, a code index, one global.
struct FruitSet : DataSource {
  // The counters belong to the test, because every reload builds a new set and a count kept inside
  // it would start again. Both pointers are borrowed and removes may be null.
  explicit FruitSet(int* loads, int* removes = nullptr) : loads_(loads), removes_(removes) {
    // Two names for one list: both must lead to the same rows.
    global = {"_FRUIT", "_FRUIT2"};
    init = Json::parse(R"([{"code":"apple","taste":"sour"},{"code":"pear","taste":"sweet"},
                           {"code":"plum","taste":"sweet"}])");
  }
  // rows and idx arrive by value, so what is filled in here reaches the registry only through data
  // and index.
  void onLoad(DS&, Json rows, DataIndex idx) override {
    ++*loads_;
    for (size_t i = 0; i < rows.size(); ++i) {
      auto row = morvane::JsonRow::fromJson(rows[i]);
      // Ids count from 1 while the list counts from 0, so the row with id 2, "pear", is data[1].
      // Lookups by code rely on this match between id and position.
      row->id = static_cast<int>(i) + 1;
      idx.code[row->code] = row->id;
      data.push_back(row);
    }
    // Without this the filled index would be lost with the parameter and no code could be found.
    index = idx;
  }
  void onSave() override { ++saves; }
  void onRemove() override {
    // Sets built without this counter can be removed too.
    if (removes_) ++*removes_;
  }
  int saves = 0;
  int* loads_;
  int* removes_;
};

struct Registry : ::testing::Test {
  // The factory captures the fixture, so sets built by it in one test share its counters. The log
  // sink collects lines here, where the tests can read them.
  Registry() {
    ds.addSource("fruit", [this](DS&) { return std::make_unique<FruitSet>(&loads, &removes); });
    ds.log = [this](const std::string& line) { logLines.push_back(line); };
  }
  // Declared before ds and so destroyed after it: a registry takes its globals back when it goes,
  // and needs the engine for that.
  eng::Engine engine;  // the published rows live in its global registry
  DS ds;
  int loads = 0;
  int removes = 0;
  std::vector<std::string> logLines;
};

TEST_F(Registry, LoadsOncePublishesAndReturnsTheSameSet) {
  DataSource& first = ds.load("fruit");
  DataSource& again = ds.load("fruit");
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(loads, 1);
  // The second load writes this line and returns what is there, without calling onLoad.
  EXPECT_EQ(logLines.back(), "[_DS] 不重複載入...fruit");
  ASSERT_EQ(first.data.size(), 3u);
  // The published pointer is the set's own list, not a copy, so readers of the global see later
  // changes.
  EXPECT_EQ(ds.published("_FRUIT"), &first.data);
  EXPECT_EQ(ds.published("_FRUIT2"), &first.data);
  EXPECT_EQ(first.index.positionOf("pear"), 2);
  ds.save("fruit");
  ds.save("unloaded");  // nothing to save
  // The cast holds because the factory for "fruit" builds a FruitSet.
  EXPECT_EQ(static_cast<FruitSet&>(first).saves, 1);
}

TEST_F(Registry, RemoveDropsGlobalsAndReloadBuildsFreshRows) {
  RowPtr apple = ds.find("fruit", "apple");
  ASSERT_TRUE(apple);
  // Changes the loaded row, so that the checks below can tell an old row from a newly built one.
  apple->setField("taste", "bitter");

  ds.remove("fruit");
  EXPECT_EQ(logLines.back(), "[_DS] remove:fruit");
  EXPECT_EQ(removes, 1);
  EXPECT_FALSE(ds.isLoaded("fruit"));
  EXPECT_EQ(ds.published("_FRUIT"), nullptr);
  // getAll does not load a missing set, unlike find two steps below.
  EXPECT_THROW(ds.getAll("fruit"), ProgrammingError);

  RowPtr fresh = ds.find("fruit", "apple");  // loads on demand
  EXPECT_EQ(loads, 2);
  EXPECT_NE(fresh, apple);
  EXPECT_EQ(fresh->field("taste"), "sour");
  EXPECT_EQ(apple->field("taste"), "bitter");  // the old holder keeps its own row

  // Reload builds the set again although it is loaded, so pointers and references taken from the
  // old set must not be expected to follow it.
  DataSource& reloaded = ds.reload("fruit");
  EXPECT_EQ(loads, 3);
  EXPECT_NE(reloaded.data[0], fresh);
  // Without a name, all sets are removed.
  ds.remove();
  EXPECT_EQ(logLines.back(), "[_DS] remove...all");
  EXPECT_FALSE(ds.isLoaded("fruit"));
}

TEST_F(Registry, NamingErrors) {
  EXPECT_EQ(errorOf([&] { ds.load(""); }), "[_DS] load: 資料源名稱不可為空值");
  EXPECT_EQ(errorOf([&] { ds.load("nothing"); }), "[_DS] load: 無法載入資料源: src.data.nothing");
  EXPECT_EQ(errorOf([&] { ds.removeModule(""); }), "[_DS] release: 資料源名稱不可為空值");
  EXPECT_EQ(errorOf([&] { ds.save(""); }), "[_DS] save: 資料源名稱不可為空值");
  // A module that fails while it is built counts as not found.
  ds.addSource("broken", [](DS&) -> std::unique_ptr<DataSource> { throw std::runtime_error("x"); });
  // The text of the inner error is not passed on; the message is the same as for a name that was
  // never added.
  EXPECT_EQ(errorOf([&] { ds.load("broken"); }), "[_DS] load: 無法載入資料源: src.data.broken");
  EXPECT_THROW(ds.get("fruit", 1), ProgrammingError);  // get needs the set loaded
}

TEST_F(Registry, FailedLoadLeavesNothingHalfBuilt) {
  // Fails inside onLoad, after the set itself has been built, so its error comes through unchanged
  // instead of becoming the "not found" message.
  struct Failing : DataSource {
    void onLoad(DS&, Json, DataIndex) override { throw ProgrammingError("", "bad rows"); }
  };
  EXPECT_EQ(errorOf([&] { ds.load("fruit", std::make_unique<Failing>()); }), "bad rows");
  EXPECT_FALSE(ds.isLoaded("fruit"));
  // The name is free again after the failure, and the factory from the fixture fills it.
  EXPECT_EQ(ds.load("fruit").data.size(), 3u);
}

TEST_F(Registry, FindByCodePositionRowAndDefault) {
  auto fallback = std::make_shared<morvane::JsonRow>();
  // The kind of key decides the lookup: a text is a code, a number is a position from 1, a Json
  // value may be either, and a row is handed back as it is.
  EXPECT_EQ(ds.find("fruit", "pear")->id, 2);
  EXPECT_EQ(ds.find("fruit", 3)->code, "plum");
  EXPECT_EQ(ds.find("fruit", Json(3))->code, "plum");  // a number code from a resource text
  EXPECT_EQ(ds.find("fruit", Json("apple"))->id, 1);
  EXPECT_EQ(ds.find("fruit", "kiwi", fallback), fallback);
  EXPECT_EQ(ds.find("fruit", 9, fallback), fallback);
  // Even the fallback is not used for a null key, which differs from a key that is merely not
  // found.
  EXPECT_EQ(ds.find("fruit", Json(), fallback), nullptr);  // no key gives nothing
  RowPtr given = ds.find("fruit", 1);
  EXPECT_EQ(ds.find("fruit", given), given);
}

TEST_F(Registry, GetByFieldFirstMatchOrDefaultAndGetField) {
  auto fallback = std::make_shared<morvane::JsonRow>();
  // "pear" and "plum" are both sweet; the earlier row wins.
  EXPECT_EQ(ds.getByField("fruit", "taste", "sweet")->code, "pear");
  EXPECT_EQ(ds.getByField("fruit", "taste", "salty", fallback), fallback);
  EXPECT_EQ(ds.getByField(ds.getAll("fruit"), "id", 3)->code, "plum");
  EXPECT_EQ(ds.get("fruit", 2, "taste"), "sweet");
  EXPECT_EQ(ds.get("fruit", 7), nullptr);

  ds.set("fruit", 2, "taste", "bland");
  EXPECT_EQ(ds.find("fruit", "pear")->field("taste"), "bland");
  auto extra = morvane::JsonRow::fromJson({{"code", "fig"}});
  // The set has 3 rows, so position 4 is the next free one and appends. Position 9 would leave a
  // gap and raises.
  ds.set("fruit", 4, extra);
  EXPECT_EQ(ds.get("fruit", 4), extra);
  EXPECT_THROW(ds.set("fruit", 9, extra), ProgrammingError);
}

TEST_F(Registry, NilCheckingRaisesInsteadOfNothing) {
  // With this switch on, a missing row is an error, so callers that expect a null pointer or a
  // default cannot run under it.
  ds.isNilChecking = true;
  EXPECT_EQ(errorOf([&] { ds.find("fruit", "kiwi"); }), "[_DS] 找不到紀錄:fruit");
  // The find before has loaded the set although it raised, so get reaches the missing row and does
  // not stop at an unloaded set.
  EXPECT_EQ(errorOf([&] { ds.get("fruit", 8); }), "[_DS] 找不到紀錄:fruit");
  EXPECT_EQ(errorOf([&] { ds.getByField("fruit", "taste", "x"); }), "[_DS] 找不到紀錄:fruit");
  EXPECT_EQ(ds.find("fruit", "plum")->id, 3);
}

TEST(DataSourceDefault, DataIsACopyOfInitWhenOnLoadBuildsNone) {
  eng::Engine engine;
  DS ds;
  // A plain DataSource with no onLoad of its own; its second row has no code, which must not stop
  // the load.
  auto set = std::make_unique<DataSource>();
  set->init = Json::parse(R"([{"code":"a","n":1},{"n":2}])");
  set->global = {"_PLAIN"};
  DataSource& loaded = ds.load("plain", std::move(set));
  ASSERT_EQ(loaded.data.size(), 2u);
  EXPECT_EQ(loaded.data[0]->code, "a");
  EXPECT_EQ(loaded.data[1]->field("n"), 2);
  loaded.data[0]->setField("n", 5);
  EXPECT_EQ(loaded.init[0]["n"], 1);  // the rows are a copy, not the written table
  EXPECT_EQ(ds.published("_PLAIN"), &loaded.data);
}

TEST(DataSourceDefault, FoundationAnEmptyListBuiltOnPurposeStaysEmpty) {
  eng::Engine engine;
  struct Emptied : DataSource {
    Emptied() { init = Json::parse(R"([{"code":"a"}])"); }
    // The init table has one row, but an onLoad that leaves data empty has decided the result; the
    // row must not be copied in afterwards.
    void onLoad(DS&, Json, DataIndex) override { data.clear(); }
  };
  DS ds;
  EXPECT_TRUE(ds.load("emptied", std::make_unique<Emptied>()).data.empty());
}

// The rows are declared globals: a strict read finds them, and after removal finds nothing.
TEST(DataSourceDefault, FoundationPublishedRowsAreDeclaredGlobals) {
  morvane::testing::Runtime rt;  // debug: strict globals
  ASSERT_TRUE(morvane::globals().strict());
  DS ds;
  auto set = std::make_unique<DataSource>();
  set->init = Json::parse(R"([{"code":"a"}])");
  set->global = {"_PLAIN", "_PLAIN2"};
  DataSource& loaded = ds.load("plain", std::move(set));
  for (const char* name : {"_PLAIN", "_PLAIN2"}) {
    std::shared_ptr<morvane::Rows> rows;
    ASSERT_NO_THROW(rows = morvane::findGlobal<morvane::Rows>(name)) << name;
    EXPECT_EQ(rows.get(), &loaded.data) << name;
  }
  ds.remove("plain");
  EXPECT_EQ(morvane::findGlobal<morvane::Rows>("_PLAIN"), nullptr) << "declared, so absent reads give nothing";
  // A name that was never declared raises under strict globals, while one that was declared and
  // removed gives null. That is why removal must not take the declaration away.
  EXPECT_EQ(errorOf([] { morvane::findGlobal<morvane::Rows>("_NEVER"); }), "全域變數 '_NEVER' 未正式宣告");
  {
    // The inner scope ends this registry while the engine lives on, so its destructor alone has to
    // clear the name.
    DS other;
    auto again = std::make_unique<DataSource>();
    again->global = {"_PLAIN"};
    other.load("plain", std::move(again));
    // ds did not load this set and still finds the rows: published looks in the shared globals,
    // not in a list of its own.
    EXPECT_NE(ds.published("_PLAIN"), nullptr);
  }
  EXPECT_EQ(ds.published("_PLAIN"), nullptr) << "a registry that goes takes its globals with it";
}

// --- resource texts -----------------------------------------------------------------------------

struct Expect {
  std::string type;
  // Json, because a code made of digits is read as a number and any other as a text.
  Json code;
  double amount;
  // A case that leaves these out expects them to be absent, so a bound that appears unasked fails
  // the comparison too.
  std::optional<double> min = std::nullopt, max = std::nullopt, limit = std::nullopt;
};

// The where text names the case, since many cases run through the same lines.
void expectEntry(const RsEntry& e, const Expect& x, const std::string& where) {
  EXPECT_EQ(e.type, x.type) << where;
  EXPECT_EQ(e.code, x.code) << where;
  EXPECT_EQ(e.amount, x.amount) << where;
  EXPECT_EQ(e.min, x.min) << where;
  EXPECT_EQ(e.max, x.max) << where;
  EXPECT_EQ(e.limit, x.limit) << where;
}

// What a text written by toRs reads back as: the same entries, field by field.
void expectSameEntries(const std::vector<RsEntry>& again, const std::vector<RsEntry>& entries,
                       const std::string& where) {
  // The loop indexes both lists up to the size of entries, so the sizes must agree first. A
  // failure here leaves this helper alone; the calling test goes on.
  ASSERT_EQ(again.size(), entries.size()) << where;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(again[i].type, entries[i].type) << where;
    EXPECT_EQ(again[i].code, entries[i].code) << where;
    EXPECT_EQ(again[i].amount, entries[i].amount) << where;
    EXPECT_EQ(again[i].min, entries[i].min) << where;
    EXPECT_EQ(again[i].max, entries[i].max) << where;
    EXPECT_EQ(again[i].limit, entries[i].limit) << where;
  }
}

TEST(ParseRs, WorkedExamples) {
  const std::vector<std::pair<std::string, std::vector<Expect>>> cases = {
      {"coin=500", {{"coin", "coin", 500}}},
      {"gem=1", {{"gem", "gem", 1}}},
      {"item#chest_1=3", {{"item", "chest_1", 3}}},
      {"item#booster_ans", {{"item", "booster_ans", 1}}},
      {"item#map=1~2", {{"item", "map", 1, 1.0, 2.0}}},
      {"item#map<5", {{"item", "map", 1, {}, {}, 5.0}}},
      {"coin=100, gem=10", {{"coin", "coin", 100}, {"gem", "gem", 10}}},
      {"attr#chatlv=1", {{"attr", "chatlv", 1}}},
      {"skill#math=1", {{"skill", "math", 1}}},
      {"skill#3=2", {{"skill", 3, 2}}},
      {"", {{"", "", 1}}},
      {"coin=5,", {{"coin", "coin", 5}, {"", "", 1}}},
  };
  // A piece without "#" uses its type as its code, and a missing amount is 1. An empty text is
  // still one piece, so "" gives one entry and the trailing comma in "coin=5," gives a second.
  for (const auto& [text, want] : cases) {
    auto got = DS::parseRs(text);
    ASSERT_EQ(got.size(), want.size()) << text;
    for (size_t i = 0; i < want.size(); ++i) expectEntry(got[i], want[i], text);
  }
  // rs keeps the piece as it was written, with its leading space, while the type and code are
  // trimmed.
  EXPECT_EQ(DS::parseRs("coin=100, gem=10")[1].rs, " gem=10");
  // Json treats 3 and 3.0 as equal, so the comparison above cannot show that the code is an
  // integer.
  EXPECT_TRUE(DS::parseRs("skill#3=2")[0].code.is_number_integer());
}

TEST(ParseRs, MalformedPiecesGiveTheirDefinedValues) {
  const std::vector<std::pair<std::string, Expect>> cases = {
      {"coin=abc", {"coin", "coin", 1}},                  // not a number: the default amount
      {"item#map=~5", {"item", "map", 1, {}, 5.0}},        // an empty end of a range is nothing
      {"item#map=1~2~9", {"item", "map", 1, 1.0, 2.0}},    // a second "~" is ignored
      {"coin=3=4", {"coin", "coin", 3}},                   // a second "=" is ignored
      {"item#a#b=2", {"item", "a", 2}},                    // a second "#" is ignored
      {"item#x<y", {"item", "x", 1}},                      // a limit that is no number
      {" item # 12 = 7 < 3 ", {"item", 12, 7, {}, {}, 3.0}},
      {"item#", {"item", "", 1}},
      {"coin=0x10", {"coin", "coin", 1}},                  // decimal notation only
      {"coin=1e3", {"coin", "coin", 1000}},
      {"coin=-2.5", {"coin", "coin", -2.5}},
      {"coin=1e999", {"coin", "coin", 1}},
  };
  // Bad parts fall back one by one and the rest of the piece is kept: "item#x<y" loses its limit
  // but keeps type and code, and 1e999, too large for a double, gives the default 1. "item#" has
  // an empty code, unlike a piece with no "#" at all.
  for (const auto& [text, want] : cases) {
    auto got = DS::parseRs(text);
    ASSERT_EQ(got.size(), 1u) << text;
    expectEntry(got[0], want, text);
  }
}

TEST(ParseRs, EscapedSeparatorsStayInTheirPiece) {
  auto got = DS::parseRs(R"(item#a\,b=2,attr#x\=y=3,item#p\#q,item#m=3\~4)");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].code, "a,b");
  EXPECT_EQ(got[0].amount, 2);
  // The backslash is already gone from rs, so parsing rs again would split at this comma.
  EXPECT_EQ(got[0].rs, "item#a,b=2");
  EXPECT_EQ(got[1].code, "x=y");
  EXPECT_EQ(got[1].amount, 3);
  EXPECT_EQ(got[2].code, "p#q");
  EXPECT_EQ(got[3].min, std::nullopt);  // "3~4" is one piece: no range, and not a number
  EXPECT_EQ(got[3].amount, 1);
}

TEST(ParseRs, RecordsListsAndWrongKinds) {
  // An object without a type is a price: each key is the code of an item and its value the amount.
  auto price = DS::parseRs(Json{{"coin", 10}, {"gem", 2}});
  ASSERT_EQ(price.size(), 2u);
  expectEntry(price[0], {"item", "coin", 10}, "price coin");
  expectEntry(price[1], {"item", "gem", 2}, "price gem");
  EXPECT_EQ(DS::parseRs(Json{{"gem", 4}}).size(), 1u);

  Json record{{"type", "coin"}, {"amount", 5}, {"rarity", 3}};
  auto one = DS::parseRs(record);
  ASSERT_EQ(one.size(), 1u);
  // The extra field "rarity" has to survive, and no default code or limit may be filled in.
  EXPECT_EQ(one[0].toJson(), record);  // a copy of the record, nothing added

  Json list = Json::array({{{"type", "item"}, {"code", "map"}, {"amount", 2}}});
  auto copied = DS::parseRs(list);
  copied[0].amount = 9;
  EXPECT_EQ(list[0]["amount"], 2);  // never shares records with its argument

  // Null and an empty list give no entries, whereas an empty text gives one.
  EXPECT_TRUE(DS::parseRs(Json()).empty());
  EXPECT_TRUE(DS::parseRs(Json::array()).empty());
  for (const Json& wrong : {Json(5), Json(true)}) {
    EXPECT_EQ(errorOf([&] { DS::parseRs(wrong); }), "[DS]:parseRs..格式錯誤") << wrong.dump();
  }
}

TEST(ParseRs, FoundationListEntriesThatAreNotRecordsAreKeptInPlace) {
  auto got = DS::parseRs(Json::parse(R"([{"type":"coin","amount":5}, 7, "gem=1", null])"));
  ASSERT_EQ(got.size(), 4u);
  // A record without a code keeps none; the type is not repeated as it is for a text.
  expectEntry(got[0], {"coin", nullptr, 5}, "record");
  for (size_t i = 1; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, "") << i;  // no fields: taken as it is, never read as a text
    // Absent, not the default of 1 that a parsed text would get.
    EXPECT_FALSE(got[i].amount) << i;
  }
}

TEST(ToRs, WorkedExamplesAndWrongKinds) {
  // A null code leaves out the "#" part.
  EXPECT_EQ(DS::toRs("coin", nullptr, 1), "coin=1");
  EXPECT_EQ(DS::toRs("item", "map", 1), "item#map=1");
  // The upper bound is passed before the lower one, so 2.0 and 1.0 are written as 1~2.
  EXPECT_EQ(DS::toRs("item", "map", std::nullopt, 2.0, 1.0), "item#map=1~2");
  EXPECT_EQ(DS::toRs("item", "map", std::nullopt, std::nullopt, std::nullopt, 5.0), "item#map<5");
  Json list = Json::array({{{"type", "coin"}, {"code", "coin"}, {"amount", 100}},
                           {{"type", "item"}, {"code", "chest_2"}, {"amount", 1}}});
  EXPECT_EQ(DS::toRs(list), "coin#coin=100,item#chest_2=1");
  EXPECT_EQ(DS::toRs(Json::array()), "");
  // A text is returned as it is, without being parsed and written again.
  EXPECT_EQ(DS::toRs(Json("gem")), "gem");
  EXPECT_EQ(DS::toRs(Json{{"type", "skill"}, {"code", 3}, {"amount", 0.5}}), "skill#3=0.5");
  EXPECT_EQ(errorOf([] { DS::toRs(Json(3)); }), "[DS]:toRs..格式錯誤");
  // Texts are accepted alone but not inside a list.
  EXPECT_EQ(errorOf([] { DS::toRs(Json::array({"coin"})); }), "[DS]:toRs..格式錯誤");
}

TEST(ToRs, ParsedTextsReadBackTheSame) {
  for (const char* text : {"coin=500", "item#chest_1=3,gem=2", "item#map=1~2", "item#map=4<5",
                           "skill#3=1", "attr#chatlv=1"}) {
    const auto entries = DS::parseRs(text);
    // Entries are compared, not texts, because writing adds what the short form leaves out:
    // "coin=500" comes back as "coin#coin=500".
    expectSameEntries(DS::parseRs(DS::toRs(entries)), entries, text);
  }
}

// Codes and types holding the separators are written escaped, so they read back as they were.
TEST(ToRs, FoundationSeparatorsInCodesAreEscapedOnWrite) {
  // The text read and the text expected from writing it. An amount of 1 is written out even if it
  // was left out, and a type standing alone appears twice, escaped both times.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(item#a\,b=2)", R"(item#a\,b=2)"},
      {R"(attr#x\=y=3)", R"(attr#x\=y=3)"},
      {R"(item#p\#q)", R"(item#p\#q=1)"},
      {R"(item#l\<t=1<5)", R"(item#l\<t=1<5)"},
      {R"(item#a\,b\=c\<d\#e=2~4)", R"(item#a\,b\=c\<d\#e=2~4)"},
      {R"(we\,ird\=ty\#pe=1)", R"(we\,ird\=ty\#pe#we\,ird\=ty\#pe=1)"},
      {R"(coin=5,item#a\,b)", R"(coin#coin=5,item#a\,b=1)"},
  };
  for (const auto& [text, written] : cases) {
    const auto entries = DS::parseRs(text);
    const std::string out = DS::toRs(entries);
    EXPECT_EQ(out, written) << text;
    expectSameEntries(DS::parseRs(out), entries, text);
  }
  EXPECT_EQ(DS::parseRs(R"(item#a\,b=2)")[0].code, "a,b");
  EXPECT_EQ(DS::toRs("item", "x,y", 1.0), R"(item#x\,y=1)");
}

// Random and truncated bytes: parseRs always yields one entry per comma-separated piece,
// each with an amount, and never throws.
TEST(ParseRs, RandomAndTruncatedBytesNeverFail) {
  // The fixed seed and the plain modulo below give the same texts on each run, so a failing round
  // number can be repeated.
  std::mt19937 gen(7);
  const std::string alphabet = "coin=gem#item<>~,\\ .-+e1234567890\t\xE5\x95\x8F\xFF";
  const std::string seed = "coin=100, item#chest_1=3~5<7,attr#chat\\,lv=1";
  // Rounds take turns: a cut-off valid text, a mix of separators and digits that often comes close
  // to valid, and arbitrary bytes.
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    if (round % 3 == 0) {
      // The + 1 lets the cut fall at the very end, so both the empty and the complete text can
      // occur.
      text = seed.substr(0, gen() % (seed.size() + 1));
    } else {
      size_t n = gen() % 40;
      for (size_t i = 0; i < n; ++i)
        text += round % 3 == 1 ? alphabet[gen() % alphabet.size()] : static_cast<char>(gen() % 256);
    }
    std::vector<RsEntry> entries;
    ASSERT_NO_THROW(entries = DS::parseRs(text)) << round;
    size_t separators = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // Steps over an escaped comma so that it is not counted: "a\,b,c" has one separator and two
      // pieces. A backslash right before a comma escapes it even if another backslash stands in
      // front.
      if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == ',') ++i;
      else if (text[i] == ',') ++separators;
    }
    ASSERT_EQ(entries.size(), separators + 1) << round;
    for (const auto& e : entries) ASSERT_TRUE(e.amount.has_value()) << round;
    // Whatever parseRs yields must be writable, even with empty types or odd bytes in the codes.
    ASSERT_NO_THROW(DS::toRs(entries));
  }
}

TEST(RegistryLog, LinesGoToTheDebugLogWithoutASink) {
  morvane::testing::Runtime rt;
  DS ds;
  int loads = 0;
  // Built without a counter for removals, so the remove below relies on the null check in
  // onRemove.
  ds.addSource("fruit", [&](DS&) { return std::make_unique<FruitSet>(&loads); });
  ds.load("fruit");
  ds.load("fruit");
  ds.remove("fruit");
  // The first load writes no line, so the whole log is the repeated load and the removal.
  EXPECT_EQ(rt.log, (std::vector<std::string>{"[_DS] 不重複載入...fruit", "[_DS] remove:fruit"}));
}

}  // namespace
