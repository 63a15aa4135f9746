// The match outcomes applied to the player record: coins, experience, drops, statistics, the boss log,
// the room prize, the result dialogs, the match log and the server unlock.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/driver/driver.hpp"
#include "engine/rooms/hub.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "server/database.hpp"
#include "src/data/avatar.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_game.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/src/ext/fin_standins.hpp"
#include "tests/src/ext/room_fixture.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::GameRecord;
using morvane::Json;
using Fault = morvane::server::Fault;

// Five rounds: `n` correct answers, then wrong ones.
morvane::AnswerList streak(int n) {
  // With n = 3 the codes are 1, 1, 1, 2, 2, so the best streak equals n. An n of 0 gives five
  // wrong answers, and an n above 5 still gives only five rounds.
  morvane::AnswerList list;
  for (int i = 0; i < 5; ++i) list.push_back(morvane::AnswerEntry{i < n ? 1 : 2, 3});
  return list;
}

// A session with a default player record "7" and its match engine.
struct Outcome : morvane::testing::SessionWorld {
  // The uid and the coins are set after load(), so each test starts as player "7" with 100 coins
  // whatever load() put into the record.
  Outcome() {
    session.load();
    user().set("uid", "7");
    user().data().setCoin(100);
  }

  // Looks the match up at each call instead of keeping a reference, so a test that starts several
  // matches reads the session's current one.
  GameRecord& g() { return *session.game; }
  morvane::SessionGame& engine() { return session.match(); }

  // A stage match with B = 10 over five rounds (no experience unless given), against the quest's
  // boss when a quest is named, else against a recorded opponent "r1".
  void stageMatch(const std::string& stage, std::optional<int> quest = std::nullopt, bool tutor = false) {
    // Must run before opponentStreak() and before a test sets answers, scores or a winner, because
    // these are written into the match that initGame() sets up. The rule values are merged after
    // initGame() for the same reason.
    morvane::GameOptions o;
    o.mode = "pve";
    o.stage = stage;
    if (quest) o.quest = *quest;
    if (tutor) o.isTutor = true;
    engine().initGame(o);
    // merge() returns the names of the values it refused, so an empty list means that all four are
    // in force. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(g().rule.merge(Json{{"bet", 10}, {"round", 5}, {"expWin", 0}, {"expLose", 0}}).empty());
    // The quest's boss already holds seat p2 when a quest is named. The recorded opponent is
    // seated only where that seat is still empty.
    if (!g().p2) {
      morvane::SeatOptions s;
      s.uid = "r1";
      s.name = "r1";
      s.isPlayer = true;
      s.pb = true;
      engine().setPlayer(s);
    }
  }
  // The opponent's answers, live and as its replay.
  void opponentStreak(int n) {
    // Needs a seated p2. The live answers and the replay are filled from one list, so the
    // opponent's best streak is the same whichever of the two an outcome reads.
    g().ab = streak(n);
    morvane::ReplayRecord replay;
    for (const auto& e : g().ab) replay.room.push_back(morvane::ReplayEntry{e->code, e->tick});
    g().p2->replay = replay;
  }
  // Calls the outcome by its name and fails the test, without stopping it, if the call left an
  // error. The record and the match are then ready to be checked.
  void outcome(const std::string& op) {
    run([&] { return user().call(op); });
    EXPECT_EQ(lastError, "") << op;
  }
  // A statistic that was never written reads as 0, so tests can check counters that no outcome has
  // touched yet.
  double stat(const char* name) { return user().data().stat.value(name, Json(0)).get<double>(); }
  void setStat(const char* name, double v) { user().data().stat[name] = v; }
  double held(const char* item) { return user().call("get", Json::array({"item", item})).get<double>(); }
  // Gives null when the outcome stored no such field, which is how the tests tell "no prize" from
  // an empty list.
  Json reward(const char* field) { return g().reward.value(field, Json()); }
};

// ---------------------------------------------------------------- coins

using MatchOutcomeCoins = Outcome;

// The 100 coins stand for the balance after the fee of 10 was paid. A win with a best streak of 5
// adds 36, giving 136, and shows 36 - 10 = 26. A loss against a best streak of 3 pays 8 more,
// giving 92, and shows -8 - 10 = -18. A disconnect shows only the 10 it pays, without the fee.
TEST_F(MatchOutcomeCoins, EachStageOutcomeWithABetOf10) {
  const struct {
    const char* op;
    int own, rival;  // best streaks
    double coins, shown;
  } cases[] = {
      {"win", 5, 0, 136, 26},       // K = 36
      {"win", 1, 0, 120, 10},       // K = 20
      {"win", 0, 0, 120, 10},
      {"lose", 0, 1, 100, -10},     // nothing more paid
      {"lose", 0, 3, 92, -18},      // 28 - 20 = 8 paid
      {"draw", 0, 3, 110, 0},       // the fee back
      {"giveup", 0, 1, 90, -20},    // 10 paid
      {"disconnect", 0, 1, 90, -10},
      {"calloff", 0, 1, 100, 0},
  };
  // Balance and play count are set again for each case, so no case builds on the result of the one
  // before.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.own) + "/" + std::to_string(c.rival));
    user().data().setCoin(100);
    setStat("playTotal", 0);  // the first win's drop is a gold bar, not coins
    stageMatch("kyoto");
    g().aa = streak(c.own);
    opponentStreak(c.rival);
    outcome(c.op);
    EXPECT_EQ(user().data().coin(), c.coins);
    EXPECT_EQ(reward("coin"), c.shown);
    EXPECT_FALSE(g().isBroken);
  }
}

TEST_F(MatchOutcomeCoins, CoinsNeverGoBelowZeroAndAnEmptyingLossIsBroken) {
  // A loss against a best streak of 3 costs 8 coins, as in the table above. With only 5 held the
  // balance stops at 0 and the match is marked broken.
  stageMatch("kyoto");
  user().data().setCoin(5);
  opponentStreak(3);
  outcome("lose");
  EXPECT_EQ(user().data().coin(), 0);
  EXPECT_TRUE(g().isBroken);
  EXPECT_EQ(stat("brokenTotal"), 1);

  // A disconnection marks the match broken without the broken statistics.
  stageMatch("kyoto");
  // A disconnect against a best streak of 1 costs 10 coins, which 3 cannot cover. The broken count
  // must stay at the 1 left by the loss above.
  user().data().setCoin(3);
  opponentStreak(1);
  outcome("disconnect");
  EXPECT_EQ(user().data().coin(), 0);
  EXPECT_TRUE(g().isBroken);
  EXPECT_EQ(stat("brokenTotal"), 1);
}

// The balance of 150 differs from the 200 expected, so the check proves that the coins are put
// back to the initial amount and not merely left alone.
TEST_F(MatchOutcomeCoins, TheTutorialKeepsTheInitialCoins) {
  for (const char* op : {"lose", "giveup", "disconnect"}) {
    SCOPED_TRACE(op);
    stageMatch("kyoto", std::nullopt, true);
    ASSERT_TRUE(g().isTutor);
    user().data().setCoin(150);
    opponentStreak(3);
    outcome(op);
    EXPECT_EQ(user().data().coin(), 200);
  }
  // The reward is the one left by the last pass of the loop. Against a best streak of 3 the
  // disconnect costs 28 - 10 = 18, and it is shown although the balance went back to 200.
  EXPECT_EQ(reward("coin"), -18);  // the disconnect shows what it cost
  stageMatch("kyoto", std::nullopt, true);
  // The same give-up outside the tutorial shows -20, the 10 paid plus the fee of 10.
  opponentStreak(1);
  outcome("giveup");
  EXPECT_EQ(reward("coin"), -10) << "a tutorial give-up shows the opponent's result without the fee";
}

// With a bet of 10 a best streak of 5 is worth 36, or 3.6 times the bet. For 1e308 that lies
// beyond the largest double, about 1.8e308, so neither the balance nor the shown amount may move.
TEST_F(MatchOutcomeCoins, ABetThatOverflowsChangesNoCoins) {
  for (const char* op : {"win", "lose"}) {
    SCOPED_TRACE(op);
    stageMatch("kyoto");
    ASSERT_TRUE(g().rule.merge(Json{{"bet", 1e308}}).empty());
    // A bet of 12.5 is refused by name and leaves the earlier 1e308 in force for the outcome
    // below.
    EXPECT_EQ(g().rule.merge(Json{{"bet", 12.5}}), std::vector<std::string>{"bet"});
    g().aa = streak(5);
    opponentStreak(5);
    outcome(op);
    EXPECT_EQ(user().data().coin(), 100);
    EXPECT_EQ(reward("coin"), 0);
  }
}

TEST_F(MatchOutcomeCoins, BuffsAreUsedUpPerOutcome) {
  // One charge of each buff; the coin buff is crystal_1 (+10 %), the exp buff candle_2.
  auto& buff = user().data().buff;
  // Refills all four buffs to five charges. It runs before each case, so the charges used are
  // always counted from 5.
  const auto charge = [&] {
    for (const auto& [kind, item] : {std::pair{"coin", "crystal_1"}, {"exp", "candle_2"}, {"drop", "dice_2"},
                                     {"score", "compass"}}) {
      // A buff is held as two entries named after its kind: the id of the item that gave it and
      // the charges left.
      buff[std::string(kind) + "_id"] = morvane::data::findItem(ds, item)->id;
      buff[std::string(kind) + "_count"] = 5;
    }
  };
  const struct {
    const char* op;
    int score, coin, exp, drop;  // charges used
  } cases[] = {
      {"win", 1, 1, 1, 1},  // the drop buff goes before the first wins' fixed prizes replace the loot
      {"lose", 1, 1, 1, 1}, {"draw", 1, 1, 1, 1}, {"giveup", 1, 1, 1, 1}, {"disconnect", 1, 1, 1, 1},
      {"calloff", 0, 0, 0, 0},
  };
  // The expected counts are 5 minus the charges used. A call-off uses none, while the other
  // outcomes use one of each, even where they pay no coins or experience.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    charge();
    setStat("playTotal", 0);
    user().data().setCoin(100);
    stageMatch("kyoto");
    g().aa = streak(5);
    opponentStreak(0);
    outcome(c.op);
    EXPECT_EQ(buff["score_count"], 5 - c.score);
    EXPECT_EQ(buff["coin_count"], 5 - c.coin);
    EXPECT_EQ(buff["exp_count"], 5 - c.exp);
    EXPECT_EQ(buff["drop_count"], 5 - c.drop);
    // 36 × 1.1 is 39.6, rounded up to 40, so 100 becomes 140. The play count of 0 makes the drop a
    // gold bar, which keeps drawn coins out of the sum.
    if (std::string(c.op) == "win") {
      EXPECT_EQ(user().data().coin(), 140) << "ceil(36 × 1.1)";
    }
  }
}

TEST_F(MatchOutcomeCoins, ExperienceByOutcome) {
  const struct {
    const char* op;
    double exp;
  } cases[] = {{"win", 30}, {"lose", 5}, {"draw", 5}, {"giveup", 0}, {"disconnect", 0}, {"calloff", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    // Experience and level go back to the start for each case, so the record's experience is
    // exactly what this one outcome gave.
    user().data().setExp(0);
    user().data().setLv(1);
    stageMatch("kyoto");
    // stageMatch() sets both experience values to 0, so the real ones have to be merged after it.
    ASSERT_TRUE(g().rule.merge(Json{{"expWin", 30}, {"expLose", 5}}).empty());
    opponentStreak(1);
    outcome(c.op);
    EXPECT_EQ(user().data().exp(), c.exp);
    EXPECT_EQ(reward("exp"), c.exp);
  }
}

// ---------------------------------------------------------------- statistics

using MatchOutcomePlayRecord = Outcome;

// The steps build on each other and their order matters. Each outcome extends its own run and ends
// the others: the loss after two wins sets winCombo to 0 but leaves winComboMax at 2.
TEST_F(MatchOutcomePlayRecord, RunsTotalsAndTheUnfinishedMatch) {
  // An unfinished match is planted in the record first, so the empty object expected after each
  // step shows that it was removed.
  user().set("game", Json{{"lose", -10}, {"uid", "r1"}});
  const struct {
    const char* op;
    std::vector<std::pair<const char*, double>> after;
  } steps[] = {
      {"win", {{"playTotal", 1}, {"winTotal", 1}, {"winCombo", 1}, {"winComboMax", 1}}},
      {"win", {{"winCombo", 2}, {"winComboMax", 2}}},
      {"lose", {{"winCombo", 0}, {"loseCombo", 1}, {"loseTotal", 1}, {"winComboMax", 2}}},
      {"disconnect", {{"leaveTotal", 1}, {"leaveCombo", 1}, {"loseCombo", 0}, {"leaveComboMax", 1}}},
      {"disconnect", {{"leaveTotal", 2}, {"leaveCombo", 1}, {"leaveComboMax", 1}}},  // reset first, then counted
      {"giveup", {{"giveupTotal", 1}, {"giveupCombo", 1}, {"leaveCombo", 0}}},
      {"draw", {{"drawTotal", 1}, {"drawCombo", 1}, {"giveupCombo", 0}, {"playTotal", 7}}},
      {"calloff", {{"playTotal", 7}}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.op);
    stageMatch("kyoto");
    outcome(s.op);
    for (const auto& [name, value] : s.after) EXPECT_EQ(stat(name), value) << name;
    EXPECT_EQ(user().get("game"), Json::object());
  }
  // The stage keeps its own counters. Seven of the eight steps count as played, two of them as
  // wins; the final call-off adds nothing.
  const auto kyoto = morvane::rowAs<morvane::data::StageRecord>(ds.find("stage", "kyoto"));
  EXPECT_EQ(kyoto->play, 7);
  EXPECT_EQ(kyoto->win, 2);
  EXPECT_EQ(g().pveResult, "") << "a call-off records nothing";

  // The draw's run of 1 has to survive both the call-off step and this cancel.
  user().call("addPlayRecord", Json::array({"cancel"}));
  EXPECT_EQ(stat("cancelTotal"), 1);
  EXPECT_EQ(stat("cancelCombo"), 1);
  EXPECT_EQ(stat("drawCombo"), 1) << "a cancel resets no other run";
}

// ---------------------------------------------------------------- drops

using MatchOutcomeDrops = Outcome;

// The steps share one player, so the play count moves from match to match and selects the prize.
// The tutorial counts as the first match and gives nothing, which is why the next win gets the
// second prize and not the gold bar.
TEST_F(MatchOutcomeDrops, TheFirstThreeRecordedMatchesTutorialIncluded) {
  const struct {
    const char* what;
    bool tutor;
    std::optional<int> quest;
    Json prize;
  } steps[] = {
      {"tutorial", true, std::nullopt, nullptr},
      {"second", false, std::nullopt, Json::array({{{"type", "item"}, {"code", "pearl"}, {"amount", 1}}})},
      {"third, beating a boss with a prize", false, 1,
       Json::array({{{"type", "item"}, {"code", "chest_1"}, {"amount", 1}}})},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.quest) {
      stageMatch("athens", s.quest);
      // One win short of the goal, so the win below reaches it and beats the boss.
      g().quest->win = g().quest->goal - 1;
    } else {
      stageMatch("kyoto", std::nullopt, s.tutor);
    }
    outcome("win");
    Json prize = reward("prize");
    // A missing prize stays null and matches the nullptr of the tutorial step. From a list, the
    // fields that the table does not state are taken out before comparing.
    if (prize.is_array())
      for (Json& p : prize) {
        p.erase("rs");
        p.erase("isNew");
        p.erase("isShow");
      }
    EXPECT_EQ(prize, s.prize);
  }
  // These checks read the third match, the last of the loop, where the fixed chest_1 took the
  // place of the booster_ans that this boss otherwise gives.
  EXPECT_TRUE(g().isBossLose);
  EXPECT_EQ(reward("prize")[0]["isShow"], true);
  EXPECT_EQ(held("booster_ans"), 0) << "the boss's own prize was replaced";
  EXPECT_EQ(held("chest_1"), 1);

  // A player whose first recorded match is a win gets the gold bar.
  setStat("playTotal", 0);
  stageMatch("kyoto");
  outcome("win");
  EXPECT_EQ(reward("prize")[0]["code"], "gold");
  EXPECT_EQ(reward("prize")[0]["isNew"], true);
  EXPECT_EQ(held("gold"), 1);
}

// Drops are random, so each case is played twelve times and only the lowest and highest rarity are
// checked against the bounds. The test does not ask that every rarity in the range turns up.
TEST_F(MatchOutcomeDrops, RarityRangesByBoss) {
  const struct {
    const char* what;
    std::optional<int> quest;
    bool beat;
    int low, high;
  } cases[] = {
      {"no boss", std::nullopt, false, 1, 3},
      {"boss not beaten", 1, false, 2, 5},
      {"boss beaten, no avatar prize", 1, true, 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> seen;
    for (int i = 0; i < 12; ++i) {
      // Set before each match, because the first three recorded matches give fixed prizes instead
      // of a draw.
      setStat("playTotal", 10);
      stageMatch("kyoto", c.quest);
      // The goal of this quest is 2. Starting from 1 the win beats the boss; starting from 0 it
      // only brings the count to 1.
      if (c.quest) g().quest->win = c.beat ? g().quest->goal - 1 : 0;
      outcome("win");
      const Json prize = reward("prize");
      ASSERT_EQ(prize.size(), 1u);
      seen.push_back(prize[0]["rarity"].get<int>());
      // Only the drop of a beaten boss carries the mark that makes the results show it.
      EXPECT_EQ(prize[0].value("isShow", false), c.beat);
    }
    EXPECT_GE(*std::min_element(seen.begin(), seen.end()), c.low);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), c.high);
  }
  // The beaten boss's avatar has a price and a gift: it joins the player's avatars.
  const auto& avatars = user().data().avatarList;
  // Only the third case beats the boss, so its twelve wins are what brings the avatar in.
  EXPECT_TRUE(std::any_of(avatars.begin(), avatars.end(), [](const auto& a) { return a->code == "ronin"; }));
}

TEST_F(MatchOutcomeDrops, ADropBuffDrawsMoreAndABossPrizeIsNotDrawn) {
  setStat("playTotal", 10);
  auto& buff = user().data().buff;
  buff["drop_id"] = morvane::data::findItem(ds, "dice_2")->id;
  // Three charges are given. The first win uses one and draws extra items; the boss win after it
  // must leave the other two.
  buff["drop_count"] = 3;
  stageMatch("kyoto");
  outcome("win");
  // The number of extra draws is read from the item's own data, so the expected size follows that
  // data: one normal draw plus the item's bonus.
  const double plus = morvane::data::findItem(ds, "dice_2")->effect.plus;
  EXPECT_EQ(reward("prize").size(), 1 + plus);

  // A god's own prize is given as it is, and the drop buff is not used.
  stageMatch("athens", 1);
  // Again one win short of the goal, so this win is the one that earns the boss's own prize.
  g().quest->win = g().quest->goal - 1;
  outcome("win");
  ASSERT_EQ(reward("prize").size(), 1u);
  EXPECT_EQ(reward("prize")[0]["code"], "booster_ans");
  EXPECT_EQ(buff["drop_count"], 2);
  const auto& avatars = user().data().avatarList;
  EXPECT_FALSE(std::any_of(avatars.begin(), avatars.end(), [](const auto& a) { return a->code == "apollo"; }))
      << "a boss without price and gift is not added";
}

// ---------------------------------------------------------------- boss log

using MatchOutcomeBossLog = Outcome;

// The rows are one running history, so their order matters. The run in `lose` ends with a win, a
// draw, or a loss with a booster, while `loseTotal` goes on counting losses and give-ups until
// another boss is fought. The disconnect row repeats the numbers of the row before it.
TEST_F(MatchOutcomeBossLog, CountsLossesInARowAgainstOneBoss) {
  const struct {
    const char* stage;
    int quest;
    const char* op;
    morvane::Booster booster;
    double lose, loseTotal;
  } rows[] = {
      {"kyoto", 1, "lose", {}, 1, 1},
      {"kyoto", 1, "giveup", {}, 2, 2},
      {"kyoto", 1, "lose", {.ans = 1}, 0, 3},  // a booster breaks the run; the total counts on
      {"kyoto", 1, "lose", {}, 1, 4},
      {"kyoto", 1, "draw", {}, 0, 4},
      {"kyoto", 1, "giveup", {}, 1, 5},
      {"kyoto", 1, "disconnect", {}, 1, 5},  // not logged
      {"kyoto", 1, "win", {}, 0, 5},
      {"kyoto", 1, "lose", {}, 1, 6},
      {"new_york", 2, "lose", {}, 1, 1},           // another boss restarts both counters
      {"new_york", 1, "lose", {.time = 1}, 0, 1},  // another quest of the stage is another boss
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.stage) + " " + std::to_string(r.quest) + " " + r.op);
    stageMatch(r.stage, r.quest);
    // Starting from 0, a win brings the logged count to 1 and does not finish the boss.
    g().quest->win = 0;
    g().booster = r.booster;
    opponentStreak(1);
    outcome(r.op);
    const Json log = user().call("getBossLog");
    EXPECT_EQ(log["lose"], r.lose);
    EXPECT_EQ(log["loseTotal"], r.loseTotal);
    // Only the row that wins expects 1 in the log's win position; each other row expects 0.
    const double wins = std::string(r.op) == "win" ? 1 : 0;
    Json list = user().get("bossLog");
    // The saved log is a list of eight positions: stage, quest, wins, goal, losses in a row, total
    // losses and the two scores. The scores are cut off here because a test of their own covers
    // them.
    ASSERT_EQ(list.size(), 8u);
    list.erase(list.begin() + 6, list.end());
    EXPECT_EQ(list, Json::array({g().stage->id, g().quest->id, wins, g().quest->goal, r.lose, r.loseTotal}));
  }
}

TEST_F(MatchOutcomeBossLog, TheScoresOfTheBattle) {
  stageMatch("kyoto", 1);
  // The scores are set after stageMatch() and before the outcome, since the outcome copies them
  // into the log. Seat p1 is the user and p2 the boss.
  g().p1->score = 120;
  g().p2->score = 80;
  opponentStreak(1);
  outcome("lose");
  const Json log = user().call("getBossLog");
  EXPECT_EQ(log["userScore"], 120);
  EXPECT_EQ(log["bossScore"], 80);
  EXPECT_EQ(log["goal"], 2);
}

// A loss to the recorded opponent, with no quest named, leaves the log empty.
TEST_F(MatchOutcomeBossLog, OnlyABossBattleIsLogged) {
  stageMatch("kyoto");
  opponentStreak(1);
  outcome("lose");
  EXPECT_EQ(user().get("bossLog"), Json::array());
}

TEST_F(MatchOutcomeBossLog, AMissingLogIsCreatedEmptyAndTheLoseCounterKeepsTheOtherPositions) {
  // Reading the log has a side effect: with null stored, getBossLog answers with the defaults and
  // leaves an empty list in the record.
  user().data().attrs.set("bossLog", nullptr);
  EXPECT_EQ(user().call("getBossLog"), (Json{{"stageId", nullptr}, {"questId", nullptr}, {"win", 0}, {"goal", 0},
                                             {"lose", 0}, {"loseTotal", 0}, {"userScore", 0}, {"bossScore", 0}}));
  EXPECT_EQ(user().get("bossLog"), Json::array());

  // A player who never fought a boss: the unwritten positions stay null, in the saved form too.
  user().call("setBossLogLoseCounter", Json::array({0}));
  // Only position 4, the losses in a row, has been written. Null in the other places keeps "never
  // written" apart from a real 0.
  const Json partial = Json::array({nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr});
  EXPECT_EQ(user().get("bossLog"), partial);
  // The trip through save() and load() shows that the nulls survive storage and do not come back
  // as 0 or as a shorter list.
  user().save();
  user().load();
  EXPECT_EQ(user().get("bossLog"), partial);
  EXPECT_EQ(morvane::getBossLog(user()).stageId, std::nullopt);

  // setBossLog() is called directly here, without an outcome, so the result it reads has to be set
  // by hand.
  stageMatch("kyoto", 1);
  g().pveResult = "lose";
  morvane::setBossLog(user());
  morvane::setBossLog(user());
  // Two logged losses make both counters 2. Setting the run to 0 must leave the total at 2 and the
  // stage id in place.
  morvane::setBossLogLoseCounter(user(), 0);
  const Json log = user().get("bossLog");
  EXPECT_EQ(log[4], 0);
  EXPECT_EQ(log[5], 2);
  EXPECT_EQ(log[0], g().stage->id);
}

// ---------------------------------------------------------------- duel and live

// The user "7" holds seat pa of a duel room on the in-process room hub.
struct RoomOutcome : Outcome {
  // A base class is built before the members, so the session and user "7" are ready when the room
  // takes `*this`.
  morvane::testing::UserRoom room{*this, "pvf", "pa", 2};

  // This one chest is the stake: held() reads 1, then 0 once pledge() has taken it out, and 1
  // again if an outcome gives it back.
  RoomOutcome() { user().call("add", Json::array({"item", "chest_1", 1})); }
  // Asks for the room's own property instead of the match's copy in prizeReserved. A prize that
  // was never set reads as null, a cleared one as the empty string.
  Json roomPrize() {
    const Json info = run([&] { return morvane::NET().getRoomInfo(true).value_or(Json()); });
    return info["data"]["propertyTable"].value("prize", Json());
  }
  // Pledges the user's chest as the room prize, as the prize chooser does.
  void pledge() {
    // The text names the sponsor's uid, then the item and its amount. The chest leaves the player
    // before the room gets the prize, so it is never held in both places.
    const std::string prize = "7:item#chest_1=1";
    user().call("removeOnlinePrize", Json::array({prize}));
    // A reply without an isError field counts as a failure, so only an explicit false passes.
    ASSERT_FALSE(run([&] { return morvane::NET().lock(Json{{"prize", prize}}); }).value("isError", true));
    ASSERT_EQ(roomPrize(), prize);
    // The pledge is noted on the current match, so roomMatch() has to run before pledge().
    g().prizeReserved = prize;
  }
  // The winner is given as a uid: "7" is this user, "9" the other player, and an empty string
  // means that nobody won.
  void roomMatch(const std::string& mode, const std::string& winner) {
    morvane::GameOptions o;
    o.mode = mode;
    engine().initGame(o);
    g().winner = winner;
  }
};

using MatchOutcomeRoom = RoomOutcome;

TEST_F(MatchOutcomeRoom, ALossChangesNoCoinsAndNoStatistics) {
  for (const char* mode : {"pvf", "live"})
    for (const char* op : {"lose", "giveup", "disconnect"}) {
      SCOPED_TRACE(std::string(mode) + " " + op);
      roomMatch(mode, "9");
      // The copy is taken after the match is set up, so comparing the whole record shows what the
      // outcome alone changed.
      const Json before = user().data().toJson();
      outcome(op);
      EXPECT_EQ(user().data().toJson(), before);
      EXPECT_EQ(g().pveResult, "");
    }
}

TEST_F(MatchOutcomeRoom, ADrawReturnsTheSponsorsChestAndClearsTheRoomPrize) {
  roomMatch("pvf", "");
  pledge();
  EXPECT_EQ(held("chest_1"), 0);
  outcome("draw");
  EXPECT_EQ(held("chest_1"), 1);
  EXPECT_EQ(roomPrize(), "");

  // Another player's reserved prize is not this device's to give back.
  roomMatch("live", "");
  // The uid before the colon decides who gets the chest back. It is "9" here, so the user's count
  // must stay at 1.
  g().prizeReserved = "9:item#chest_1=1";
  outcome("draw");
  EXPECT_EQ(held("chest_1"), 1);
}

TEST_F(MatchOutcomeRoom, AWinDrawsOneChestAndClearsTheRoomPrize) {
  roomMatch("pvf", "7");
  // pledge() is used to put a prize into the room. The next line then swaps the sponsor, so the
  // win is drawn from someone else's chest while the room still has a prize to clear.
  pledge();
  g().prizeReserved = "9:item#chest_1=1";  // another player's chest
  outcome("win");
  EXPECT_EQ(roomPrize(), "");
  const Json prize = reward("prize");
  ASSERT_EQ(prize.size(), 1u);
  const int rarity = prize[0]["rarity"].get<int>();
  EXPECT_TRUE(rarity >= 1 && rarity <= 3) << "the small chest's rarities";
  EXPECT_TRUE(prize[0].contains("isNew"));

  // Only a chest that names its sponsor gives anything.
  for (const char* bad : {"9:item#gem=1", "9:item#chest_1=2", ":item#chest_1=1", "item#chest_1=1", "9:coin=500"}) {
    SCOPED_TRACE(bad);
    roomMatch("live", "7");
    g().prizeReserved = bad;
    const Json before = user().data().toJson();
    outcome("win");
    // Null, not an empty list: the win goes through without an error but stores no prize.
    EXPECT_TRUE(reward("prize").is_null());
    EXPECT_EQ(user().data().toJson()["itemList"], before["itemList"]);
  }
}

// The prize must be settled exactly once although two devices see the match end. With a winner
// named, the loser's call-off leaves both the chest and the room prize alone.
TEST_F(MatchOutcomeRoom, ACallOffWithAWinnerIsSettledOnlyByTheWinnersDraw) {
  // The loser pledged the prize; the match was called off with the other player as winner.
  roomMatch("live", "9");
  pledge();
  outcome("calloff");
  EXPECT_EQ(held("chest_1"), 0) << "nothing is given back";
  EXPECT_EQ(roomPrize(), "7:item#chest_1=1") << "the winner's device clears it";
  // Asking for the reserved pledge again must not return the chest a second time.
  EXPECT_EQ(user().call("returnsOnlinePrize", Json::array({"reserved"})), false) << "the pledge is spent";

  // The winner's device: one draw.
  roomMatch("live", "7");
  g().prizeReserved = "9:item#chest_1=1";
  outcome("win");
  EXPECT_EQ(reward("prize").size(), 1u);

  // Without a winner a call-off returns the pledge.
  user().call("add", Json::array({"item", "chest_1", 1}));
  // Counted here instead of assumed, so the check does not depend on what the win's draw put into
  // the inventory.
  const double chests = held("chest_1");
  roomMatch("live", "");
  pledge();
  outcome("calloff");
  EXPECT_EQ(held("chest_1"), chests);
  EXPECT_EQ(roomPrize(), "");
}

// ---------------------------------------------------------------- result dialogs

struct FinDialogs : Outcome {
  // Members are built in this order, and the driver is tied to the engine of the rig that the base
  // class already holds.
  eng::Driver driver{rig.rt.engine};
  morvane::Storyboard& board = morvane::loadStoryboard();
  morvane::testing::FinStandins standins;
  morvane::ScenePtr fin;

  FinDialogs() {
    standins.install(board);
    board.gotoScene("fin");
    // Entering a scene takes several engine steps. The scene is taken only once it exists and the
    // screen is unlocked, with 600 steps as the limit.
    EXPECT_TRUE(rig.stepUntil([&] { return board.getScene("#main") && !morvane::isScreenLocked(); }, 600));
    fin = board.getScene("#main");
  }

  int locksAfter = 0;  // the lock count when showFinAnimation returned

  // Runs showFinAnimation with the screen locked as the results scene does, tapping each dialog
  // closed once it takes touches, and gives the caller's lock back; returns whether it ended.
  bool show() {
    // showFinAnimation() waits for dialogs to close, so it runs inside SYNC while the loop below
    // steps the engine. `done` turns true only after it has returned.
    bool done = false;
    morvane::lockScreen();
    morvane::SYNC([&] {
      morvane::showFinAnimation(user(), *fin);
      done = true;
    });
    // The limit turns a dialog that never closes into a false result instead of an endless loop. A
    // tap is sent only while the screen is unlocked, because a locked one takes no touches.
    for (int i = 0; i < 1500 && !done; ++i) {
      rig.rt.engine.step();
      if (!morvane::isScreenLocked()) morvane::testing::FinStandins::closeTap(driver);
    }
    // Read before the caller's lock is given back, so 1 is the right count when showFinAnimation()
    // left the locks as it found them.
    locksAfter = morvane::uiCore().locker.count();
    morvane::unlockScreen();
    return done;
  }
};

using MatchOutcomeFinAnimation = FinDialogs;

// A drop opens the lottery dialog when it is new, marked as shown, a collection piece, of rarity
// 5, or of rarity 4 with more than one piece. Skills of rarity 4 do not count, even with three
// pieces, and a plain item or coins go straight to the status bar.
TEST_F(MatchOutcomeFinAnimation, DialogsInOrderAndTheScreensLock) {
  const Json rare = Json::array({{{"type", "item"}, {"code", "chest_2"}, {"rarity", 5}}});
  const Json plain = Json::array({{{"type", "item"}, {"code", "pearl"}, {"rarity", 2}, {"amount", 1}}});
  const struct {
    const char* what;
    std::function<void(FinDialogs&)> setUp;
    std::vector<std::string> opened;
  } cases[] = {
      {"nothing due", [](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "coin"}, {"code", "coin"}}}); },
       {"statusBar"}},
      {"tutorial", [](FinDialogs& w) { w.g().isTutor = true; }, {"tutorial", "statusBar"}},
      {"boss beaten and level gained",
       [](FinDialogs& w) {
         // Both flags are set together to fix the order: the boss dialog comes before the level
         // dialog.
         w.g().isBossLose = true;
         w.g().isLevelup = true;
       },
       {"dialog.beatBoss", "dialog.levelup", "statusBar"}},
      {"new", [&](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "item"}, {"code", "pearl"}, {"isNew", true}}}); },
       {"dialog.lottery", "statusBar"}},
      {"shown boss prize",
       [](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "item"}, {"code", "pearl"}, {"isShow", true}}}); },
       {"dialog.lottery", "statusBar"}},
      {"collection piece",
       [](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "collection"}, {"code", "x"}}}); },
       {"dialog.lottery", "statusBar"}},
      {"rarity 5", [&](FinDialogs& w) { w.g().reward["prize"] = rare; }, {"dialog.lottery", "statusBar"}},
      {"rarity 4, several",
       [](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "item"}, {"code", "a"}, {"rarity", 4}, {"amount", 2}}}); },
       {"dialog.lottery", "statusBar"}},
      {"rarity 4, one",
       [](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "item"}, {"code", "a"}, {"rarity", 4}}}); },
       {"statusBar"}},
      {"rarity 4 skills",
       [](FinDialogs& w) { w.g().reward["prize"] = Json::array({{{"type", "skill"}, {"code", "a"}, {"rarity", 4}, {"amount", 3}}}); },
       {"statusBar"}},
      {"plain", [&](FinDialogs& w) { w.g().reward["prize"] = plain; }, {"statusBar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stageMatch("kyoto");
    c.setUp(*this);
    // Cleared just before the run, so the names compared are those of this case alone.
    standins.seen.clear();
    ASSERT_TRUE(show());
    EXPECT_EQ(standins.names(), c.opened);
    EXPECT_EQ(locksAfter, 1) << "the caller's lock is in place again";
    const morvane::testing::FinSeen* bar = standins.find("statusBar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->data, true);
    // A dialog unlocks the screen until the end; without one it stays locked.
    const bool dialog = c.opened.front().starts_with("dialog.");
    EXPECT_EQ(bar->locks, dialog ? 0 : 1);
  }
}

TEST_F(MatchOutcomeFinAnimation, DialogParametersAndTheRevealDefaults) {
  stageMatch("kyoto", 1);
  g().isBossLose = true;
  // The first record is not due, the second is because it is new, and the third is never reached.
  // The checks below follow this order.
  g().reward["prize"] = Json::array({{{"type", "item"}, {"code", "pearl"}},
                                     {{"type", "item"}, {"code", "gold"}, {"isNew", true}},
                                     {{"type", "item"}, {"code", "ancoin"}}});
  ASSERT_TRUE(show());
  ASSERT_EQ(standins.names(), (std::vector<std::string>{"dialog.beatBoss", "dialog.lottery", "statusBar"}));
  EXPECT_EQ(standins.seen[0].data, (Json{{"avatar", "ronin"}}));
  const Json& drop = standins.seen[1].data["drop"];
  // Looking at a record fills in a missing rarity and amount with 1. That happens to the first two
  // records only.
  EXPECT_EQ(drop[0]["rarity"], 1);
  EXPECT_EQ(drop[0]["amount"], 1);
  EXPECT_EQ(drop[1]["rarity"], 1);
  EXPECT_FALSE(drop[2].contains("rarity")) << "the check stops at the first record that is due";
}

// After a duel the prize first flies to the winning seat. The loser sees it fly slowly to p2 and
// gets no lottery dialog, even though a prize is stored in the reward.
TEST_F(MatchOutcomeFinAnimation, DuelWinnerAndLoser) {
  const struct {
    const char* what;
    const char* winner;  // "7" is the user, seat p1
    std::vector<std::string> opened;
    Json fly;
  } cases[] = {
      {"winner", "7", {"fly", "dialog.lottery", "statusBar"}, Json::array({"p1", ""})},
      {"loser", "9", {"fly", "statusBar"}, Json::array({"p2", "slow"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    morvane::GameOptions o;
    o.mode = "pvf";
    engine().initGame(o);
    // User "7" takes seat pa and "9" takes pb, and for this user those are p1 and p2.
    for (const auto& [uid, pa] : {std::pair{"7", true}, std::pair{"9", false}}) {
      morvane::SeatOptions s;
      s.uid = uid;
      s.isPlayer = true;
      (pa ? s.pa : s.pb) = true;
      engine().setPlayer(s);
    }
    g().winner = c.winner;
    g().prizeReserved = "9:item#chest_1=1";
    // An item of rarity 1 would open no dialog after a stage match, so the winner's lottery here
    // comes from the duel itself.
    g().reward["prize"] = Json::array({{{"type", "item"}, {"code", "pearl"}, {"rarity", 1}}});
    standins.seen.clear();
    ASSERT_TRUE(show());
    EXPECT_EQ(standins.names(), c.opened);
    if (!c.fly.is_null()) {
      EXPECT_EQ(standins.find("fly")->data, c.fly);
    }
    if (const auto* lottery = standins.find("dialog.lottery")) {
      EXPECT_EQ(lottery->data["drop"], g().reward["prize"]);
    }
  }
  // A watcher sees the prize fly slowly to the seat that won.
  g().winner = "9";
  // The seats are swapped so that the winner "9" sits in p1, and the uid becomes "3", which is
  // neither player. The flight must follow the winner's seat and not the user's.
  g().p1 = g().pb;
  g().p2 = g().pa;
  user().set("uid", "3");
  standins.seen.clear();
  ASSERT_TRUE(show());
  EXPECT_EQ(standins.find("fly")->data, Json::array({"p1", "slow"}));
}

// ---------------------------------------------------------------- the server

using MatchOutcomeServer = Outcome;

TEST_F(MatchOutcomeServer, TheUnlockCarriesTheOutcome) {
  signInAsTester();
  // The record is reserved on the server before the match, as the win's unlock is what carries the
  // result back.
  ASSERT_FALSE(run([&] { return morvane::lockUserRecord(user()); }).isError);  // the stage reservation
  // Read after sign-in and reservation, so the expected sum starts from the balance that is really
  // there and not from the 100 set at the start.
  const double coins = user().data().coin();
  stageMatch("kyoto");
  g().aa = streak(5);
  setStat("playTotal", 0);
  outcome("win");
  EXPECT_EQ(user().data().coin(), coins + 36);
  // The server's copy must equal the local one: the 36 coins of a best streak of 5 on top of the
  // earlier balance.
  EXPECT_EQ(coinOf(serverRecord("5")), coins + 36);
  EXPECT_FALSE(morvane::isUnsynced("5"));
}

TEST_F(MatchOutcomeServer, ARefusedUnlockKeepsTheOutcomeForTheNextStart) {
  signInAsTester();
  ASSERT_FALSE(run([&] { return morvane::lockUserRecord(user()); }).isError);
  const double coins = user().data().coin();
  stageMatch("kyoto");
  g().aa = streak(5);
  setStat("playTotal", 0);
  // The fault is set after the reservation, so only the unlock at the end of the match is refused.
  rig.server.switches().setFault("session/unlock_user.php", {Fault::Kind::Code2, "user_not_found"});
  outcome("win");
  EXPECT_TRUE(morvane::isUnsynced("5"));
  EXPECT_EQ(coinOf(serverRecord("5")), coins) << "the server still has the reservation's copy";
  EXPECT_NE(logText().find("[_USER] unlock refused"), std::string::npos);
  // Cleared before the restart, since the saved outcome has to get through this time.
  rig.server.switches().clearFaults();

  // The next start: the saved outcome goes up before the server's copy is loaded.
  session.load();
  EXPECT_EQ(run([&] { return session.login(); }).result, "login_success");
  // Had the server's older copy been loaded over the local one, both balances would be back at
  // `coins`, without the 36.
  EXPECT_EQ(user().data().coin(), coins + 36);
  EXPECT_EQ(coinOf(serverRecord("5")), coins + 36);
}

TEST_F(MatchOutcomeServer, ThePveLogRowHoldsTheMatchRecord) {
  signInAsTester();
  stageMatch("new_york", 2);
  // Both `aa` and `au` are set to the same answers, and the log's "ac" field is compared with
  // `au`.
  g().aa = streak(2);
  g().au = g().aa;
  // The third question is missing on purpose; the log has to keep its place with a 0, so that five
  // ids still match five rounds.
  g().quiz = Json::array({{{"id", 11}}, {{"id", 12}}, nullptr, {{"id", 14}}, {{"id", 15}}});
  g().pveChat = Json{{"room", {{"1", "hi"}}}, {"fin", Json::array()}};
  opponentStreak(1);
  outcome("lose");
  user().call("logEvent");
  // Opens the database again at each call, because the row arrives some steps after logEvent. A
  // missing row or empty content gives nullopt, and the wait below goes on.
  const auto row = [&]() -> std::optional<Json> {
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    const auto r = db.one("SELECT uid, content FROM logs WHERE kind = 'event' AND tag = 'pve'", {});
    if (!r || !r->at(1)) return std::nullopt;
    return Json{{"uid", r->at(0).value_or("")}, {"content", Json::parse(*r->at(1))}};
  };
  ASSERT_TRUE(rig.stepUntil([&] { return row().has_value(); }, 600));
  const Json log = row()->at("content");
  EXPECT_EQ(row()->at("uid"), "5");
  const auto quest = g().quest;
  // JSON object keys are strings, so the numeric skill ids are turned into text to compare with
  // the logged form.
  Json skill = Json::object();
  for (const auto& [id, lv] : g().p1->skill.value()) skill[std::to_string(id)] = lv;
  const Json expected{{"fbid", user().get("fbid")},
                      {"name", user().get("name")},
                      {"nick", user().get("nick")},
                      {"lv", user().data().lv()},
                      {"ac", morvane::answerListToJson(g().au)},
                      {"time", g().rule.time},
                      {"round", 5},
                      {"avatar", g().p1->avatar},
                      {"skill", skill},
                      {"q", Json::array({11, 12, 0, 14, 15})},
                      {"stage", "new_york"},
                      {"rlv", quest->rlv},
                      {"quest", quest->code},
                      {"score", engine().getScore("p1")},
                      {"chat", g().pveChat},
                      {"result", "lose"}};
  // The whole object is compared, so a field too many in the log fails the test just as a missing
  // one does.
  EXPECT_EQ(log, expected);
  // If the two levels were equal, the "rlv" comparison above could not tell which of them was
  // logged.
  EXPECT_NE(quest->rlv, g().stage->rlv) << "the quest's rule level replaces the stage's";

  // A stage match without a recorded result or quest.
  stageMatch("kyoto");
  // No outcome has run for this match, so the result is an empty string, while the quest field is
  // left out altogether.
  EXPECT_EQ(morvane::pveLogRecord(user())["result"], "");
  EXPECT_FALSE(morvane::pveLogRecord(user()).contains("quest"));
}

}  // namespace
