// The economy simulator: its scene's run through the game's own start-up on the local server, and
// the steps, matches and drops of a run on the player record.
#include "src/simulator.hpp"

#include "engine/services/native.hpp"
#include "src/data/skill.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_USER/user_skill.hpp"
#include "tests/app/dev_tools.hpp"

namespace morvane::testing {
namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct EconomySimulator : DevToolsRun {
  std::string logFile() const {
    const auto text = fileLayer().load("log/simulator.txt", "tmp");
    return text.value_or("<no log file>");
  }
  std::shared_ptr<data::StageRecord> stage(const char* code) {
    return rowAs<data::StageRecord>(USER().ds().find("stage", code));
  }
  // A run's simulator on the fresh record, with a fixed coin toss and combo.
  std::unique_ptr<EconomySim> freshSim() {
    auto sim = std::make_unique<EconomySim>(USER());
    sim->random = [](int lo, int) { return lo; };
    sim->reset();
    return sim;
  }
  // Runs the scene's button for `n` wins of the first boss of `stageIndex` (0-based) and waits for
  // the restart's alert; returns the alert's text.
  std::string pressWin(int stageIndex, int n, bool shot = false) {
    storyboard().gotoScene("simulator");
    EXPECT_TRUE(stepUntil([&] { return mainScene() == "src.simulator"; }, 120));
    advance(100);
    EXPECT_TRUE(tap("simulator", "root.stage" + std::to_string(stageIndex)));
    advance(50);
    EXPECT_TRUE(tap("simulator", "root.bosses.boss0"));
    advance(50);
    if (shot) {
      advance(50);
      shoot("simulator.png");
    }
    const std::size_t alerts = alertCount();
    EXPECT_TRUE(tap("simulator", "root.choices.win" + std::to_string(n)));
    EXPECT_TRUE(stepUntil([&] { return alertCount() > alerts; }, 3000)) << tail();
    const auto shown = alertsSince(alerts);
    return shown.empty() ? "" : shown.front();
  }
};

TEST_F(EconomySimulator, ButtonZeroOfTheFirstQuestPlaysNoMatchAndRestartsOnHome) {
  startIdle();
  saveSignedIn(true);
  EXPECT_EQ(pressWin(1, 0, true), "最小全勝場次:0");
  EXPECT_TRUE(reachMain("src.home"));
  EXPECT_EQ(entered.back().first, "src.home");
  const std::string log = logFile();
  EXPECT_TRUE(contains(log, std::string(36, '-') + "\n總時間:\u30000小時, 0分, 場次:0, 勝率:0.00. LV:1, EXP:0, coin:200\n"))
      << log;
  // A run without drops shows shares of 0, not a division by zero.
  EXPECT_TRUE(contains(log, "      全部比例: 技能:0.0%, 道具:0.0%, 收集:0.0%, 寶石:0.0%(0)\n")) << log;
  EXPECT_TRUE(contains(log, "      [5]:0%(0), [4]:0%(0), [3]:0%(0), [2]:0%(0), [1]:0%(0)\n")) << log;
  EXPECT_FALSE(isScreenLocked());
  EXPECT_FALSE(eng::native().activityIndicator());
  EXPECT_NE(APP().simulating, std::optional<bool>(true));
}

// A refused upload still ends the run in the restart, with the screen, the indicator and the
// lottery's save given back.
TEST_F(EconomySimulator, ARefusedUploadLeavesNothingOn) {
  startIdle();
  saveSignedIn(true);
  server.switches().setFault("session/set_userdata.php", {server::Fault::Kind::Status500});
  // Target: the goals before the furthest boss of kyoto (none: it is the campaign's first) plus 2.
  EXPECT_EQ(pressWin(1, 2), "最小全勝場次:2");
  EXPECT_TRUE(reachMain("src.home"));
  EXPECT_FALSE(isScreenLocked());
  EXPECT_FALSE(eng::native().activityIndicator());
  EXPECT_NE(APP().simulating, std::optional<bool>(true));
  EXPECT_TRUE(contains(logFile(), "# [擊敗關主] ronin")) << logFile();
}

TEST_F(EconomySimulator, TargetsCountEveryGoalBeforeTheChosenQuest) {
  startIdle();
  DS& ds = USER().ds();
  EXPECT_EQ(simulatorTarget(ds, 2, 0), 0) << "the first quest of the campaign";
  EXPECT_EQ(simulatorTarget(ds, 4, 1), 2 + 1) << "after kyoto's ronin (goal 2)";
  EXPECT_EQ(simulatorTarget(ds, 5, 0), 2 + 2);
}

TEST_F(EconomySimulator, ATargetOfNWinsEndsAfterExactlyNWins) {
  startIdle();
  for (double n : {1.0, 7.0, 25.0}) {
    auto sim = freshSim();
    sim->loop({.win = n, .time = std::nullopt});
    EXPECT_EQ(sim->wins, n);
    EXPECT_EQ(sim->matches, n) << "every simulated match is won";
  }
  // The first boss met is the first active boss of the furthest open stage: kyoto's ronin, whose
  // goal of 2 opens the next stage.
  auto sim = freshSim();
  sim->loop({.win = 2, .time = std::nullopt});
  EXPECT_TRUE(contains(sim->logText, "# [擊敗關主] ronin\n")) << sim->logText;
  EXPECT_TRUE(contains(sim->logText, "# [通過關卡] 京都\n")) << sim->logText;
  EXPECT_EQ(stage("kyoto")->status, data::status::finished);
  EXPECT_EQ(stage("new_york")->status, data::status::isNew);
}

TEST_F(EconomySimulator, StagesTheCoinsCannotCoverAreSkippedAndNothingAffordableWaits) {
  startIdle();
  auto sim = freshSim();
  // Kyoto's boss plays at rule 2 (bet 50); with 40 coins the match is played in taipei (bet 25).
  USER().data().setCoin(40);
  sim->step();
  EXPECT_EQ(sim->matches, 1);
  EXPECT_EQ(stage("kyoto")->quest[0]->play, 0) << "not against kyoto's boss";
  EXPECT_EQ(sim->wins, 1) << "still a win towards the target";

  // Below every bet: the step waits 30 minutes for 30 coins.
  sim = freshSim();
  USER().data().setCoin(10);
  sim->step();
  EXPECT_EQ(sim->matches, 0);
  EXPECT_EQ(sim->elapsed, 30);
  EXPECT_EQ(USER().data().coin(), 40);
  EXPECT_TRUE(contains(sim->logText, "# [等待領錢] 30 分\n"));
}

TEST_F(EconomySimulator, ABossWithAPrizeGivesItAndNoDraw) {
  startIdle();
  auto sim = freshSim();
  // Open the stage of a deity and let the next win beat it.
  std::shared_ptr<data::StageRecord> deityStage;
  std::shared_ptr<data::QuestRecord> deity;
  for (const auto& s : data::stages(USER().ds()))
    for (const auto& q : s->quest)
      if (!deity && q->code == "apollo") deityStage = s, deity = q;
  ASSERT_TRUE(deity);
  for (const auto& s : data::stages(USER().ds())) {
    s->status = data::status::finished;
    for (const auto& q : s->quest) q->win = q->goal;
    if (s == deityStage) break;
  }
  deity->win = deity->goal - 1;
  deityStage->status = data::status::normal;
  for (const auto& q : deityStage->quest) q->win = q == deity ? q->goal - 1 : q->id < deity->id ? q->goal : 0;
  USER().data().setCoin(1e9);
  sim->step();
  EXPECT_TRUE(contains(sim->logText, "# [擊敗關主] apollo")) << sim->logText;
  EXPECT_TRUE(sim->dropsByType.empty()) << "no lottery draw";
}

TEST_F(EconomySimulator, AutoLevelRaisesAtMostOneSkillAStepAndNoneBelow100Coins) {
  startIdle();
  auto sim = freshSim();
  sim->autoSkill = true;
  for (const auto& s : data::skills(USER().ds())) s->amount.set(skillExpInfo(0).total + 1000);
  for (auto& st : data::stages(USER().ds())) st->status = data::status::locked;  // every step waits
  const auto levels = [] {
    double sum = 0;
    for (const auto& s : data::skills(USER().ds())) sum += s->lv.get();
    return sum;
  };
  USER().data().setCoin(60);  // 90 after the wait
  sim->step();
  EXPECT_EQ(levels(), 0);
  USER().data().setCoin(1e6);
  sim->step();
  EXPECT_EQ(levels(), 1);
  EXPECT_TRUE(contains(sim->logText, "# [技能升級] ")) << sim->logText;
}

TEST_F(EconomySimulator, DropsAreLoggedCountedAndGranted) {
  startIdle();
  auto sim = freshSim();
  sim->gap = 3;
  const double held = USER().call("get", Json::array({"item", "chest_1"})).get<double>();
  const Json drops = Json::array({Json{{"type", "item"}, {"code", "chest_1"}, {"amount", 2}, {"rarity", 5}, {"id", 1}},
                                  Json{{"type", "item"}, {"code", "chest_1"}, {"amount", 1}, {"rarity", 5}, {"id", 1}}});
  sim->applyDrops(drops);
  EXPECT_EQ(sim->gaps, (std::vector<int>{3, 0}));
  EXPECT_EQ(sim->dropsByType["item"], 2);
  EXPECT_EQ(sim->dropsByRarity[5], 2);
  EXPECT_EQ(USER().call("get", Json::array({"item", "chest_1"})).get<double>(), held + 3) << "granted";
  // Held amounts are those before the drops are granted.
  const std::string first = "           item            chest_1        2 (" +
                            std::string(5 - std::to_string(int(held)).size(), ' ') + std::to_string(int(held)) +
                            ") [R5] +++++\n";
  EXPECT_TRUE(sim->logText.starts_with("------drop-----\n" + first)) << sim->logText;
  sim->statistics();
  EXPECT_TRUE(contains(sim->logText, "      R5間隔:(3),(0),\n")) << sim->logText;
  EXPECT_TRUE(contains(sim->logText, "      全部比例: 技能:0.0%, 道具:100.0%, 收集:0.0%, 寶石:0.0%(0)\n")) << sim->logText;
}

}  // namespace
}  // namespace morvane::testing
