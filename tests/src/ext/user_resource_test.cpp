// The player's belongings: reading, changing and paying amounts, levels with their prizes and
// unlocks, the knowledge-card curves, and the collection series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/data/series.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ext/_USER/user_resource.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/src/ext/match_fixture.hpp"

namespace {

using morvane::BADGE;
using morvane::Json;
using morvane::testing::errorOf;
namespace data = morvane::data;
namespace status = data::status;

// A fresh default record, the match engine's record of a stage match (`game`, published as "_GAME")
// and a recorder in place of the display refresh.
struct Belongings : morvane::testing::MatchWorld {
  // Counts calls to the display refresh, so tests can tell that a change was announced as well as
  // stored.
  int refreshes = 0;

  Belongings() {
    engine->initGame(stageMatch());
    morvane::resourceInfoRefresh().updateAllResourceInfo = [this] { ++refreshes; };
  }

  // The mode matters for the payment tests: in "pve" a broken player also marks the match, which a
  // "pvf" match does not do.
  static morvane::GameOptions stageMatch() {
    morvane::GameOptions o;
    o.mode = "pve";
    return o;
  }

  template <class... A>
  Json call(const std::string& op, A&&... args) {
    return user.call(op, Json::array({Json(std::forward<A>(args))...}));
  }
  double coin() { return user.data().coin(); }
  double gem() { return user.data().gem(); }
  double lv() { return user.data().lv(); }
  // This looks in the data set and so finds a row whether or not the player holds it. The skill
  // lookup below searches the player's own list and gives a null pointer for an unknown code.
  std::shared_ptr<data::ItemRecord> item(const char* code) { return data::findItem(ds, code); }
  std::shared_ptr<data::SkillRecord> skill(const std::string& code) {
    for (const auto& row : user.data().skillList)
      if (row->code == code) return row;
    return nullptr;
  }
  bool listed(const std::shared_ptr<data::ItemRecord>& row) {
    const auto& list = user.data().itemList;
    // Rows are compared by pointer, so this asks whether the very row of the data set is in the
    // list, not one with an equal code.
    return std::find(list.begin(), list.end(), row) != list.end();
  }
};

using UserResourceTest = Belongings;
using LevelsTest = Belongings;
using SkillCurveTest = Belongings;
using SeriesTest = Belongings;

// ---------------------------------------------------------------- resource accounting

TEST_F(UserResourceTest, EveryCoinFormAddsOneCoinAndARecordWithoutAmountAddsNothing) {
  struct Case {
    const char* name;
    std::function<Json(Belongings&)> add;
    double gained;
  };
  const Case cases[] = {
      {"type, code, amount", [](Belongings& w) { return w.call("add", "item", "coin", 1); }, 1},
      {"text", [](Belongings& w) { return w.call("add", "coin=1"); }, 1},
      {"price record", [](Belongings& w) { return w.call("add", Json{{"coin", 1}}); }, 1},
      {"entry record", [](Belongings& w) { return w.call("add", Json{{"type", "item"}, {"code", "coin"}, {"amount", 1}}); }, 1},
      {"code and amount", [](Belongings& w) { return w.call("add", "coin", 1); }, 1},
      {"entry record without amount", [](Belongings& w) { return w.call("add", Json{{"type", "item"}, {"code", "coin"}}); }, 0},
  };
  // The refresh count is read after setCoin, so only the tested call is measured. The record
  // without an amount leaves the total at 200 but still refreshes once.
  for (const Case& c : cases) {
    user.data().setCoin(200);
    const int before = refreshes;
    EXPECT_EQ(c.add(*this), 200 + c.gained) << c.name;
    EXPECT_EQ(coin(), 200 + c.gained) << c.name;
    EXPECT_EQ(refreshes, before + 1) << c.name << ": the coin displays are refreshed";
  }
}

TEST_F(UserResourceTest, TotalsNeverFallBelowZeroAndTheHighestIsKept) {
  user.data().setCoin(0);
  EXPECT_EQ(call("add", "coin=-999999"), 0);
  EXPECT_EQ(call("add", "gem=-999999"), 0);
  EXPECT_EQ(coin(), 0);
  EXPECT_EQ(gem(), 0);

  // The steps are 0 + 500 - 300 = 200, and coinMax keeps the peak of 500. For gems, set goes to 7
  // and then to 3, so gemMax stays 7 while total and item row both follow down.
  call("add", "coin=500");
  call("add", "coin=-300");
  call("set", "gem", 7);
  call("set", "gem=3");
  EXPECT_EQ(user.data().stat["coinMax"], 500);
  EXPECT_EQ(user.data().stat["gemMax"], 7);
  EXPECT_EQ(coin(), 200);
  EXPECT_EQ(item("gem")->amount.get(), 3) << "the gem row follows the total";
  call("set", "gem=0");
  EXPECT_EQ(gem(), 0);
  EXPECT_EQ(item("gem")->amount.get(), 0);
}

TEST_F(UserResourceTest, GetReadsEveryFormAndZeroForAnythingUnknown) {
  user.data().setCoin(123);
  user.data().setExp(45);
  // The row gets an amount while the item is not yet in the player's list. It must read as 0 until
  // the row is listed, and as 4 afterwards.
  item("booster_ans")->amount.set(4);
  skill("math")->amount.set(6);
  struct Case {
    Json args;
    double expected;
  };
  const Case cases[] = {
      {{"coin"}, 123},
      {{"coin", "coin"}, 123},
      {{"item", "coin"}, 123},
      {{Json{{"type", "item"}, {"code", "coin"}}}, 123},
      {{"exp"}, 45},
      {{"lv"}, 1},
      {{"item#booster_ans"}, 0},  // not in the item list yet
      {{"skill#math"}, 6},
      {{"skill#nosuch"}, 0},
      {{"item#nosuch"}, 0},
      {{"collection#hunting_1"}, 0},
      {{"collection#nosuch"}, 0},
      {{"stage#nosuch"}, 0},
      {{"nolist#x"}, 0},
      {{Json{{"code", "chest_1"}}}, 0},  // no type
      {Json::array(), 0},
  };
  // The table already holds whole argument arrays, so user.call is used directly; the helper would
  // wrap each array once more.
  for (const Case& c : cases) EXPECT_EQ(user.call("get", c.args), c.expected) << c.args.dump();
  user.data().itemList.push_back(item("booster_ans"));
  EXPECT_EQ(call("get", "item#booster_ans"), 4);
}

TEST_F(UserResourceTest, ExperienceRaisesTheLevelOnlyWhenItRises) {
  game->isLevelup = false;
  // Level 2 begins at 8 experience, so 10 is enough for it, and the next level begins only at 30.
  EXPECT_EQ(call("add", "exp", 10), true);
  EXPECT_EQ(lv(), 2);
  EXPECT_TRUE(game->isLevelup);
  EXPECT_EQ(gem(), 1) << "the prize of level 2";

  // The mark is set by hand to tell two cases apart: setting the same 10 leaves it alone, while
  // the rise to 15 without a new level clears it.
  game->isLevelup = true;
  EXPECT_EQ(call("set", "exp", 10), false);
  EXPECT_TRUE(game->isLevelup) << "left as it was when experience did not rise";
  EXPECT_EQ(call("add", "exp", 5), false);
  EXPECT_FALSE(game->isLevelup) << "experience rose without a level";
  EXPECT_EQ(call("add", "exp=-1000"), false);
  EXPECT_EQ(user.data().exp(), 0);
  EXPECT_EQ(lv(), 2) << "lowering experience never lowers the level";

  // A new match replaces the record; the mark goes to the new one only.
  const auto before = game;
  engine->initGame(stageMatch());
  ASSERT_NE(game, before);
  EXPECT_FALSE(morvane::GAME().isLevelup);
  EXPECT_EQ(call("add", "exp", 100), true);
  EXPECT_TRUE(morvane::GAME().isLevelup);
  EXPECT_FALSE(before->isLevelup);
}

TEST_F(UserResourceTest, SkillCardsAreMarkedNewAndReadyToLevel) {
  const auto math = skill("math");
  // At card level 0 a single card is enough to level up, so the first one sets both the status and
  // the badge.
  EXPECT_EQ(call("add", "skill#math=1")["code"], "math");
  EXPECT_EQ(math->amount.get(), 1);
  EXPECT_EQ(math->status, status::levelup);
  EXPECT_TRUE(BADGE().has("skill", math->id));

  // Badge and status are cleared so that a repeated effect would show. Setting 1 over 1 is no
  // rise, so neither may come back.
  BADGE().reset("skill");
  math->status = status::normal;
  call("set", "skill#math=1");
  EXPECT_EQ(math->status, status::normal) << "the amount did not rise";
  EXPECT_FALSE(BADGE().has("skill", math->id)) << "only a card with none is new";

  math->lv.set(1);
  call("add", "skill#math=2");  // 3 of the 7 that level 1 needs
  EXPECT_EQ(math->status, status::normal);
  call("add", "skill#math=-10");
  EXPECT_EQ(math->amount.get(), -7) << "card amounts have no lower bound";

  // Unknown skills give null and no error, unlike unknown items and collection pieces, which make
  // the whole request fail.
  EXPECT_EQ(call("add", "skill#nosuch=1"), nullptr) << "a skill that no row has is ignored";
  EXPECT_EQ(call("set", "skill", "nosuch", 1), nullptr);
}

TEST_F(UserResourceTest, ListRowsAreAppendedOnceWithTheirFirstStatus) {
  const auto chest = item("chest_1");
  ASSERT_FALSE(listed(chest));
  const Json row = call("add", "item#chest_1=2");
  EXPECT_EQ(row["code"], "chest_1");
  EXPECT_TRUE(listed(chest));
  EXPECT_EQ(chest->status, status::isNew);
  EXPECT_EQ(chest->amount.get(), 2);
  EXPECT_TRUE(BADGE().has("item", chest->id));
  // The status is changed by hand to show that a later add leaves it alone: isNew is given only
  // when the row enters the list. The amount goes 2 - 5 = -3 and the row stays listed once.
  chest->status = status::normal;
  call("add", "item#chest_1=-5");
  EXPECT_EQ(chest->amount.get(), -3) << "item amounts have no lower bound";
  EXPECT_EQ(chest->status, status::normal);
  EXPECT_EQ(std::count(user.data().itemList.begin(), user.data().itemList.end(), chest), 1);

  // Stages and avatars are named in the amount, by code or position.
  auto& stages = user.data().stageList;
  const auto held = stages.front();
  const auto size = stages.size();
  // A status other than the first one is set so that a second, unwanted insertion would show as a
  // reset of the player's progress.
  held->status = status::passed;
  EXPECT_EQ(call("add", "stage", held->code)["id"], held->id);
  EXPECT_EQ(call("add", "stage", held->id)["id"], held->id);
  EXPECT_EQ(stages.size(), size) << "a held stage is not appended again";
  EXPECT_EQ(held->status, status::passed);

  auto& avatars = user.data().avatarList;
  const auto all = data::rowsAs<data::AvatarRecord>(ds.getAll("avatar"));
  // The avatar is searched for and not named, so the test does not depend on which avatars a fresh
  // record holds. The assertion after it guards the dereferences that follow.
  const auto missing = std::find_if(all.begin(), all.end(), [&](const auto& a) {
    return std::find(avatars.begin(), avatars.end(), a) == avatars.end();
  });
  ASSERT_NE(missing, all.end());
  call("add", "avatar", (*missing)->code);
  EXPECT_EQ(avatars.back(), *missing);
  EXPECT_EQ((*missing)->status, status::sale);
  EXPECT_TRUE(BADGE().has("avatar", (*missing)->id));
}

TEST_F(UserResourceTest, SafesAndDisplayOnlyEntriesChangeNothing) {
  // The whole record is compared as JSON, so a change in any saved field would show, not just one
  // in the safe or the items.
  const Json before = user.data().toJson();
  EXPECT_EQ(call("add", "item#safe=1"), nullptr);
  EXPECT_EQ(call("set", "safe#safe_1=3"), nullptr);
  EXPECT_EQ(user.data().toJson(), before);
  // Entries of type "attr" are the caller's to apply: the data-set lookup refuses them.
  EXPECT_EQ(errorOf([&] { call("add", "attr#chatlv=1"); }), "[_DS] load: 無法載入資料源: src.data.attr");
  EXPECT_EQ(user.data().toJson(), before);
}

TEST_F(UserResourceTest, PaymentsTakeEitherSignAndCountBrokenPlayers) {
  user.data().setCoin(100);
  // The sign of a price does not matter: 10 leaves 90 of 100, and -40 leaves 50. The result tells
  // whether the player went broke, which is why it is false here.
  EXPECT_EQ(call("paid", "coin=10", true), false);
  EXPECT_EQ(coin(), 90);
  call("paid", "coin=-40");
  EXPECT_EQ(coin(), 50);

  user.data().setCoin(0);
  EXPECT_EQ(call("paid", "coin=10", true), true);
  EXPECT_EQ(coin(), 0);
  EXPECT_TRUE(game->isBroken);
  EXPECT_NE(logText().find("BROKEN!!"), std::string::npos);
  // A second failed payment raises the total and the current run together. `stat` is a reference,
  // so the checks further down read live values.
  call("paid", Json{{"coin", 10}}, true);
  const Json& stat = user.data().stat;
  EXPECT_EQ(stat["brokenTotal"], 2);
  EXPECT_EQ(stat["brokenCombo"], 2);
  EXPECT_EQ(stat["brokenComboMax"], 2);

  // Outside stage and ranked matches the player is still broken, but the match is not marked.
  morvane::GameOptions friendly;
  friendly.mode = "pvf";
  engine->initGame(friendly);
  // The mark is preset to true to show that a friendly match clears it, although the call returns
  // true and brokenTotal still goes up to 3.
  game->isBroken = true;
  EXPECT_EQ(call("checkBroken", "coin=-1"), true);
  EXPECT_FALSE(game->isBroken);
  EXPECT_EQ(stat["brokenTotal"], 3);
  EXPECT_EQ(call("checkBroken", "coin=1"), false) << "no negative entry";
  // One coin is enough for a false answer. The check asks whether coins are at zero while the
  // entry is negative, not whether the price could be met.
  user.data().setCoin(1);
  EXPECT_EQ(call("checkBroken", "coin=-1"), false) << "coins left";
  EXPECT_EQ(stat["brokenTotal"], 3);
}

TEST_F(UserResourceTest, PriceChecksListEveryShortageWithoutChangingAnything) {
  user.data().setCoin(0);
  user.data().setGem(0);
  // Every entry is checked even after the first has failed, and a shortage is held minus price,
  // here 0 - 100 and 0 - 10. The form with code and amount, used next, leaves the type empty.
  Json check = call("checkResourceEnough", "coin=100, gem=10");
  EXPECT_EQ(check["isEnough"], false);
  EXPECT_EQ(check["shortage"], (Json::array({{{"type", "coin"}, {"code", "coin"}, {"amount", -100}},
                                              {{"type", "gem"}, {"code", "gem"}, {"amount", -10}}})));
  EXPECT_EQ(check["price"].size(), 2u);
  check = call("checkResourceEnough", "coin", 10);
  EXPECT_EQ(check["shortage"], (Json::array({{{"type", ""}, {"code", "coin"}, {"amount", -10}}})));

  user.data().setCoin(5);
  user.data().setGem(3);
  item("booster_ans")->amount.set(9);  // only the item list's rows count as held
  EXPECT_EQ(call("checkResourceEnough", "item#booster_ans=2")["isEnough"], false);
  // Setting the amount also puts the row into the item list, and only from then on does the item
  // count toward a price.
  call("set", "item#booster_ans=2");
  const struct {
    Json args;
    bool enough;
  } cases[] = {
      {{"coin=5"}, true},
      {{"coin=-10"}, false},  // a negative price is as dear as a positive one
      {{"item", "gem", 3}, true},
      {{Json{{"coin", 5}, {"gem", 4}}}, false},
      {{"item#booster_ans=2"}, true},
      {{"item#booster_ans=3"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(user.call("checkResourceEnough", c.args)["isEnough"], c.enough) << c.args.dump();
  // The price of -10 is read as 10, so with 5 coins the shortage is 5 - 10 = -5.
  EXPECT_EQ(call("checkResourceEnough", "coin=-10")["shortage"][0]["amount"], -5);
  EXPECT_EQ(coin(), 5);
}

TEST_F(UserResourceTest, AResourceRequestThatFailsChangesNothing) {
  user.data().setCoin(5);
  // The first entry is valid and comes first, yet the coins stay at 5. All entries must therefore
  // be resolved before one is applied, or a request that fails would be half paid.
  EXPECT_EQ(errorOf([&] { call("add", "coin=5, item#nosuch=1"); }), "[_USER:setSingle] 找不到定義");
  EXPECT_EQ(coin(), 5);
  EXPECT_NE(logText().find("nosuch"), std::string::npos) << "the entry is logged";

  EXPECT_EQ(errorOf([&] { call("add", "item#chest_1=1, collection#nosuch"); }), "[_USER:setSingle] collection 找不到定義");
  EXPECT_FALSE(listed(item("chest_1")));
  EXPECT_EQ(errorOf([&] { call("add", Json{{"type", "collection"}, {"id", 99999}}); }),
            "[_USER:setSingle] collection 找不到定義");
  // A set with rows but no list of them in the record has nowhere to put the row.
  EXPECT_EQ(errorOf([&] { call("add", "coin=1, series#hunting=1"); }), "[_USER:setSingle] 找不到定義");
  EXPECT_EQ(coin(), 5);
  // The collection list is still empty too, so none of the refused requests left a partial trace.
  EXPECT_EQ(user.data().attrs.get("collection"), Json::array());
}

TEST_F(UserResourceTest, TotalsThatWouldNotBeFiniteKeepTheirValue) {
  // Twice 1e308 is beyond the largest double, about 1.8e308, and would become infinity. The second
  // add is dropped and the old total kept, for totals and for row amounts alike.
  call("add", "coin", 1e308);
  call("add", "coin", 1e308);
  EXPECT_EQ(coin(), 1e308);
  call("add", "gem", 1e308);
  call("add", "gem", 1e308);
  EXPECT_EQ(gem(), 1e308);
  call("add", "item", "chest_1", 1e308);
  call("add", "item", "chest_1", 1e308);
  EXPECT_EQ(item("chest_1")->amount.get(), 1e308);
  call("add", "skill", "math", 1e308);
  call("add", "skill", "math", 1e308);
  EXPECT_EQ(skill("math")->amount.get(), 1e308);
}

TEST_F(UserResourceTest, DisplayRecordsLayTheEntryOverTheirKind) {
  const Json info = call("getRsInfo", "coin=5, item#gem=2, safe, exp=3, attr#chatlv=1, attr#luck, item#chest_1=2, "
                                      "skill#math, collection#hunting_1, lottery#x");
  // The size is asserted first because the checks below index up to 9. The records come back in
  // the order of the entries.
  ASSERT_EQ(info.size(), 10u);
  EXPECT_EQ(info[0], (Json{{"pic", {{"path", "img/icon/coin.png"}, {"scale", 0.7}}},
                           {"name", "金幣"},
                           {"desc", "可用於參加比賽的入場費、購買知識和造型"},
                           {"type", "coin"},
                           {"code", "coin"},
                           {"amount", 5},
                           {"rs", "coin=5"}}));
  EXPECT_EQ(info[1]["pic"]["path"], "img/icon/gem.png");
  EXPECT_EQ(info[1]["amount"], 2);
  EXPECT_EQ(info[2]["name"], "保險箱");
  EXPECT_EQ(info[3]["pic"]["path"], "img/icon/exp.png");
  EXPECT_EQ(info[4]["displayAmount"], 3);
  EXPECT_EQ(info[4]["name"], "對話");
  EXPECT_EQ(info[5]["name"], "屬性");
  // The row is given 9 so that the 2 from the entry can be told from the row's own amount.
  item("chest_1")->amount.set(9);
  const Json chest = call("getRsInfo", "item#chest_1=2")[0];
  EXPECT_EQ(chest["name"], item("chest_1")->name);
  EXPECT_EQ(chest["effect"], item("chest_1")->effect.toJson());
  EXPECT_EQ(chest["amount"], 2) << "the entry's amount replaces the row's";
  EXPECT_EQ(info[7]["name"], skill("math")->name);
  EXPECT_EQ(info[8]["id"], ds.find("collection", "hunting_1")->id);
  // A type without display data gives just the parsed entry, with 1 as the default amount. Its
  // "rs" keeps the text as it was written, including the space after the comma.
  EXPECT_EQ(info[9], (Json{{"type", "lottery"}, {"code", "x"}, {"amount", 1}, {"rs", " lottery#x"}}));
}

TEST_F(UserResourceTest, SetSingleAppliesOneEntryByMode) {
  user.data().setCoin(10);
  EXPECT_EQ(call("setSingle", Json{{"type", "coin"}, {"code", "coin"}, {"amount", 3}}, "add"), 13);
  EXPECT_EQ(call("setSingle", Json{{"type", "coin"}, {"code", "coin"}, {"amount", 3}}, "set"), 3);
  // A text with two entries is refused, since this method applies one entry. errorOf gives "(no
  // error)" when nothing was thrown.
  EXPECT_NE(errorOf([&] { call("setSingle", "coin=1, gem=1", "add"); }), "(no error)");
}

// ---------------------------------------------------------------- levels

TEST_F(LevelsTest, TheCurveGivesEachLevelsSpan) {
  // `next` and `reached` are totals and `span` is their difference, so each level's `reached` is
  // the `next` of the one before. Spans are the next level to the power 2.81, rounded up: for
  // level 2, 3^2.81 is about 21.9 and gives 22, hence 8 + 22 = 30.
  const struct {
    double level, next, reached, span;
  } cases[] = {
      {1, 8, 0, 8},       {2, 30, 8, 22},   {3, 80, 30, 50},   {4, 173, 80, 93},
      {5, 327, 173, 154}, {6, 564, 327, 237}, {7, 909, 564, 345},
      {9999, 456'202'597'199'628, 456'202'597'199'628 - std::ceil(std::pow(10000, 2.81)),
       std::ceil(std::pow(10000, 2.81))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call("getUserExpInfo", c.level), Json::array({c.next, c.reached, c.span})) << c.level;
  // 9999 is the last level with a span, so 10000 is refused, and so is a level that is not whole.
  EXPECT_NE(errorOf([&] { call("getUserExpInfo", 10000); }), "(no error)");
  EXPECT_NE(errorOf([&] { call("getUserExpInfo", 2.5); }), "(no error)");
}

TEST_F(LevelsTest, OneGainPassesSeveralLevelsHandingOutEachPrize) {
  // 310 lies between 173, where level 5 begins, and 327, where it ends. The prizes of levels 2 to
  // 5 are all handed out by this one call, not just that of the last level.
  EXPECT_EQ(call("add", "exp", 310), true);
  EXPECT_EQ(lv(), 5);
  EXPECT_EQ(gem(), 1);
  EXPECT_EQ(skill("geography")->amount.get(), 1);
  EXPECT_EQ(item("booster_ans")->amount.get(), 2);
  EXPECT_EQ(item("booster_score")->amount.get(), 2);
  EXPECT_EQ(item("booster_time")->amount.get(), 0);
  EXPECT_TRUE(game->isLevelup);
}

TEST_F(LevelsTest, AHugeGainStopsAtTheLevelCapAndKeepsTheExperience) {
  // The climb has to stop at the cap, since the curve refuses higher levels, but the experience
  // itself is not cut down to match.
  EXPECT_EQ(call("add", "exp", 1e300), true);
  EXPECT_EQ(lv(), morvane::kLevelCap);
  EXPECT_EQ(user.data().exp(), 1e300);
  EXPECT_EQ(call("add", "exp", 1), false) << "no level past the cap";
  EXPECT_EQ(lv(), 9999);
}

TEST_F(LevelsTest, LevelPrizes) {
  const struct {
    double level;
    Json prize;
  } cases[] = {
      {0, nullptr},
      {1, nullptr},
      {2, {{"desc", "獎勵"}, {"gift", "gem=1"}}},
      {7, {{"desc", "『保險箱』 功能解鎖"}, {"gift", "item#safe=1"}}},
      {11, {{"desc", "獎勵"}, {"gift", "item#booster_ans=1"}}},
      {17, {{"desc", "獎勵"}, {"gift", "item#ticket=1"}}},
      {20, {{"desc", "獎勵"}, {"gift", "gem=1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(call("getLevelUpPrize", c.level), c.prize) << c.level;
  // Level 7 normally gives the safe. Once the flag says that the safe is known, the same level
  // gives boosters, so a prize must not be remembered from an earlier call.
  user.data().flag["tutorSafe"] = 1;
  EXPECT_EQ(call("getLevelUpPrize", 7)["gift"], "item#booster_score=2") << "read at call time";
  user.data().setLv(17);
  EXPECT_EQ(user.call("getLevelUpPrize")["gift"], "item#ticket=1") << "the current level by default";
}

TEST_F(LevelsTest, AllPrizesUpToALevelAreSummedByItem) {
  // Builds the expected list from codes and amounts. It is sorted by item id because arrays
  // compare in order, so the tables can name the items in any order. Skill cards and the safe do
  // not appear in the sums.
  const auto entries = [&](std::vector<std::pair<const char*, double>> sums) {
    std::vector<std::pair<int, Json>> list;
    for (const auto& [code, amount] : sums)
      list.push_back({item(code)->id, {{"id", item(code)->id}, {"type", "item"}, {"code", code}, {"amount", amount}}});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json out = Json::array();
    for (auto& e : list) out.push_back(e.second);
    return out;
  };
  const struct {
    double level;
    int tutorSafe;
    Json expected;
  } cases[] = {
      {0, 0, Json::array()},
      {0, 1, Json::array()},
      {6, 0, entries({{"gem", 1}, {"booster_ans", 2}, {"booster_score", 2}, {"booster_time", 2}})},
      {6, 1, entries({{"gem", 1}, {"booster_ans", 2}, {"booster_score", 2}})},
      {60, 0, entries({{"gem", 6}, {"chest_4", 10}, {"chest_5", 10}, {"chest_6", 5}, {"booster_ans", 7},
                       {"booster_score", 8}, {"booster_time", 8}, {"ticket", 7}})},
      {60, 1, entries({{"gem", 6}, {"chest_4", 10}, {"chest_5", 10}, {"chest_6", 5}, {"booster_ans", 7},
                       {"booster_score", 10}, {"booster_time", 8}, {"ticket", 7}})},
  };
  for (const auto& c : cases) {
    // The flag changes the sums: with it, level 7 counts booster_score=2 in place of the safe, so
    // the total up to level 60 rises from 8 to 10.
    user.data().flag["tutorSafe"] = c.tutorSafe;
    EXPECT_EQ(call("getAllLevelUpPrize", c.level), c.expected) << c.level << " " << c.tutorSafe;
  }
}

TEST_F(LevelsTest, UnlockRulesAndTheExchangeRate) {
  using Setup = std::function<void(Belongings&)>;
  // Each helper returns a function that runs later, in the loop, so the returned lambdas capture
  // by value. A reference to the helper's own parameter would be dead by then.
  const auto at = [](double level) { return [level](Belongings& w) { w.user.data().setLv(level); }; };
  const auto flag = [](const char* name) { return [name](Belongings& w) { w.user.data().flag[name] = 1; }; };
  const auto both = [](Setup a, Setup b) { return [a, b](Belongings& w) { a(w), b(w); }; };
  const Setup oneAns = [](Belongings& w) { w.item("booster_ans")->amount.set(1); };
  // The two answers exclude each other in every row. An animation is due when the condition is met
  // but the tutorial flag is not set; the flag turns that off. For "bank" and "skill" the flag
  // ends the animation without making the function count as unlocked.
  const struct {
    const char* name;
    Setup setup;
    bool needsAnimation, unlocked;
  } cases[] = {
      {"safe", at(6), false, false},
      {"safe", at(7), true, false},
      {"safe", both(at(7), flag("tutorSafe")), false, true},
      {"booster_ans", at(2), false, false},
      {"booster_ans", both(at(2), oneAns), true, false},
      {"booster_ans", both(oneAns, flag("tutorBoosterAns")), false, true},
      {"booster_score", at(5), true, false},
      {"booster_time", at(5), false, false},
      {"booster_time", at(6), true, false},
      {"booster", at(4), true, false},
      {"booster", flag("tutorBoosterTime"), false, true},
      {"bank", at(1), true, false},
      {"bank", flag("tutorBank"), false, false},
      {"item", at(1), false, false},
      {"item", [](Belongings& w) { w.call("add", "item#chest_1=1"); }, true, false},
      {"skill", at(1), false, false},
      {"skill", [](Belongings& w) { w.call("add", "skill#math=1"); }, true, false},
      {"skill", both(flag("tutorSkill"), [](Belongings& w) { w.call("add", "skill#math=1"); }), false, false},
      {"ticket", at(20), false, false},
  };
  for (const auto& c : cases) {
    // Flags and levels from the previous row would change the answers, so each row starts from a
    // reset record.
    user.reset();
    c.setup(*this);
    EXPECT_EQ(call("isFunctionNeedsUnlockAnimation", c.name), c.needsAnimation) << c.name << " at " << lv();
    EXPECT_EQ(call("isFunctionUnlocked", c.name), c.unlocked) << c.name << " at " << lv();
  }
  user.data().setLv(3);
  EXPECT_EQ(user.call("getGemCoinExchangeRate"), 1500);
}

// ---------------------------------------------------------------- knowledge cards

TEST_F(SkillCurveTest, CardsBonusAndPricePerLevel) {
  const struct {
    double lv, start, total, needs, bonus;
  } cases[] = {
      {0, 0, 1, 1, 0}, {1, 1, 7, 6, 2}, {2, 7, 23, 16, 4}, {3, 23, 55, 32, 5}, {4, 55, 111, 56, 6}, {5, 111, 200, 89, 7},
  };
  for (const auto& c : cases) {
    // The result is ordered total, start, needs, which differs from the order in the table.
    // `total` is start plus needs: level 2 goes from 7 to 7 + 16 = 23.
    EXPECT_EQ(call("getSkillExpInfo", c.lv), Json::array({c.total, c.start, c.needs})) << c.lv;
    EXPECT_EQ(call("getSkillLvPlus", c.lv), c.bonus) << c.lv;
  }
  // Coins are the level to the power 2.85, rounded up, times 50: for level 2 about 7.2 gives 8 *
  // 50 = 400, for level 5 about 98.2 gives 99 * 50 = 4950. In these rows gems are first asked for
  // at level 5.
  EXPECT_EQ(call("getSkillLevelupCost", 1), (Json{{"coin", 50}, {"gem", 0}}));
  EXPECT_EQ(call("getSkillLevelupCost", 2), (Json{{"coin", 400}, {"gem", 0}}));
  EXPECT_EQ(call("getSkillLevelupCost", 4), (Json{{"coin", std::ceil(std::pow(4, 2.85)) * 50}, {"gem", 0}}));
  EXPECT_EQ(call("getSkillLevelupCost", 5), (Json{{"coin", 4950}, {"gem", 2}}));
  EXPECT_NE(errorOf([&] { call("getSkillExpInfo", -1); }), "(no error)");
}

TEST_F(SkillCurveTest, TheBonusOfASubjectFollowsItsCardLevel) {
  // The lookup goes by card id and then uses the same curve as getSkillLvPlus, where level 2 gives
  // 4. Unknown ids and a missing argument give 0, so callers can add the result without checking.
  skill("history")->lv.set(2);
  EXPECT_EQ(call("getSkillPlus", skill("history")->id), 4);
  EXPECT_EQ(call("getSkillPlus", 0), 0);
  EXPECT_EQ(call("getSkillPlus", 999), 0);
  EXPECT_EQ(user.call("getSkillPlus"), 0);
}

// ---------------------------------------------------------------- collection series

// The piece codes of the first n series.
std::vector<std::vector<std::string>> seriesPieces(morvane::DS& ds, std::size_t n) {
  // Children are stored as ids and turned into codes here, because the tests add pieces by code.
  // Series keep the order of their rows, and fewer than n come back if there are not that many.
  std::vector<std::vector<std::string>> out;
  for (const auto& s : data::seriesRows(ds)) {
    if (out.size() == n) break;
    std::vector<std::string> codes;
    for (int id : s->children) codes.push_back(ds.get("collection", id)->code);
    out.push_back(codes);
  }
  return out;
}

TEST_F(SeriesTest, EveryCompletedSeriesPaysPearlsAndEveryFifthAGem) {
  user.data().setGem(0);
  // The count is reset first so that the fifth series completed below is also the fifth that is
  // counted, which decides when the gem is paid.
  call("resetCompleteSeriesCount");
  const auto series = seriesPieces(ds, 5);
  ASSERT_EQ(series.size(), 5u);
  for (std::size_t s = 0; s < series.size(); ++s) {
    ASSERT_EQ(series[s].size(), 4u);
    for (std::size_t p = 0; p < 4; ++p) {
      if (p == 3) {
        // With three of four pieces held the series must not yet be reported; the add that follows
        // completes it.
        EXPECT_EQ(call("checkCollectionSeriesCompleted", Json{{"code", series[s][p]}}), nullptr);
      }
      call("add", "collection#" + series[s][p]);
    }
    // Each series pays 10 pearls, so the sum is 50 after the fifth, and only that one adds a gem.
    EXPECT_EQ(item("pearl")->amount.get(), 10.0 * (s + 1)) << "after series " << s + 1;
    EXPECT_EQ(gem(), s == 4 ? 1 : 0) << "after series " << s + 1;
    // Any piece of a complete series finds it, not just the one that completed it.
    EXPECT_EQ(call("checkCollectionSeriesCompleted", Json{{"code", series[s][0]}})["id"],
              data::seriesRows(ds)[s]->id);
  }
  EXPECT_EQ(user.call("getCompleteSeriesCount"), 1);
  EXPECT_EQ(user.get("series").size(), 5u);
  EXPECT_EQ(user.get("collection").size(), 20u);
  EXPECT_EQ(BADGE().count("collection"), 20);

  call("add", "collection#" + series[0][0]);  // held already: nothing is paid again
  EXPECT_EQ(item("pearl")->amount.get(), 50);
  call("resetCompleteSeriesCount");
  EXPECT_EQ(user.call("getCompleteSeriesCount"), 0);
  EXPECT_EQ(call("checkCollectionSeriesCompleted", 5), nullptr);
  EXPECT_EQ(call("checkCollectionSeriesCompleted", "text"), nullptr);
}

TEST_F(SeriesTest, PiecesGivenBySetOrByIdCountAlike) {
  const auto series = seriesPieces(ds, 1)[0];
  // The amount is ignored for pieces: even "=0" gives the piece, since a piece is either held or
  // not.
  const Json first = call("set", "collection#" + series[0] + "=0");
  EXPECT_EQ(first["code"], series[0]) << "a piece looked up by its code gives its row";
  const int id = ds.find("collection", series[1])->id;
  // Giving a piece by id returns null, unlike the lookup by code, yet the piece is recorded, as
  // the next line reads 1.
  EXPECT_EQ(call("add", Json{{"type", "collection"}, {"id", id}}), nullptr);
  EXPECT_EQ(call("get", Json{{"type", "collection"}, {"id", id}}), 1);
  call("set", "collection#" + series[2]);
  call("set", "collection#" + series[3]);
  EXPECT_EQ(item("pearl")->amount.get(), 10);
  // The list holds ids in the order in which the pieces were gained, whichever form was used to
  // give them.
  EXPECT_EQ(user.get("collection"), Json::array({ds.find("collection", series[0])->id, id,
                                                 ds.find("collection", series[2])->id,
                                                 ds.find("collection", series[3])->id}));
}

TEST_F(SeriesTest, ARecordWithoutSeriesGetsTheListOnItsFirstPiece) {
  // A fresh record has no series entry and reads as 0, so the code that appends a completed series
  // needs the list created first. One piece of four completes nothing and pays nothing.
  ASSERT_EQ(user.get("series"), 0);
  call("add", "collection#" + seriesPieces(ds, 1)[0][0]);
  EXPECT_EQ(user.get("series"), Json::array());
  EXPECT_EQ(item("pearl")->amount.get(), 0);
}

TEST_F(SeriesTest, NewEntryChecks) {
  EXPECT_TRUE(call("checkNew", Json{{"type", "item"}, {"code", "chest_1"}}));
  call("add", "item#chest_1=1");
  // Adding and removing one leaves the amount at 0 but the row stays in the item list, and it is
  // the list that decides whether an item is new.
  call("add", "item#chest_1=-1");
  EXPECT_FALSE(call("checkNew", Json{{"type", "item"}, {"code", "chest_1"}})) << "held once, even at 0";
  EXPECT_TRUE(call("checkNew", Json{{"type", "skill"}, {"code", "math"}}));
  call("add", "skill#math=1");
  EXPECT_FALSE(call("checkNew", Json{{"type", "skill"}, {"code", "math"}}));
  const struct {
    Json entry;
    bool isNew;
  } cases[] = {
      {{{"type", "coin"}, {"code", "coin"}}, false},
      {{{"type", "gem"}, {"code", "gem"}}, false},
      {{{"type", "collection"}, {"code", "hunting_1"}}, true},
      {{{"type", "avatar"}, {"code", user.data().avatarList.front()->code}}, false},
      {{{"type", "avatar"}, {"code", "nosuch"}}, true},
      {{{"type", "stage"}, {"code", "nosuch"}}, false},
      {"item#chest_2", false},  // not a record
  };
  // Unknown codes are not treated alike: an avatar that is not held counts as new even if it does
  // not exist, while an unknown stage does not. Coins and gems are not new either.
  for (const auto& c : cases) EXPECT_EQ(call("checkNew", c.entry), c.isNew) << c.entry.dump();
}

}  // namespace
