// Buffs, room prizes and deposits; the loot draws; the stage statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/worker.hpp"
#include "src/data/item.hpp"
#include "src/data/safe.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_USER/user_resource.hpp"
#include "tests/src/ext/match_fixture.hpp"

namespace {

using morvane::Json;
namespace data = morvane::data;
namespace status = data::status;

// A player "7" in a fresh stage match of the session's match engine.
struct Player : morvane::testing::MatchWorld {
  // The uid is set first because prize texts have the form "uid:prize". Only texts that begin with
  // "7:" count as this player's own in the tests below.
  Player() {
    user.data().attrs.set("uid", "7");
    startMatch("pve");
  }
  // Starts a new match record of that mode; `game` is then the published record.
  void startMatch(const std::string& mode) {
    morvane::GameOptions o;
    o.mode = mode;
    engine->initGame(o);
  }
  template <class... A>
  Json call(const std::string& op, A&&... args) {
    // Each argument becomes one element of the array that the method receives. A range such as [1,
    // 5] therefore arrives as a single nested argument, not as two numbers.
    return user.call(op, Json::array({Json(std::forward<A>(args))...}));
  }
  double held(const char* code) { return call("get", "item", code).get<double>(); }
};

// ---------------------------------------------------------------- buffs

using BuffTest = Player;

TEST_F(BuffTest, BuffsApplyInStageMatchesAndUseUpOneMatch) {
  const struct {
    const char* mode;
    const char* kind;  // buff kind, its item and count
    const char* item;
    double count, value, want, countAfter;
  } cases[] = {
      {"pvf", "coin", "crystal_1", 2, 100, 100, 2},   // a duel: no buff
      {"live", "exp", "candle_2", 2, 15, 15, 2},
      {"pve", "coin", "crystal_1", 2, 0, 0, 1},        // 0 still uses a match up
      {"pve", "exp", "candle_2", 2, 15, 17, 1},        // ceil(16.5)
      {"pvp", "coin", "crystal_1", 1, 100, 110, 0},    // exactly 110, not 111
      {"pve", "drop", "dice_2", 2, 1, 3, 1},
      {"pve", "score", "compass", 1, 40, 40, 0},
      {"pve", "coin", "crystal_1", 0, 100, 100, 0},    // no buff in force
  };
  // The count falls by one in the "pve" and "pvp" rows and stays as it was in the "pvf" and "live"
  // rows. The compass row uses up its match although the 40 comes back unchanged, so the count
  // must not depend on the amount having grown.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.kind);
    startMatch(c.mode);
    auto& buff = user.data().buff;
    // Id and count are both rewritten for each row, because the player's record is shared by the
    // whole loop and an earlier row may have used its count up.
    buff[std::string(c.kind) + "_id"] = data::findItem(ds, c.item)->id;
    buff[std::string(c.kind) + "_count"] = c.count;
    // Subtracting 32 turns a lower-case ASCII letter into its capital, so "coin" gives "C" and
    // "oin" and the method called is useBuffCoin. A kind must therefore start with a lower-case
    // letter.
    std::string op = std::string("useBuff") + static_cast<char>(c.kind[0] - 32) + (c.kind + 1);
    // The rounding needs care: 15 with a tenth more is 16.5 and goes up to 17, but 100 * 1.1 in
    // doubles is slightly above 110, and a bare ceil of that would give 111.
    EXPECT_EQ(call(op, c.value), c.want);
    EXPECT_EQ(buff[std::string(c.kind) + "_count"], c.countAfter);
  }
}

TEST_F(BuffTest, StreakMultiplier) {
  // Each win after the first in a row adds 0.2, so 3 gives 1 + 2 * 0.2 = 1.4 and 5 gives 1.8. Null
  // and 0 count like a streak of 1, so the factor does not drop below 1 for them.
  for (auto [combo, want] : {std::pair{Json(nullptr), 1.0}, {Json(0), 1.0}, {Json(1), 1.0}, {Json(3), 1.4}, {Json(5), 1.8}})
    EXPECT_EQ(call("getCoinPlusByCombo", combo), want) << combo;
}

// ---------------------------------------------------------------- room prizes

struct OnlinePrizeTest : Player {
  // This is the worker in which the prize methods keep the "freePrize" job, so the tests can both
  // prepare that job and read back what a call did to it.
  morvane::Worker& jobs = morvane::worker();
  OnlinePrizeTest() {
    // Two chest_3 are stocked so that a pledge visibly leaves one behind, and a second chest
    // coming back can be told from none coming back.
    rt.engine.wall().set(1'000'000);
    call("add", "item#chest_3=2");
  }
  // The free-chest job with `amount` chests, `spent` seconds into the wait for the next one.
  void freeJob(double amount, double spent) {
    // The old job is removed first so that amount and elapsed time come from the arguments alone,
    // even when a test calls this several times. A speed of 28800 seconds is eight hours a chest.
    jobs.removeJob("freePrize");
    jobs.addJob({.id = "freePrize", .limit = 3, .speed = 28800, .amountStart = amount, .preRun = spent});
  }
};

TEST_F(OnlinePrizeTest, InfoReadsOnlyOneChestOfAKnownSponsor) {
  EXPECT_TRUE(call("getOnlinePrizeInfo", "abc").is_null());
  const Json info = call("getOnlinePrizeInfo", "42:item#chest_2=1");
  EXPECT_EQ(info["code"], "chest_2");
  EXPECT_EQ(info["uid"], "42");
  EXPECT_EQ(info["amount"], 1);
  // These texts carry a valid sponsor but not exactly one chest: a currency, five chests, an item
  // that is no chest, chest_9, two entries, and nothing at all. Each must read as null, so a
  // caller can take any non-null answer as a single chest.
  for (const char* other : {"7:gem=99999", "7:item#chest_2=5", "7:item#pearl=1", "7:item#chest_9=1",
                            "7:item#chest_1=1,item#chest_2=1", "7:"})
    EXPECT_TRUE(call("getOnlinePrizeInfo", other).is_null()) << other;
}

TEST_F(OnlinePrizeTest, APledgedChestGoesIntoEscrowAndComesBackOnce) {
  // The text names uid 42 while the player is 7, so neither the chests nor the escrow field may
  // change.
  call("removeOnlinePrize", "42:item#chest_3=1");  // another player's prize
  EXPECT_EQ(held("chest_3"), 2);
  EXPECT_EQ(game->prizeMortgage, "");

  call("removeOnlinePrize", "7:item#chest_3=1");
  EXPECT_EQ(held("chest_3"), 1);
  EXPECT_EQ(game->prizeMortgage, "7:item#chest_3=1");
  // An argument that names no known place is refused and must leave the escrow alone. The next
  // call shows this, as the chest can still be fetched.
  EXPECT_FALSE(call("returnsOnlinePrize", "other").get<bool>());
  EXPECT_TRUE(call("returnsOnlinePrize").get<bool>());
  EXPECT_EQ(held("chest_3"), 2);
  EXPECT_EQ(game->prizeMortgage, "");
  EXPECT_FALSE(call("returnsOnlinePrize").get<bool>());

  // Committed to a match: given back on a draw, but only once, and the room's copy stays.
  call("removeOnlinePrize", "7:item#chest_3=1");
  // This plays the part of the match start, which moves the pledge from prizeMortgage to
  // prizeReserved. The second refund below is refused although prizeReserved still holds the same
  // text, so the memory of a pledge has to live outside the room's fields.
  game->prizeReserved = game->prizeMortgage;
  game->prizeMortgage.clear();
  EXPECT_TRUE(call("returnsOnlinePrize", "reserved").get<bool>());
  EXPECT_EQ(game->prizeReserved, "7:item#chest_3=1");
  EXPECT_FALSE(call("returnsOnlinePrize", "reserved").get<bool>());
  EXPECT_EQ(held("chest_3"), 2);
  ASSERT_NE(std::count(rt.log.begin(), rt.log.end(), "[_USER] returnsOnlinePrize"), 0);
}

TEST_F(OnlinePrizeTest, ForgedOrSpentPrizesGiveNothingBack) {
  // The gem total is taken before any refund is tried, so that the check at the end covers every
  // refused text above it.
  const double gems = user.data().gem();
  // None of these three texts was preceded by a call to removeOnlinePrize. A well-formed text in
  // either field is not enough for a refund; it needs a pledge made by this player.
  game->prizeReserved = "7:gem=99999";  // written into the room by a peer
  EXPECT_FALSE(call("returnsOnlinePrize", "reserved").get<bool>());
  game->prizeReserved = "7:item#chest_3=1";  // never pledged on this device
  EXPECT_FALSE(call("returnsOnlinePrize", "reserved").get<bool>());
  game->prizeMortgage = "7:item#chest_3=1";
  EXPECT_FALSE(call("returnsOnlinePrize").get<bool>());
  // A pledge spent in a match with a winner is not given back afterwards.
  call("removeOnlinePrize", "7:item#chest_3=1");
  // The reserved text is a real pledge this time, and forgetOnlinePrize alone makes the refund
  // fail. The chest stays spent: 2 at the start, 1 at the end.
  game->prizeReserved = game->prizeMortgage;
  call("forgetOnlinePrize");
  EXPECT_FALSE(call("returnsOnlinePrize", "reserved").get<bool>());
  EXPECT_EQ(user.data().gem(), gems);
  EXPECT_EQ(held("chest_3"), 1);
}

TEST_F(OnlinePrizeTest, AFreeChestKeepsTheTimeSpentTowardTheNext) {
  // Free chests are paid from the job, not from the item list. Three of eight hours have passed,
  // so 28800 - 10800 = 18000 seconds remain, and taking a chest must not restart that wait. The
  // fmod drops whole waits, since the countdown may also cover further missing chests.
  freeJob(2, 3 * 3600);  // three hours into the eight-hour wait
  call("removeOnlinePrize", "7:item#chest_free=1");
  auto job = jobs.getJob("freePrize");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->amount, 1);
  EXPECT_EQ(std::fmod(job->countdown, 28800), 5 * 3600);
  EXPECT_TRUE(call("returnsOnlinePrize").get<bool>());
  EXPECT_EQ(jobs.getJob("freePrize")->amount, 2);

  // The job is refilled to 3 between pledge and refund, as if the wait had ended meanwhile. The
  // returned chest must not lift the amount above the limit.
  freeJob(3, 0);  // full: giving back keeps it full
  call("removeOnlinePrize", "7:item#chest_free=1");
  freeJob(3, 0);
  EXPECT_TRUE(call("returnsOnlinePrize").get<bool>());
  EXPECT_EQ(jobs.getJob("freePrize")->amount, 3);

  freeJob(0, 600);  // none left: starts at 0, never below
  call("removeOnlinePrize", "7:item#chest_free=1");
  EXPECT_EQ(jobs.getJob("freePrize")->amount, 0);

  // With no job the stock is taken as 3, so the pledge leaves 2. The job has to be created again
  // with its limit and speed, or no further chests would arrive.
  jobs.removeJob("freePrize");  // a missing job counts as full
  call("removeOnlinePrize", "7:item#chest_free=1");
  job = jobs.getJob("freePrize");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->amount, 2);
  EXPECT_EQ(job->limit, 3);
  EXPECT_EQ(job->speed, 28800);
}

TEST_F(OnlinePrizeTest, DepositCountsOwnedSafesOnceTheSafeWasIntroduced) {
  auto safe = morvane::rowAs<data::SafeRecord>(ds.find("safe", 1));
  ASSERT_TRUE(safe);
  // The list holds the same row as `safe`, so the later changes of status and coins are seen
  // without putting the row in again.
  user.data().safeList = {safe};
  safe->status = status::normal;
  safe->coin = 300;
  EXPECT_EQ(call("getDeposit"), 0);
  // The safe already held 300 coins in the call before; only this flag makes them count. A locked
  // safe counts as 0 even with the flag set.
  user.data().flag["tutorSafe"] = 1;
  EXPECT_EQ(call("getDeposit"), 300);
  safe->status = status::locked;
  EXPECT_EQ(call("getDeposit"), 0);
}

// ---------------------------------------------------------------- loot draws

struct LotteryTest : Player {
  // A fixed seed makes the draws repeat from run to run, so a failure at some draw index can be
  // reproduced.
  LotteryTest() { rt.engine.rng().seed(2024); }
  Json range(int lo, int hi) { return Json::array({lo, hi}); }
};

TEST_F(LotteryTest, RarityRepeatGuardAndPityOverTenThousandDraws) {
  // The mix matters: {1, 3} cannot give a 5, so the counter runs on through it, and {0, 9} must be
  // clamped to 1 to 5.
  const std::vector<std::pair<int, int>> ranges = {{1, 5}, {1, 3}, {4, 5}, {2, 5}, {3, 5}, {0, 9}};
  double since = 0;  // draws since the last 5, as the record's counter 5 must hold it
  int fives = 0, pity = 0;
  for (int i = 0; i < 10000; ++i) {
    const auto [lo, hi] = ranges[static_cast<std::size_t>(i) % ranges.size()];
    const int r = call("getLotteryRarity", range(lo, hi)).get<int>();
    const int low = std::clamp(lo, 1, 5), high = std::clamp(hi, 1, 5);
    ASSERT_GE(r, low) << i;
    ASSERT_LE(r, high) << i;
    if (r == 5) {
      // At least seven other draws lie between two fives, and this holds even for {4, 5}, where
      // half the range is a 5.
      ASSERT_GE(since, 7) << "a 5 within seven draws of the last, draw " << i;
    }
    // `since` still excludes the current draw here, so a 5 is due once 18 draws have passed
    // without one. If the due draw falls on {1, 3}, it waits for the next range that reaches 5.
    if (high == 5 && since >= 18) {
      ASSERT_EQ(r, 5) << i;
      ++pity;
    }
    fives += r == 5;
    since = r == 5 ? 0 : since + 1;
    // Index 4 is the counter for rarity 5. It grows on every draw that is not a 5, whatever the
    // range, and returns to 0 on a 5.
    ASSERT_EQ(user.data().attrs.get("lottery")[4], since);
  }
  // Both totals guard the test itself: without them the checks inside the loop could pass by never
  // being reached.
  EXPECT_GT(fives, 100);
  EXPECT_GT(pity, 0);
}

TEST_F(LotteryTest, ChestsDrawTheirCountInTheirRangeAndNeverAChest) {
  for (int i = 0; i < 300; ++i) {
    const Json drops = call("getLottery", "item#chest_4=1");
    ASSERT_EQ(drops.size(), 4u);
    for (const Json& d : drops) {
      // An entry may lack a code, so the lookup falls back to an empty text instead of throwing.
      EXPECT_FALSE(d.value("code", Json("")).get<std::string>().starts_with("chest_")) << d;
      if (d.contains("rarity")) {
        EXPECT_GE(d["rarity"].get<int>(), 3) << d;
      }
      EXPECT_TRUE(d.contains("isNew"));
    }
  }
  // A tampered count is held to 100 chests.
  EXPECT_EQ(call("getLottery", "item#chest_6=1000000000").size(), 600u);
  // The same cap of 100 holds when the draw is called directly, where one unit is one drop.
  // Through chest_6 it gives 100 * 6 = 600.
  EXPECT_EQ(call("getSingleLottery", 1e9, range(1, 3), nullptr).size(), 100u);
}

TEST_F(LotteryTest, NoPieceTwiceInOneCallAndNoneAlreadyOwned) {
  user.data().attrs.set("collection", Json::array({1, 2, 3}));
  for (int call_ = 0; call_ < 20; ++call_) {
    // The set starts empty for each call, since repeats are excluded only within one call; nothing
    // here adds the drawn pieces to the collection.
    std::set<int> pieces;
    for (const Json& d : call("getLottery", "item#chest_6=20")) {
      if (d["type"] != "collection") continue;
      const int id = d["id"].get<int>();
      EXPECT_GT(id, 3);
      EXPECT_TRUE(pieces.insert(id).second) << "piece " << id << " twice";
    }
  }
  // Every piece of the rarity excluded: a skill card of that rarity instead.
  const Json skill = call("getLotteryCollection", Json{{"type", "collection"}, {"rarity", 9}, {"amount", 1}});
  EXPECT_EQ(skill["type"], "skill");
  EXPECT_EQ(skill["rarity"], 9);
}

TEST_F(LotteryTest, SkillEntriesByLevel) {
  user.data().setLv(2);
  for (int i = 0; i < 3000; ++i)
    for (int r = 1; r <= 5; ++r) {
      // A box may give null, which is allowed. What must not appear at level 2 is a skill entry,
      // in 15,000 draws over all five rarities.
      const Json d = call("drawtLotteryRarityBox", r, nullptr);
      if (!d.is_null()) {
        ASSERT_NE(d["type"], "skill") << d;
      }
    }
  const struct {
    double lv;
    Json amount;
    double want;
  } cases[] = {{10, 1.3, 17}, {10, nullptr, 13}, {10, 1, 13}, {30, 1, 0}, {31, 1, 0}, {0, 1, 1}};
  // The amount at level 30 is measured once and not written out, and a `want` of 0 in the table
  // stands for it. Levels 30 and 31 must give the same, so growth ends at 30.
  const double atCap = [&] {
    user.data().setLv(30);
    return call("getLotterySkill", Json{{"type", "skill"}, {"amount", 1}})["amount"].get<double>();
  }();
  EXPECT_GT(atCap, 13);
  for (const auto& c : cases) {
    user.data().setLv(c.lv);
    Json entry{{"type", "skill"}};
    // An entry without an amount must act like one with amount 1: both give 13 at level 10. An
    // amount of 1.3 gives 17, the next whole number above 13 * 1.3 = 16.9.
    if (!c.amount.is_null()) entry["amount"] = c.amount;
    const Json out = call("getLotterySkill", entry);
    EXPECT_EQ(out["amount"], c.want ? c.want : atCap) << c.lv;
    EXPECT_TRUE(out["code"].is_string());
  }
  // The fallback when every try falls on an excluded entry.
  user.data().setLv(0);
  for (const Json& d : call("getLottery", nullptr, range(0, 9))) EXPECT_TRUE(d.contains("type"));
  // Eight tries that all fall on excluded chests give the fallback card without rarity.
  user.data().setLv(10);
  int fallbacks = 0;
  for (int i = 0; i < 150; ++i)
    for (const Json& d : call("getSingleLottery", 100, range(4, 5), "chest_"))
      if (!d.contains("rarity")) {
        EXPECT_EQ(d["type"], "skill");
        EXPECT_EQ(d["amount"], 13);
        ++fallbacks;
      }
  EXPECT_GT(fallbacks, 0);
}

// ---------------------------------------------------------------- stage statuses

struct StageStatusTest : Player {
  std::vector<std::shared_ptr<data::StageRecord>> stages() { return data::stages(ds); }
  bool listed(const std::string& code) {
    for (const auto& s : user.data().stageList)
      if (s->code == code) return true;
    return false;
  }
};

TEST_F(StageStatusTest, StatusesFollowTheWinCounts) {
  using Stages = std::vector<std::shared_ptr<data::StageRecord>>;
  // A case edits win counts, then compares the four rows of getStageStatus: current stage, current
  // quest, unlocked stage, unlocked quest. After that, `check` looks at the statuses left on the
  // stage rows and at the record's counters.
  const struct Case {
    const char* name;
    std::function<void(Stages&)> setup;
    const char *stage, *unlockStage;  // codes, "" for none
    int quest, unlockQuest;           // ids, 0 for none
    std::function<void(Stages&, const Json& stat)> check;
  } cases[] = {
      {"new player", [](Stages&) {}, "kyoto", "", 1, 0,
       [this](Stages& s, const Json& stat) {
         EXPECT_EQ(s[0]->status, status::finished);
         EXPECT_EQ(s[1]->status, status::normal);
         EXPECT_EQ(s[2]->status, status::locked);
         EXPECT_EQ(s[3]->status, status::locked);
         EXPECT_EQ(s[4]->status, status::disabled);
         EXPECT_TRUE(listed("new_york") && listed("paris"));
         EXPECT_FALSE(listed("athens"));
         EXPECT_EQ(stat["stage"], 2);
         EXPECT_EQ(stat["quest"], 1);
       }},
      {"a stage's only quest beaten", [](Stages& s) { s[1]->quest[0]->win = 2; }, "new_york", "kyoto", 1, 1,
       [](Stages& s, const Json&) {
         // The next stage is already returned as current but stays locked, with its first quest
         // disabled, while the beaten stage is reported as the unlock. The later case with a win
         // on that quest shows both becoming normal and no unlock being reported.
         EXPECT_EQ(s[2]->quest[0]->status, status::disabled);
         EXPECT_EQ(s[2]->status, status::locked);
         EXPECT_EQ(s[1]->status, status::passed);
         EXPECT_EQ(s[1]->quest[0]->status, status::passed);
         EXPECT_EQ(s[3]->status, status::locked);
         EXPECT_EQ(s[4]->status, status::locked);
       }},
      {"a middle quest beaten",
       [](Stages& s) {
         s[1]->quest[0]->win = 2;
         s[2]->quest[0]->win = 2;
       },
       "new_york", "new_york", 2, 1,
       [](Stages& s, const Json& stat) {
         EXPECT_EQ(s[2]->quest[0]->status, status::passed);
         EXPECT_EQ(s[2]->quest[1]->status, status::disabled);
         EXPECT_EQ(s[2]->quest[2]->status, status::disabled);
         EXPECT_EQ(s[1]->status, status::finished);
         // The beaten quest of kyoto, the beaten one of new_york and the current one make 3.
         EXPECT_EQ(stat["quest"], 3);
       }},
      {"a win over the goal is clamped", [](Stages& s) { s[1]->quest[0]->win = 9; }, "new_york", "kyoto", 1, 1,
       [](Stages& s, const Json&) { EXPECT_EQ(s[1]->quest[0]->win, 2); }},
      {"a current quest with wins",
       [](Stages& s) {
         s[1]->quest[0]->win = 2;
         s[2]->quest[0]->win = 1;
       },
       "new_york", "", 1, 0,
       [](Stages& s, const Json&) {
         EXPECT_EQ(s[2]->status, status::normal);
         EXPECT_EQ(s[2]->quest[0]->status, status::normal);
       }},
      {"every boss beaten",
       [](Stages& s) {
         for (auto& st : s)
           for (auto& q : st->quest) q->win = q->goal + 1;
       },
       "oslo", "oslo", 7, 7,
       [](Stages& s, const Json& stat) {
         // The number of quests is summed from the rows, so the case holds when the data gains or
         // loses quests. With nothing left to play, the last boss is both current and unlocked.
         int quests = 0;
         for (auto& st : s) quests += static_cast<int>(st->quest.size());
         EXPECT_EQ(stat["stage"], 16);
         EXPECT_EQ(stat["quest"], quests);
         EXPECT_EQ(s[15]->status, status::passed);
         EXPECT_EQ(s[15]->quest.back()->status, status::passed);
         EXPECT_EQ(s[14]->status, status::finished);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before the setup, so wins and statuses from the previous case do not leak
    // into this one.
    user.reset();
    Stages s = stages();
    c.setup(s);
    const Json out = call("getStageStatus");
    ASSERT_EQ(out.size(), 4u);
    // Null rows become "" and 0, the values that the table uses for none.
    const auto codeOf = [](const Json& row) { return row.is_null() ? std::string() : row["code"].get<std::string>(); };
    const auto idOf = [](const Json& row) { return row.is_null() ? 0 : row["id"].get<int>(); };
    EXPECT_EQ(codeOf(out[0]), c.stage);
    EXPECT_EQ(idOf(out[1]), c.quest);
    EXPECT_EQ(codeOf(out[2]), c.unlockStage);
    EXPECT_EQ(idOf(out[3]), c.unlockQuest);
    c.check(s, user.data().stat);
  }
}

TEST_F(StageStatusTest, AFinishedCampaignGivesNothingAndQuestHelpers) {
  auto s = stages();
  EXPECT_EQ(call("getFirstActiveQuest", "new_york")["id"], 1);
  EXPECT_TRUE(call("getFirstActiveQuest", nullptr).is_null());
  s[2]->quest[0]->win = 2;
  EXPECT_EQ(call("getFirstActiveQuest", 3)["id"], 2);
  call("getStageStatus");
  // kyoto is still first although new_york already has a beaten quest, because the search goes by
  // stage order and kyoto's own quest is unbeaten.
  EXPECT_EQ(call("getFirstActiveStage")["code"], "kyoto");

  // The last boss of a stage beaten in a match: the stage is passed.
  s[1]->quest[0]->win = 2;
  // unlockQuest takes no arguments and works on the stage and quest of the current match record,
  // so both must be set before the call.
  game->stage = s[1];
  game->quest = s[1]->quest[0];
  call("unlockQuest");
  EXPECT_EQ(s[1]->status, status::passed);

  for (auto& st : s)
    for (auto& q : st->quest) q->win = q->goal;
  // The status of the last stage makes the difference. With every boss beaten but this stage not
  // yet finished, the call still reports oslo; once it is finished, all four rows are null.
  s[15]->status = status::finished;
  const Json out = call("getStageStatus");
  for (const Json& v : out) EXPECT_TRUE(v.is_null());
}

}  // namespace
