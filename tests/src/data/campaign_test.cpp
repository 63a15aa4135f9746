// The rule table, the stages with their quests and the room looks.
#include "src/data/room.hpp"
#include "src/data/rule.hpp"
#include "src/data/stage.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/src/data/data_fixture.hpp"

#include <set>

namespace morvane::data::testing {
namespace {

TEST(RuleTable, FirstSixteenRowsAsTabled) {
  // `player` says only whether the rule row has such an entry; here it is set for levels 1, 3, 8
  // and 14, the stage levels among these sixteen.
  struct Row {
    int level;
    const char* qlv;
    int round, time, bet, expWin, expLose;
    bool player;
  };
  const Row rows[] = {
      {1, "1", 4, 10, 25, 2, 1, true},     {2, "1", 4, 10, 50, 2, 1, false},
      {3, "1,2", 4, 10, 50, 3, 1, true},   {4, "1", 4, 10, 100, 4, 1, false},
      {5, "1,2", 5, 10, 100, 5, 2, false}, {6, "1,2", 5, 10, 150, 10, 2, false},
      {7, "1,2", 5, 10, 150, 16, 2, false}, {8, "2", 5, 10, 100, 4, 1, true},
      {9, "2", 5, 10, 200, 8, 1, false},   {10, "2", 5, 10, 250, 8, 1, false},
      {11, "2", 5, 10, 300, 8, 1, false},  {12, "2", 5, 10, 350, 8, 1, false},
      {13, "2", 5, 8, 450, 8, 1, false},   {14, "2", 5, 10, 200, 5, 2, true},
      {15, "2", 5, 10, 500, 16, 2, false}, {16, "2", 5, 10, 600, 16, 2, false},
  };
  RuleTable table = RuleTable::load();
  // 97 is one level for each of the 16 stages plus one for each of the 81 quests.
  ASSERT_EQ(table.size(), 97);
  for (const Row& r : rows) {
    auto rule = table.level(r.level);
    ASSERT_TRUE(rule) << r.level;
    EXPECT_EQ(rule->qlv, r.qlv) << r.level;
    EXPECT_EQ(rule->round, r.round) << r.level;
    EXPECT_EQ(rule->time, r.time) << r.level;
    EXPECT_EQ(rule->bet, r.bet) << r.level;
    EXPECT_EQ(rule->expWin, r.expWin) << r.level;
    EXPECT_EQ(rule->expLose, r.expLose) << r.level;
    EXPECT_EQ(rule->player.has_value(), r.player) << r.level;
  }
  EXPECT_EQ(table.level(1)->ai, (std::vector<int>{60, 75, 2, 5}));
  EXPECT_EQ(table.level(1)->ai2, (std::vector<int>{2, 6, 45, 10, 5}));
  EXPECT_EQ(table.level(13)->ai, (std::vector<int>{45, 75, 1, 5}));
  EXPECT_EQ(table.level(13)->ai2, (std::vector<int>{1, 5, 47}));
  // Levels start at 1, and one outside the table gives a null pointer instead of throwing.
  EXPECT_EQ(table.level(0), nullptr);
  EXPECT_EQ(table.level(98), nullptr);
}

TEST(RuleTable, FoundationLoadingDeclaresTheGlobalRule) {
  morvane::testing::Runtime rt;  // debug: strict globals
  EXPECT_THROW(RULE(), ProgrammingError) << "not loaded yet";
  const RuleTable& loaded = loadRule();
  EXPECT_TRUE(globals().isDeclared("_RULE"));
  // Same address: the accessor hands out the table that loadRule() stored, so both names see one
  // object.
  EXPECT_EQ(&RULE(), &loaded);
  EXPECT_EQ(RULE().level(13)->time, 8);
  // Unsetting removes the value but the name stays declared, which is why findGlobal can return
  // null here without a strict-mode error.
  globals().global_unset("_RULE");
  EXPECT_EQ(findGlobal<RuleTable>("_RULE"), nullptr) << "a strict read of the declared name gives nothing";
}

TEST(RuleTable, LossExperienceSwitchesBetweenFiveAndSix) {
  // The result is not monotonic: a win of 4 costs 1, 5 costs 2, 6 costs 1 again and 10 is back at
  // 2. A formula that only ever rises with expWin would fail here.
  const std::pair<double, double> cases[] = {{2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 1}, {8, 1}, {10, 2}, {16, 2}, {17, 3}};
  for (auto [win, lose] : cases) EXPECT_EQ(defaultExpLose(win), lose) << win;

  // Json reads a list of pairs that begin with strings as an object, so this is a table keyed "1"
  // and "2".
  Json rows = {{"1", {{"qlv", "1"}, {"expWin", 5}}}, {"2", {{"qlv", "2"}, {"expWin", 6}, {"expLose", 4}}}};
  RuleTable table = RuleTable::fromJson(rows);
  // Row 1 states no expLose, so loading fills in the default for a win of 5.
  EXPECT_EQ(table.level(1)->expLose, 2);
  EXPECT_EQ(table.level(2)->expLose, 4);  // a row's own value stays
  EXPECT_EQ(table.toJson()["2"]["expLose"], 4);
}

TEST(RuleTable, AGapStopsTheLoad) {
  // Two rows must be keyed "1" and "2"; here "3" leaves level 2 undefined. A key that is no number
  // and a row that is no object end in the same message.
  Json gap = {{"1", {{"expWin", 2}}}, {"3", {{"expWin", 2}}}};
  EXPECT_EQ(errorOf([&] { RuleTable::fromJson(gap); }), "rule 沒有定義");
  Json badKey = {{"1", {{"expWin", 2}}}, {"two", {{"expWin", 2}}}};
  EXPECT_EQ(errorOf([&] { RuleTable::fromJson(badKey); }), "rule 沒有定義");
  Json notARow = {{"1", 7}};
  EXPECT_EQ(errorOf([&] { RuleTable::fromJson(notARow); }), "rule 沒有定義");
}

// Every stage and quest names a level; taken as each stage's quests then the stage, the levels
// are 1 to 97 in order, each named once, and every one has a rule row. Stage levels carry
// `player`, boss levels do not; each city's hardest bosses play faster.
TEST_F(GameData, RuleLevelsRunThroughTheCampaignInOrder) {
  RuleTable rules = RuleTable::load();
  int expected = 0;
  std::set<int> stageLevels;
  for (const auto& stage : stages(ds)) {
    for (const auto& q : stage->quest) {
      // The counter moves on before each comparison, so quests must be visited before their stage:
      // the first stage has no quests and takes level 1, the second has one quest at level 2 and
      // takes level 3 itself.
      EXPECT_EQ(q->rlv, ++expected) << stage->code << "/" << q->code;
      ASSERT_TRUE(rules.level(q->rlv));
      EXPECT_FALSE(rules.level(q->rlv)->player) << q->code;
    }
    EXPECT_EQ(stage->rlv, ++expected) << stage->code;
    ASSERT_TRUE(rules.level(stage->rlv));
    EXPECT_EQ(rules.level(stage->rlv)->player, 1) << stage->code;
    stageLevels.insert(stage->rlv);
  }
  EXPECT_EQ(expected, 97);
  // A set drops duplicates, so 16 entries prove that no two stages share a level.
  EXPECT_EQ(stageLevels.size(), 16u);

  // Only stage levels are compared, since bets do not rise from row to row: boss level 13 asks for
  // 450 and the stage at level 14 for 200.
  double lastStageBet = 0;
  for (const auto& stage : stages(ds)) {
    auto rule = rules.level(stage->rlv);
    EXPECT_GT(rule->bet, lastStageBet) << stage->code;  // entry fees rise through the campaign
    lastStageBet = rule->bet;
  }
  // Question levels rise with the campaign: from the tutorial's "1" to "4" in the last cities,
  // each city drawing no easier a top level than the one before.
  const std::set<std::string> qlvs = {"1", "1,2", "2", "2,3", "3", "3,4", "4"};
  // Question levels are single digits in rising order, so the last character of "2,3" is the top
  // level and characters compare like numbers.
  char topLevel = '1';
  for (int level = 1; level <= 97; ++level) {
    auto rule = rules.level(level);
    EXPECT_TRUE(qlvs.count(rule->qlv)) << level << ": " << rule->qlv;
    if (rules.level(level)->player) {
      EXPECT_GE(rule->qlv.back(), topLevel) << level;
      topLevel = rule->qlv.back();
    }
    EXPECT_TRUE(rule->time == 10 || rule->time == 8) << level;
    EXPECT_EQ(rule->ai.size(), 4u) << level;
    EXPECT_TRUE(rule->ai2.size() == 3 || rule->ai2.size() == 5) << level;
    // The file may override expLose, but no row departs from the default; changing expWin alone in
    // a row that states both breaks this.
    EXPECT_EQ(rule->expLose, defaultExpLose(rule->expWin)) << level;
  }
  EXPECT_EQ(topLevel, '4');
}

TEST_F(GameData, StagesAndQuestsAsTabled) {
  auto all = stages(ds);
  ASSERT_EQ(all.size(), 16u);
  // The published global and getAll() must be the same object, so progress written to a row is
  // visible through both.
  EXPECT_EQ(ds.published("_STAGE"), &ds.getAll("stage"));

  auto taipei = all[0];
  EXPECT_EQ(taipei->code, "taipei");
  EXPECT_EQ(taipei->type, "banner");
  EXPECT_EQ(taipei->status, status::finished);
  // An empty quest list is accepted here because the type is "banner"; a stage of the default type
  // without quests stops the load.
  EXPECT_TRUE(taipei->quest.empty());
  EXPECT_EQ(all[1]->status, status::isNew);
  EXPECT_EQ(all[2]->status, status::locked);
  EXPECT_EQ(all[3]->status, status::disabled);
  EXPECT_EQ(all[4]->desc, "希臘神話篇");
  EXPECT_EQ(all[3]->desc, std::nullopt);

  auto oslo = all[15];
  EXPECT_EQ(oslo->name, "奧斯陸");
  EXPECT_EQ(oslo->music, "play_boss_1");
  ASSERT_EQ(oslo->quest.size(), 7u);
  EXPECT_EQ(oslo->quest[6]->code, "odin");
  // Odin is the last quest of the last stage, and the stage itself takes the final level, 97.
  EXPECT_EQ(oslo->quest[6]->rlv, 96);
  EXPECT_EQ(oslo->quest[6]->goal, 10);
  EXPECT_EQ(oslo->map.path, "img/stage/oslo/m.jpg");
  EXPECT_EQ(oslo->map.scale, 0.59);
  EXPECT_EQ(oslo->stamp.path, "img/stage/oslo/t.png");

  const std::set<std::string> gradients = {"purple_1", "yellow_2", "yellow_3", "blue_3", "blue_5",
                                           "blue_6", "green_2", "black_1", "skies", "ash"};
  int quests = 0;
  for (const auto& stage : all) {
    EXPECT_EQ(stage->play, 0);
    EXPECT_EQ(stage->banner.path, "img/stage/" + stage->code + "/b.jpg");
    for (const auto& q : stage->quest) {
      ++quests;
      // The position comes from pointer arithmetic within the quest list, so q must stay a
      // reference; a copy would have an unrelated address.
      EXPECT_EQ(q->id, static_cast<int>(&q - &stage->quest[0]) + 1);
      EXPECT_EQ(q->type, "boss");
      // Each stage opens with just its first quest playable.
      EXPECT_EQ(q->status, q->id == 1 ? status::normal : status::disabled) << q->code;
      if (stage->code == "barcelona") EXPECT_EQ(q->filter, "") << q->code;
      else EXPECT_TRUE(gradients.count(q->filter)) << q->code << " " << q->filter;
      // Markers sit inside the map's clip box (255 x 390) with room for their disc.
      EXPECT_LE(std::abs(q->x + 1), 127 - 40) << q->code;
      // Half the box less the disc margin leaves 87 across and 148 down, so x may run from -88 to
      // 86 and y from -108 to 188.
      EXPECT_LE(std::abs(q->y - 40), 195 - 47) << q->code;
    }
  }
  EXPECT_EQ(quests, 81);
}

TEST_F(GameData, RoomsAreTheFixedSixThenOnePerStage) {
  auto all = rooms(ds);
  auto stageRows = stages(ds);
  // Six fixed rooms plus one for each of the 16 stages.
  ASSERT_EQ(all.size(), 22u);
  const char* fixed[] = {"default", "tutor", "world", "moon", "halloween", "xmas"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(all[i]->code, fixed[i]);
  EXPECT_EQ(all[0]->name, "世界舞台");
  EXPECT_EQ(all[0]->effect, "grid");
  EXPECT_EQ(all[0]->bg, (Json{{"t", "_IMG"}, {"texture", "img/theme/world/room.jpg"}, {"zindex", 1}, {"x", -5}}));
  EXPECT_EQ(all[3]->bg["y"], 0);
  EXPECT_EQ(all[5]->effect, "snow");
  EXPECT_EQ(all[5]->music, "play_2");

  for (size_t i = 0; i < stageRows.size(); ++i) {
    const auto& room = all[6 + i];
    // Stage rooms follow the fixed six in stage order, so the stage at index 0 becomes the room
    // with id 7. Adding a fixed room shifts all these ids.
    EXPECT_EQ(room->id, static_cast<int>(7 + i));
    EXPECT_EQ(room->code, stageRows[i]->code);
    EXPECT_EQ(room->name, std::nullopt);
    EXPECT_EQ(room->effect, std::nullopt);
    EXPECT_EQ(room->music, stageRows[i]->music);
    EXPECT_EQ(ds.loaded("room")->index.positionOf(room->code), room->id);
  }
  auto taipei = all[6];
  // A stage room gathers its filters from the stage's quests, and this stage has none.
  EXPECT_TRUE(taipei->filter.empty());
  EXPECT_EQ(taipei->bg["texture"], "img/stage/taipei/s.jpg");
  EXPECT_EQ(taipei->bg["zindex"], 1);
  ASSERT_TRUE(stageRows[0]->bg.is_object());
  EXPECT_EQ(taipei->bg["x"], stageRows[0]->bg["x"]);
  EXPECT_EQ(taipei->bg["y"], stageRows[0]->bg["y"]);

  auto barcelona = rowAs<RoomRecord>(ds.find("room", "barcelona"));
  // All quests of this stage share one filter, so the duplicates collapse into a single entry.
  EXPECT_EQ(barcelona->filter, std::vector<std::string>{""});
  auto newYork = rowAs<RoomRecord>(ds.find("room", "new_york"));
  EXPECT_EQ(newYork->filter, (std::vector<std::string>{"blue_3", "black_1", "blue_5"}));  // distinct, in order
}

TEST_F(GameData, StageLoadRules) {
  Json rows = Json::parse(R"([{"code":"a","type":"banner","banner":{"scale":0.32}},
                              {"code":"b","quest":[{"code":"x","rlv":1},{"code":"y","type":"chest"}]}])");
  // The flag passed as true selects the wide layout, which multiplies banner scales by 1.09, both
  // stated ones (0.32 to 0.3488) and the default (0.65 to 0.7085).
  auto& wide = ds.load("stage", std::make_unique<StageSet>(rows, true));
  auto a = rowAs<StageRecord>(wide.data[0]);
  EXPECT_DOUBLE_EQ(a->banner.scale, 0.32 * 1.09);
  EXPECT_EQ(a->banner.offset, (std::array<double, 2>{0, 0}));
  EXPECT_EQ(a->type, "banner");
  auto b = rowAs<StageRecord>(wide.data[1]);
  // A row without a type becomes a "map" stage, while a type that is stated, such as "chest" on
  // the second quest, is kept.
  EXPECT_EQ(b->type, "map");
  EXPECT_EQ(b->banner.scale, 0.65 * 1.09);
  EXPECT_EQ(b->quest[1]->type, "chest");
  EXPECT_EQ(b->quest[1]->status, status::disabled);

  // No type is stated, so the row counts as a map stage and must have quests, unlike row a above.
  Json noQuests = Json::parse(R"([{"code":"lonely"}])");
  EXPECT_EQ(errorOf([&] { ds.reload("stage", std::make_unique<StageSet>(noQuests, false)); }),
            "[_DS] data/stage 關卡:\"lonely\"未定義:\"quest\"");
  // The table was loaded before this reload, so a failed reload also drops the old rows instead of
  // keeping them.
  EXPECT_FALSE(ds.isLoaded("stage"));
}

TEST_F(GameData, ProgressLivesInTheSharedRowsUntilAReload) {
  auto kyoto = rowAs<StageRecord>(ds.find("stage", "kyoto"));
  ASSERT_TRUE(kyoto);
  ds.set("stage", kyoto->id, "status", status::passed);
  EXPECT_EQ(stages(ds)[1]->status, status::passed);
  // The search returns the very row already held, not a copy with equal fields.
  EXPECT_EQ(ds.getByField("stage", "status", status::passed), kyoto);
  ds.reload("stage");
  EXPECT_EQ(stages(ds)[1]->status, status::isNew);
  // The reload builds new rows from the file, while the held pointer keeps the old row alive with
  // its old status. Code that keeps a row across a reload must look it up again to see current
  // state.
  EXPECT_EQ(kyoto->status, status::passed);
}

}  // namespace
}  // namespace morvane::data::testing
