// Items, safes, loot, categories and subjects, collection series and pieces, task templates.
#include "engine/text/utf8.hpp"
#include "lib/i18n.hpp"
#include "src/data/c1.hpp"
#include "src/data/challenge.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/data/loot.hpp"
#include "src/data/safe.hpp"
#include "src/data/skill.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/src/data/data_fixture.hpp"

#include <map>
#include <set>

namespace morvane::data::testing {
namespace {

TEST_F(GameData, ItemsAsTabled) {
  auto all = items(ds);
  ASSERT_EQ(all.size(), 24u);
  // Compares addresses: the list published under the global name must be the very list the data
  // set holds, not a copy that could drift from it.
  EXPECT_EQ(ds.published("_ITEM"), &ds.getAll("item"));

  auto gem = findItem(ds, "gem");
  EXPECT_EQ(gem->id, 1);
  EXPECT_EQ(gem->status, status::normal);
  EXPECT_EQ(gem->pic.path, "img/icon/gem.png");
  EXPECT_EQ(gem->effect.gift, "coin=500");
  auto ticket = findItem(ds, "ticket");
  EXPECT_EQ(ticket->id, 24);
  EXPECT_EQ(ticket->status, status::disabled);
  EXPECT_EQ(ticket->amount.get(), 0);
  EXPECT_EQ(ticket->effect.action, "ticket");
  EXPECT_EQ(findItem(ds, "chest_free")->status, status::invisible);

  auto gold = findItem(ds, "gold");
  EXPECT_EQ(gold->pic.toJson(), (Json{{"path", "img/item/gold.png"}, {"scale", 0.5}, {"offset", {0.0, 0.0}}}));
  auto boosterTime = findItem(ds, "booster_time");
  EXPECT_EQ(boosterTime->pic.toJson(),
            (Json{{"path", "img/item/booster_time.png"}, {"scale", 0.47}, {"offset", {0.0, -1.0}}}));

  // Rows a new player holds: neither disabled nor invisible, which is the gem alone.
  int held = 0;
  for (const auto& item : all) {
    EXPECT_EQ(item->type, "item");
    if (item->status != status::disabled && item->status != status::invisible) ++held;
  }
  EXPECT_EQ(held, 1);

  auto pearl = findItem(ds, "pearl");
  EXPECT_EQ(pearl->effect.item, 20);
  EXPECT_EQ(pearl->effect.gift, "gem=1");
  EXPECT_FALSE(pearl->price);
  auto dice2 = findItem(ds, "dice_2");
  EXPECT_EQ(dice2->effect.buffType, "drop");
  EXPECT_EQ(dice2->price->gem, 3);
  EXPECT_EQ(dice2->price->amount, 3);
  EXPECT_EQ(findItem(ds, "candle_1")->deprecated, 1);
  EXPECT_EQ(findItem(ds, "dice_1")->deprecated, 0);
  // The rarity range is optional: chest_3 carries the pair 2 and 5, while chest_free has no range
  // at all, which is different from a range of zeros.
  EXPECT_EQ(findItem(ds, "chest_3")->effect.rarity, (std::array<int, 2>{2, 5}));
  EXPECT_FALSE(findItem(ds, "chest_free")->effect.rarity);
  EXPECT_FALSE(findItem(ds, "chest_5")->price);
  EXPECT_EQ(findItem(ds, "chest_1")->pic.offset, (std::array<double, 2>{0, 3}));
}

// Writes through the data set by id and reads back through a row pointer taken beforehand, so it
// passes only if both reach the same record.
TEST_F(GameData, ItemCountsAreGuardedAndShared) {
  auto map = findItem(ds, "chest_2");
  ds.set("item", map->id, "amount", 7);
  EXPECT_EQ(map->amount.get(), 7);
  EXPECT_EQ(ds.get("item", map->id, "amount"), 7);
  // The count is not stored in the clear, so a memory search for it finds nothing.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&map->amount);
  // The needle is the byte pattern of the double 7.0, looked for inside the Guarded object itself.
  // std::search returns the end of the range when there is no match, hence the comparison with
  // bytes + sizeof(Guarded).
  double seven = 7;
  EXPECT_EQ(std::search(bytes, bytes + sizeof(Guarded), reinterpret_cast<const unsigned char*>(&seven),
                        reinterpret_cast<const unsigned char*>(&seven) + sizeof seven),
            bytes + sizeof(Guarded));
  // Ids start at 1 and follow row order, so the row with id n sits at index n - 1.
  EXPECT_EQ(ds.getAll("item")[map->id - 1], map);

  // A whole-number field takes only whole numbers it can hold; anything else is refused unchanged.
  ds.set("item", map->id, "status", status::isNew);
  // The samples fail for different reasons: 1e300 and -1e300 are far out of range, 2.5 has a
  // fraction, and 2^40 is whole but too big for a 32-bit int. The status was set to isNew just
  // before, so a partial write or a reset to another value would show.
  for (const Json& bad : {Json(1e300), Json(-1e300), Json(2.5), Json(std::int64_t{1} << 40)}) {
    EXPECT_EQ(errorOf([&] { ds.set("item", map->id, "status", bad); }), "[_DS] set: 欄位不可寫入: status")
        << bad.dump();
    EXPECT_EQ(map->status, status::isNew) << bad.dump();
  }
}

TEST_F(GameData, SafesAsTabled) {
  auto all = safes(ds);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(ds.published("_SAFE"), &ds.getAll("safe"));
  EXPECT_EQ(all[0]->desc, "★容量:200金幣    ★銀行上限:+0%");
  EXPECT_EQ(all[1]->desc, "★容量:1,000金幣    ★銀行上限:+20%");
  EXPECT_EQ(all[8]->desc, "★容量:2千萬金幣    ★銀行上限:+500%");
  // Flattens the three sheet indices in the order close, empty, open, so that one comparison
  // covers a safe's whole triple. The triples checked are runs of three: 4, 5, 6, then 7, 8, 9,
  // then 1, 2, 3.
  auto sheet = [](const SafeRecord& s) { return std::array{s.sheetIdx.close, s.sheetIdx.empty, s.sheetIdx.open}; };
  EXPECT_EQ(sheet(*all[0]), (std::array{4, 5, 6}));
  EXPECT_EQ(sheet(*all[3]), (std::array{7, 8, 9}));
  EXPECT_EQ(sheet(*all[8]), (std::array{1, 2, 3}));
  const double sizes[] = {200, 1000, 5000, 20000, 100000, 500000, 1000000, 5000000, 20000000};
  const int limits[] = {30, 36, 45, 55, 60, 75, 90, 120, 200};
  // A safe's coin field must equal its size. Exact comparison of these doubles is sound because
  // whole numbers up to 20,000,000 are represented without rounding.
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(all[i]->id, i + 1);
    EXPECT_EQ(all[i]->size, sizes[i]);
    EXPECT_EQ(all[i]->coin, sizes[i]);
    EXPECT_EQ(all[i]->bankLimit, limits[i]);
    EXPECT_EQ(all[i]->bankSpeed, 120);
  }
  EXPECT_EQ(all[0]->status, status::normal);
  EXPECT_EQ(all[1]->status, status::sale);
  for (int i = 2; i < 9; ++i) EXPECT_EQ(all[i]->status, status::disabled);
  EXPECT_EQ(all[8]->price.coin, all[7]->price.coin);
  EXPECT_EQ(all[8]->price.gem, 350);
}

// Below 10,000 the number keeps its digits with a thousands comma; from there the largest fitting
// unit is used, with one rounded decimal that is dropped when zero. So 1,040,000 is 1.04 and
// prints 1百萬, while 1,050,000 prints 1.1百萬. There is no separate unit for ten or a hundred 億,
// which is why 1,040,000,000 keeps its decimal as 10.4億. The sign plays no part in choosing the
// unit: -10,000 gives -1萬.
TEST(MoneyText, ShortFormsOfTheGameLanguage) {
  const std::pair<double, const char*> cases[] = {
      {200, "200"},         {1000, "1,000"},         {10000, "1萬"},        {100000, "10萬"},
      {1040000, "1百萬"},   {1050000, "1.1百萬"},    {1530000, "1.5百萬"},  {10400000, "1千萬"},
      {1e9, "10億"},        {1040000000, "10.4億"},  {10050000000, "100.5億"}, {1e11, "1000億"},
      {1e15, "1000兆"},     {1e16, "1京"},           {-10000, "-1萬"},      {-1234, "-1,234"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(moneyText(v), text) << v;
}

TEST_F(GameData, LootBoxesAsTabled) {
  auto& loot = ds.loadAs<LootSet>("loot");
  ASSERT_EQ(loot.rarity.size(), 5u);
  EXPECT_EQ(loot.rarity[4].tag, "超稀有");
  EXPECT_EQ(loot.rarity[4].color, "purple");
  ASSERT_EQ(loot.dropSkillByUserLv.size(), 35u);
  EXPECT_EQ(loot.dropSkillByUserLv[29], 450);  // level 30, the highest the draw reads
  ASSERT_EQ(loot.drawBox.size(), 5u);
  EXPECT_EQ(loot.data.size(), 5u);

  // After loading, an entry's luck is no longer its own weight but the sum of the weights before
  // it. In the first box the weights 5, 5, 5, 25 give the bounds 0, 5, 10, 15 and then 40. The
  // fourth box has seven entries and the others eight, so the size is asserted before indexing.
  const std::vector<std::vector<double>> lowerBounds = {
      {0, 5, 10, 15, 40, 55, 60, 80}, {0, 5, 10, 15, 40, 60, 65, 85}, {0, 5, 10, 35, 50, 55, 60, 80},
      {0, 10, 35, 45, 55, 60, 80},    {0, 16, 32, 48, 53, 68, 70, 85}};
  for (int r = 1; r <= 5; ++r) {
    const auto& box = loot.drawBox[r - 1];
    EXPECT_EQ(box->id, r);
    ASSERT_EQ(box->entries.size(), lowerBounds[r - 1].size()) << r;
    for (size_t i = 0; i < box->entries.size(); ++i) {
      const auto& e = *box->entries[i];
      EXPECT_EQ(e.luck, lowerBounds[r - 1][i]) << r << "/" << i;
      EXPECT_EQ(e.rarity, r);
      // Loading resolves an item entry's code to that item's id, so the loot set depends on the
      // item table. Entries of other types keep 0, which no item uses because ids start at 1.
      if (e.type == "item") EXPECT_EQ(e.itemid, findItem(ds, e.code)->id) << e.code;
      else EXPECT_EQ(e.itemid, 0);
      EXPECT_EQ(e.lv, e.type == "skill" ? 3 : 0) << e.code;
    }
  }
  EXPECT_EQ(loot.drawBox[4]->entries[5]->code, "gem");
  EXPECT_EQ(loot.drawBox[4]->entries[7]->amount, 1.8);
  EXPECT_EQ(loot.drawBox[0]->entries[3]->itemid, 15);  // chest_1
}

TEST_F(GameData, LootLoadErrors) {
  Json table = readDataFile("src/data/loot.json");
  Json heavy = table;
  // The third box's first weight is 5, so 6 lifts its total from 100 to 101 and the load is
  // refused. The message counts boxes from 1, so index 2 is reported as drawBox:3.
  heavy["drawBox"][2][0]["luck"] = 6;
  EXPECT_EQ(errorOf([&] { ds.load("loot", std::make_unique<LootSet>(heavy)); }), "幸運值設定錯誤, drawBox:3, 幸運值:101");
  Json unknown = table;
  // Only the code changes and the weights still add up, so the load gets past the total and fails
  // on the item lookup.
  unknown["drawBox"][1][3]["code"] = "chest_9";
  EXPECT_EQ(errorOf([&] { ds.load("loot", std::make_unique<LootSet>(unknown)); }), "loot.drawBox 找不到定義: chest_9");
  // A refused load must leave the set unloaded, and the valid load further down relies on starting
  // from that state.
  EXPECT_FALSE(ds.isLoaded("loot"));

  // Entries whose lower bounds come out of order (a negative weight lowers the running sum) are
  // sorted by their lower bound.
  Json unordered = table;
  // The two weights were 5 and 5; 30 and -20 also add up to 10, so the box total is unchanged and
  // the load is accepted. Sorting then moves chest_1 with bound 15 ahead of the coin entry with
  // bound 35, which the codes below confirm.
  unordered["drawBox"][0][1]["luck"] = 30;   // lower bounds 0, 5, 35, 15, 40 ...
  unordered["drawBox"][0][2]["luck"] = -20;
  auto& loot = ds.load("loot", std::make_unique<LootSet>(unordered));
  const auto& box = rowAs<DrawBox>(loot.data[0])->entries;
  std::vector<double> bounds;
  std::vector<std::string> codes;
  for (const auto& e : box) bounds.push_back(e->luck), codes.push_back(e->code);
  EXPECT_EQ(bounds, (std::vector<double>{0, 5, 15, 35, 40, 55, 60, 80}));
  EXPECT_EQ(codes, (std::vector<std::string>{"coin", "coin", "chest_1", "coin", "ancoin", "pearl", "collection_1",
                                             "skill_1"}));
}

TEST_F(GameData, CategoriesAndSubjectsMatchByNameWithinTheirTable) {
  auto cats = categories(ds);
  auto subjects = skills(ds);
  ASSERT_EQ(cats.size(), 6u);
  ASSERT_EQ(subjects.size(), 36u);
  // Two global names share one list: _C2 and _SKILL both point at the subject rows.
  EXPECT_EQ(ds.published("_C2"), &ds.getAll("skill"));
  EXPECT_EQ(ds.published("_SKILL"), &ds.getAll("skill"));
  EXPECT_EQ(ds.published("_C1"), &ds.getAll("c1"));
  EXPECT_EQ(cats[1]->code, "social science");
  EXPECT_EQ(ds.find("c1", "social science"), cats[1]);
  for (int c = 0; c < 6; ++c) {
    std::vector<int> ids;
    // Subjects are numbered in blocks of six: the category at index 0 owns ids 1 to 6, and the one
    // at index 5 owns 31 to 36.
    for (int s = 1; s <= 6; ++s) ids.push_back(c * 6 + s);
    EXPECT_EQ(cats[c]->children, ids);
  }
  // Each row gives a name, its category id and its subject id, with 0 for no match in that table.
  // 娛樂 is in both tables under different ids, 理科 only among the categories and 科學 only among the
  // subjects, so a lookup that mixed the tables would fail.
  const std::tuple<const char*, int, int> names[] = {
      {"娛樂", 5, 25}, {"生活", 6, 32}, {"理科", 1, 0}, {"科學", 0, 6}, {"數學", 0, 1}, {"未知", 0, 0}};
  for (auto [name, cat, subject] : names) {
    EXPECT_EQ(categoryIdByName(ds, name), cat) << name;
    EXPECT_EQ(skillIdByName(ds, name), subject) << name;
  }
  EXPECT_NE(ds.find("c1", "science"), nullptr);
  // The code science exists in both sets, as category 1 and subject 6, so a code identifies a row
  // only together with its set's name.
  EXPECT_EQ(ds.find("c1", "science")->id, 1);
  EXPECT_EQ(ds.find("skill", "science")->id, 6);

  auto food = subjects[35];
  EXPECT_EQ(food->code, "food");
  EXPECT_EQ(food->type, "skill");
  EXPECT_EQ(food->status, status::normal);
  EXPECT_EQ(food->pic.toJson(), (Json{{"path", "img/skill/36.png"}, {"scale", 0.33}, {"offset", {0.0, 0.0}}}));
  for (const Guarded* g : {&food->amount, &food->lv, &food->correct, &food->wrong}) EXPECT_EQ(g->get(), 0);
  ds.set("skill", 36, "lv", 3);
  EXPECT_EQ(food->lv.get(), 3);
  EXPECT_EQ(cats[5]->correct, 0);
}

TEST_F(GameData, SeriesAsTabled) {
  // A failed ASSERT inside the lambda returns from the lambda alone, so an unknown code is
  // reported, its null row is never dereferenced, and the remaining checks still run.
  auto check = [&](const char* code, int id, int rarity) {
    auto s = rowAs<SeriesRecord>(ds.find("series", code));
    ASSERT_TRUE(s) << code;
    EXPECT_EQ(s->id, id) << code;
    EXPECT_EQ(s->rarity, rarity) << code;
  };
  check("bag", 1, 1);
  check("fish", 12, 1);
  check("rabbit", 13, 2);
  check("hunting", 40, 4);
  check("dino", 54, 5);
  check("halloween", 55, 1);
  check("underwear", 63, 5);
  check("flower_1", 69, 1);
  EXPECT_EQ(seriesRows(ds).size(), 69u);
  EXPECT_EQ(ds.loadAs<SeriesSet>("series").rarity.size(), 5u);
  EXPECT_EQ(rowAs<SeriesRecord>(ds.find("series", "cat_phone"))->name, "低頭族");
}

TEST_F(GameData, CollectionPiecesLinkToTheirSeries) {
  auto all = pieces(ds);
  ASSERT_EQ(all.size(), 276u);
  const char* first[] = {"hunting_1", "hunting_2", "hunting_3", "hunting_4", "shogi_1",  "shogi_2",  "shogi_3",
                         "shogi_4",   "xiangqi_1", "xiangqi_2", "xiangqi_3", "xiangqi_4", "watch_1"};
  const char* names[] = {"老生常談之一", "老生常談之二", "老生常談之三", "老生常談之四", "忠武之銀",
                         "莊懿之桂",     "端潔之步",     "威凜之玉",     "戰象的「象」", "駿馬的「馬」",
                         "元帥的「帥」", "將軍的「將」", "遺落的手錶"};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(all[i]->code, first[i]);
    EXPECT_EQ(all[i]->name, names[i]);
  }
  auto hunting = rowAs<SeriesRecord>(ds.find("series", "hunting"));
  // Piece ids follow the order of the collection rows, not the series ids: hunting is series 40,
  // yet its pieces come first and take ids 1 to 4.
  EXPECT_EQ(hunting->children, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(all[0]->series, hunting);
  EXPECT_EQ(all[0]->rarity, 4);
  EXPECT_EQ(all[0]->type, "collection");
  EXPECT_EQ(all[12]->pic.toJson(), (Json{{"path", "img/collection/watch_1.png"}, {"scale", 0.46}, {"offset", {0.0, 0.0}}}));

  auto& set = ds.loadAs<CollectionSet>("collection");
  // Compares only the beginning of a rarity's id list. The size assertion comes first because
  // begin() + ids.size() would run past the end of a shorter list.
  auto starts = [&](int rarity, std::vector<int> ids) {
    const auto& index = set.idsOfRarity(rarity);
    ASSERT_GE(index.size(), ids.size());
    EXPECT_EQ(std::vector<int>(index.begin(), index.begin() + ids.size()), ids) << rarity;
  };
  starts(4, {1, 2, 3, 4});
  starts(3, {5, 6, 7, 8, 9, 10, 11, 12});
  starts(1, {13});
  // Rarities run from 1 to 5; a value just outside either end gives an empty list instead of an
  // error.
  EXPECT_TRUE(set.idsOfRarity(0).empty());
  EXPECT_TRUE(set.idsOfRarity(6).empty());

  // Four pieces per series, coded after it, with the series' rarity; every piece in one index.
  size_t indexed = 0;
  // The total is 69 series times four pieces, 276. A piece left out of the index or entered twice
  // would change the sum.
  for (int r = 1; r <= 5; ++r) indexed += set.idsOfRarity(r).size();
  EXPECT_EQ(indexed, 276u);
  for (const auto& s : seriesRows(ds)) {
    ASSERT_EQ(s->children.size(), 4u) << s->code;
    for (int k = 0; k < 4; ++k) {
      // Children are stored as ids, so 1 is subtracted to reach the row. The link is checked both
      // ways: the series lists the piece, and the piece points back to the same series object.
      auto piece = all[s->children[k] - 1];
      EXPECT_EQ(piece->code, s->code + "_" + std::to_string(k + 1));
      EXPECT_EQ(piece->series, s);
      EXPECT_EQ(piece->rarity, s->rarity);
    }
  }
}

// Display width in columns as the release checklist measures it (ambiguous characters wide).
int columns(const std::string& text) { return eng::utf8::displayWidth(text, true); }

TEST_F(GameData, CollectionTextsFitTheirLimits) {
  std::set<std::string> seen;
  for (const auto& piece : pieces(ds)) {
    EXPECT_FALSE(piece->name.empty()) << piece->code;
    EXPECT_FALSE(piece->desc.empty()) << piece->code;
    // A full-width character takes two columns, so 14 columns leave room for seven: the six
    // characters of 戰象的「象」 take 12.
    EXPECT_LE(columns(piece->name), 14) << piece->code;
    EXPECT_LE(columns(piece->desc), 100) << piece->code;
    // insert() reports false in second when the text is already in the set, so the failure names
    // the later of two pieces sharing a description.
    EXPECT_TRUE(seen.insert(piece->desc).second) << "repeated description: " << piece->code;
  }
}

// Loading pieces writes their ids into the series rows, which stay in place while the pieces are
// replaced. A reload must therefore reset the children before linking; appending alone would leave
// hunting with eight. The pointer taken before the reload still has to see the new links.
TEST_F(GameData, ReloadingPiecesKeepsFourChildrenPerSeries) {
  auto hunting = rowAs<SeriesRecord>(ds.find("series", "hunting"));
  ds.load("collection");
  auto old = pieces(ds)[0];
  ds.reload("collection");
  EXPECT_EQ(hunting->children, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(pieces(ds)[0], old);
  EXPECT_EQ(pieces(ds)[0]->series, hunting);

  // A piece whose series code has no row is refused, and the message gives both the missing series
  // and the piece that asked for it.
  Json orphan = Json::parse(R"([{"code":"ghost_1","series":"ghost"}])");
  EXPECT_EQ(errorOf([&] { ds.reload("collection", std::make_unique<CollectionSet>(orphan)); }),
            "[_DS] data/collection 找不到系列:\"ghost\" (ghost_1)");
}

TEST(TaskTemplates, SeventeenWithTheirGoals) {
  auto templates = loadChallenges();
  ASSERT_EQ(templates.size(), 17u);
  for (const auto& t : templates) {
    EXPECT_EQ(t.title, "");
    EXPECT_EQ(t.hard, 2);
    EXPECT_EQ(t.easy, 1);
    EXPECT_EQ(t.s, "");
  }
  EXPECT_EQ(templates[0].desc, "參加 %s 場 LIVE 比賽");
  EXPECT_EQ(templates[3].desc, "獲勝 %s 場");
  EXPECT_EQ(templates[14].desc, "消費一次");
  EXPECT_EQ(templates[16].desc, "發動 %s 次超能力");
  int withGap = 0;
  // The comparison adds 1 for a description containing two underscores in a row and 0 otherwise.
  // Such a gap is plain text, not the %s placeholder that receives the goal.
  for (const auto& t : templates) withGap += t.desc.find("__") != std::string::npos;
  EXPECT_EQ(withGap, 3);  // 3, 7 and 11 show an unfilled gap
}

// The task list fills every template with its goal through `_F`; one without a gap ignores it.
TEST(TaskTemplates, FoundationEveryTemplateFormatsWithEitherGoal) {
  morvane::testing::Runtime rt;
  const auto templates = loadChallenges();
  ASSERT_EQ(templates.size(), 17u);
  for (const auto& t : templates) {
    for (int goal : {t.hard, t.easy}) {
      std::string want = t.desc;
      // Builds the expected text without calling _F, by replacing the first %s with the goal in
      // decimal. Where there is no %s the description itself is expected, as with 消費一次.
      if (auto gap = want.find("%s"); gap != std::string::npos) want.replace(gap, 2, std::to_string(goal));
      std::string got;
      // got is declared outside the macro so it can be compared afterwards. If _F throws, the
      // failure is recorded with the description and the loop goes on to the next goal.
      EXPECT_NO_THROW(got = morvane::_F(t.desc, goal)) << t.desc;
      EXPECT_EQ(got, want) << t.desc;
    }
  }
  EXPECT_EQ(morvane::_F(templates[14].desc, templates[14].hard), "消費一次");
  EXPECT_EQ(morvane::_F(templates[3].desc, templates[3].hard), "獲勝 2 場");
}

}  // namespace
}  // namespace morvane::data::testing
