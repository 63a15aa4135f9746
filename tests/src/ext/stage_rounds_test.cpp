#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "src/ext/match/match_screens.hpp"
#include "tests/src/ext/stage_fixture.hpp"

namespace morvane::testing {
namespace {

struct StageModeRounds : StageWorld {
  StageModeRounds() { session.load(); }
  std::shared_ptr<match::RoomScreen> room() { return standInRoom(); }
  // The frame time at which tick `t` of round `r` began (the user's gauge moved to it).
  double tickAt(int r, int t) {
    // Log entries are read in order, so a gauge call belongs to the last round banner before it.
    // The result is -1 when the tick never began, which also serves to show that a round ended
    // early.
    int round = 0;
    for (const Json& c : standInLog().calls) {
      if (c["who"] == "room.labelRound" && c["op"] == "show") round = c["args"][0].get<int>();
      if (round == r && c["who"] == "room.clock" && c["op"] == "seGaugeUser" && c["args"][0] == t) return c["at"];
    }
    return -1;
  }
  // Steps until tick `t` of the current round has begun.
  bool untilTick(int t, double frameMs = eng::kFrameMs) {
    // The upper bound keeps a timeNow beyond the rule's last tick from counting as reached.
    return stepUntil([&] { return g().timeNow >= t && g().timeNow <= g().rule.time; }, 4000, frameMs);
  }
  // Tint calls of one side as JSON text, so a whole list can be compared: ["p2",1] is option 1
  // tinted for p2.
  std::vector<std::string> tints(const std::string& side) {
    std::vector<std::string> out;
    for (const Json& c : calls("room.buttons", "tint"))
      if (c["args"][0] == side) out.push_back(c["args"].dump());
    return out;
  }
};

// Code 1 is the correct option, 2 is a wrong one, and 0 means no answer, whatever tick comes with
// it.
ReplayEntry said(int code, int tick, Json chat = nullptr) { return ReplayEntry{code, tick, std::move(chat)}; }

TEST_F(StageModeRounds, RoundTimingAtOneMillisecondFrames) {
  recordedMatch(2, 3, {said(0, 4), said(0, 4)});
  board.gotoScene("room");
  ASSERT_TRUE(stepUntil([&] { return ran("round_start").size() == 2 && !calls("room.labelRound", "show").empty() &&
                                     calls("room.labelRound", "show").size() == 2; },
                        40000, 1.0));
  ASSERT_TRUE(stepUntil([&] { return calls("room.buttons", "showCorrectAnswer").size() == 2; }, 40000, 1.0));
  // Every wait ends on the first frame at least its length + 1 ms later.
  const double start2 = ran("round_start").at(1)["at"];
  // Index 1 is the second call, so these times belong to round 2, which unlike round 1 has a
  // previous question to hide.
  const double banner2 = at("room.labelRound", "show", 1), question2 = at("room.labelQuestion", "show", 1);
  const double buttons2 = at("room.buttons", "show", 1), unlock2 = at("room.buttons", "unlock", 1);
  struct Phase {
    const char* name;
    double from, to, length;
  };
  const double lastTick = tickAt(2, 3);
  const double locked = at("room.buttons", "lock", 1), stopped = at("room.clock", "stop", 1);
  const double solution = at("room.buttons", "showCorrectAnswer", 1);
  // A tick is eight waits of 130 ms, and the extra millisecond is paid in each: 8 * 131 = 1048,
  // not 1041.
  const std::vector<Phase> phases{
      {"hide the previous question (its task starts the frame after)", start2, banner2, 1 + 501},
      {"round banner", banner2, question2, 1601},
      {"question alone", question2, buttons2, 1501},
      {"buttons unlocked with the buttons", buttons2, unlock2, 0},
      {"before tick 1", unlock2, tickAt(2, 1), 201},
      {"tick 1", tickAt(2, 1), tickAt(2, 2), 8 * 131},
      {"tick 2", tickAt(2, 2), lastTick, 8 * 131},
      {"last tick", lastTick, locked, 8 * 131},
      {"after the clock", locked, stopped, 101},
      {"pause before the solution", stopped, solution, 1501},
  };
  for (const Phase& p : phases) EXPECT_DOUBLE_EQ(p.to - p.from, p.length) << p.name;
  // The solution holds 1000, then the results follow (two rounds).
  ASSERT_TRUE(stepUntil([&] { return !ran("fin_start").empty(); }, 3000, 1.0));
  EXPECT_NEAR(ran("fin_start")[0]["at"].get<double>() - solution, 1001, 12);
}

// The round closes once both sides have answered, here at tick 5 of 10, when the recording's entry
// comes up.
TEST_F(StageModeRounds, UserAtTickThreeRecordingAtTickFive) {
  recordedMatch(1, 10, {said(1, 5)});
  enterRoom();
  ASSERT_TRUE(untilTick(3));
  ASSERT_TRUE(tapOption("錯一"));
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p1", "wrong").empty(); }, 200));
  // The tap makes the first lock, so the second one marks the end of the round.
  ASSERT_TRUE(stepUntil([&] { return !calls("room.buttons", "lock").empty() && calls("room.buttons", "lock").size() >= 2; }, 600));
  const double tick5 = tickAt(1, 5);
  ASSERT_GT(tick5, 0);
  EXPECT_LE(at("room.buttons", "lock", 1) - tick5, 131);
  EXPECT_EQ(tickAt(1, 6), -1);
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p2", "correct").empty(); }, 200));
  // The opponent's mark comes 200 to 700 ms after its tick, plus up to two frames of stepping.
  const double shown = at("room.p2", "correct") - tick5;
  EXPECT_GE(shown, 200);
  EXPECT_LE(shown, 700 + 2 * eng::kFrameMs);
  // A negative time means the solution has not been shown yet; 1e18 then stands for later than any
  // mark.
  EXPECT_LT(at("room.p2", "correct"), at("room.buttons", "showCorrectAnswer") < 0 ? 1e18 : at("room.buttons", "showCorrectAnswer"));
  EXPECT_EQ(answerListToJson(g().aa), Json::parse("[[2,3]]"));
  EXPECT_EQ(answerListToJson(g().ab), Json::parse("[[1,5]]"));
  // The opponent's choice was shown as the user had answered.
  EXPECT_EQ(tints("p2"), std::vector<std::string>{"[\"p2\",1]"});
}

TEST_F(StageModeRounds, TheRoomMakesTheElectricEmittersAndACorrectAnswerFiresElectric) {
  for (const int score : {0, 1}) {
    recordedMatch(1, 10, {said(0, 9)});
    Booster booster;
    booster.score = score;
    session.match().setBooster(booster);
    standInLog().calls.clear();
    enterRoom();
    std::vector<std::string> made;
    for (const Json& c : calls("room", "addEmitter")) made.push_back(c["args"][0]);
    const std::vector<std::string> expected =
        score ? std::vector<std::string>{"emtAnsElectric", "emtAnsBooster"} : std::vector<std::string>{"emtAnsElectric"};
    EXPECT_EQ(made, expected);
    EXPECT_EQ(calls("room", "addEmitter")[0]["args"][1], Json::parse(R"([["answer_electric", 17, 500]])"));
    ASSERT_TRUE(untilTick(2));
    ASSERT_TRUE(tapOption("對"));
    ASSERT_TRUE(stepUntil([&] { return !calls("room.buttons", "showButtonEffect").empty(); }, 600));
    EXPECT_EQ(calls("room.buttons", "showButtonEffect")[0]["args"], Json::parse(R"([1, "electric", "p1"])"));
    board.gotoScene("home");
    // The condition never holds, so this just runs 60 frames and lets the room close before the
    // next pass.
    stepUntil([&] { return false; }, 60);
  }
}

TEST_F(StageModeRounds, ARecordedAnswerStaysHiddenUntilTheUserAnswers) {
  recordedMatch(1, 10, {said(2, 2)});
  enterRoom();
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p2", "wrong").empty(); }, 600));
  // Its mark and gauge change show, its choice does not.
  EXPECT_EQ(calls("room.scoreBarP2", "showError").size(), 1u);
  EXPECT_TRUE(tints("p2").empty());
  EXPECT_GE(at("room.p2", "wrong") - tickAt(1, 2), 200);
  ASSERT_TRUE(untilTick(4));
  EXPECT_TRUE(tints("p2").empty());
  ASSERT_TRUE(tapOption("對"));
  ASSERT_TRUE(stepUntil([&] { return !tints("p2").empty(); }, 100));
  EXPECT_EQ(tints("p1"), std::vector<std::string>{"[\"p1\",1]"});
  EXPECT_EQ(tints("p2"), std::vector<std::string>{"[\"p2\",2]"});
  EXPECT_EQ(calls("room.p1", "correct").size(), 1u);
  // Both answers visible: the round ends within a tick's slice.
  ASSERT_TRUE(stepUntil([&] { return calls("room.buttons", "lock").size() >= 2; }, 100));
  // Ends at 5 of 10 ticks: the user's tap from tick 4 completed the pair.
  EXPECT_EQ(g().timeNow, 5);
}

TEST_F(StageModeRounds, NobodyAnswersAndARecordingWithCodeZero) {
  // The code 0 at tick 3 must not count as an answer given at 3: the recording is stored as
  // [0,11], like the silent user, 11 being one past the last of 10 ticks.
  recordedMatch(1, 10, {said(0, 3)});
  rec().stat["quizTimeAvg"] = "3.00";
  rec().stat["quizWrongTotal"] = 4;
  rec().stat["quizTotal"] = 9;
  const double wrongBefore = rec().c1.at(0)->wrong, skillWrongBefore = rec().skillList.at(0)->wrong.get();
  enterRoom();
  ASSERT_TRUE(stepUntil([&] { return !calls("room.buttons", "showCorrectAnswer").empty(); }, 1200));
  advance(300);
  EXPECT_EQ(answerListToJson(g().aa), Json::parse("[[0,11]]"));
  EXPECT_EQ(answerListToJson(g().au), Json::parse("[[0,11]]"));
  EXPECT_EQ(answerListToJson(g().ab), Json::parse("[[0,11]]"));
  EXPECT_EQ(tickAt(1, 10) > 0, true);
  EXPECT_EQ(rec().stat["quizWrongTotal"], 5);
  EXPECT_EQ(rec().stat["quizTotal"], 10);
  EXPECT_EQ(rec().stat["quizTimeAvg"], "7.00");  // ("3.00" + 11) / 2
  EXPECT_EQ(rec().c1.at(0)->wrong, wrongBefore + 1);
  EXPECT_EQ(rec().skillList.at(0)->wrong.get(), skillWrongBefore + 1);
  EXPECT_EQ(calls("room.p1", "wrong").size(), 1u);
  EXPECT_EQ(calls("room.p2", "wrong").size(), 1u);
  EXPECT_TRUE(calls("room.clock", "stop").size() >= 1);
}

TEST_F(StageModeRounds, StatisticsSkipRowsThatDoNotExist) {
  recordedMatch(1, 3, {said(1, 1)});
  // Id 0 matches no row, so the statistics must pass over the rows while the totals and the
  // average still count the answer.
  g().quiz[0]["c1id"] = 0;
  g().quiz[0]["c2id"] = 0;
  Json before = Json::array();
  for (const auto& row : rec().c1) before.push_back(row->correct);
  enterRoom();
  ASSERT_TRUE(untilTick(1));
  ASSERT_TRUE(tapOption("對"));
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p1", "correct").empty(); }, 100));
  Json after = Json::array();
  for (const auto& row : rec().c1) after.push_back(row->correct);
  EXPECT_EQ(after, before);
  EXPECT_EQ(rec().stat["quizCorrectTotal"], 1);
  // (0 + 1) / 2: an answer at tick 1 averaged with an empty start.
  EXPECT_EQ(rec().stat["quizTimeAvg"], "0.50");
}

TEST_F(StageModeRounds, TwelveTicksWithTheTimeBoosterAndSpeedLinesAtTheEnd) {
  recordedMatch(1, 10, {said(0, 13)});
  Booster time;
  time.time = 1;
  session.match().setBooster(time);
  ASSERT_EQ(g().rule.time, 12);
  enterRoom();
  ASSERT_TRUE(stepUntil([&] { return !calls("room.buttons", "showCorrectAnswer").empty(); }, 1500));
  EXPECT_EQ(calls("room.clock", "seGaugeUser").size(), 12u);
  std::vector<int> speed;
  for (int t = 1; t <= 12; ++t) {
    // A tick's calls lie between its start and the next tick's start. Tick 12 has no next one, so
    // its window is 1 ms and catches a call made as it begins.
    const double from = tickAt(1, t), to = t < 12 ? tickAt(1, t + 1) : from + 1;
    for (const Json& c : calls("room.speedLine", "show"))
      if (c["at"].get<double>() >= from && c["at"].get<double>() < to) speed.push_back(t);
  }
  EXPECT_EQ(speed, (std::vector<int>{10, 11, 12}));
}

// The time away is taken from the wall clock between suspend and resume, not from frames, so the
// test moves that clock by hand. The limit is inclusive: 19 s plays on, 20 s loses.
TEST_F(StageModeRounds, AwayNineteenSecondsGoesOnTwentyLosesByDisconnection) {
  struct Case {
    double away;
    bool lost;
  };
  for (const Case& k : {Case{19, false}, Case{20, true}}) {
    SCOPED_TRACE(k.away);
    standInLog().calls.clear();
    commands.clear();
    recordedMatch(3, 10, {said(1, 4), said(1, 4), said(1, 4)});
    enterRoom();
    ASSERT_TRUE(untilTick(2));
    eng::engine().wall().set(2.0e9);
    room()->onSuspend();
    eng::engine().wall().set(2.0e9 + k.away);
    room()->onResume();
    advance(200);
    EXPECT_EQ(g().reason, k.lost ? "dc" : "");
    EXPECT_EQ(g().winner, k.lost ? "r1" : "");
    EXPECT_EQ(g().loser, k.lost ? "5" : "");
    // Refereed at once, keeping the reason: the results' title tells the disconnection.
    EXPECT_EQ(g().isRefereeGameFinished, k.lost);
    if (k.lost) {
      EXPECT_EQ(session.call("getGameResultTitle"), "比賽中斷");
    }
    EXPECT_EQ(ran("fin_start").size(), k.lost ? 1u : 0u);
    EXPECT_EQ(current(), k.lost ? "fin" : "room");
    board.gotoScene("home");
    advance(1000);
  }
}

TEST_F(StageModeRounds, AFiveRoundMatchEndsWithFinStart) {
  // Nobody taps, so the rounds run to their last tick and the user's list fills with [0,11]
  // whatever the recording did.
  recordedMatch(5, 10, {said(1, 2), said(2, 3), said(1, 1), said(0, 11), said(1, 9)});
  enterRoom();
  ASSERT_TRUE(stepUntil([&] { return current() == "fin"; }, 8000));
  // Time for a second fin_start to turn up, if the match were to end twice.
  advance(3000);
  EXPECT_EQ(ran("round_start").size(), 5u);
  EXPECT_EQ(ran("fin_start").size(), 1u);
  EXPECT_EQ(calls("room.labelRound", "show").size(), 5u);
  EXPECT_EQ(answerListToJson(g().ab), Json::parse("[[1,2],[2,3],[1,1],[0,11],[1,9]]"));
  EXPECT_EQ(answerListToJson(g().aa), Json::parse("[[0,11],[0,11],[0,11],[0,11],[0,11]]"));
  EXPECT_EQ(calls("room", "cleanup").size() >= 1, true);
}

TEST_F(StageModeRounds, AnswerCommandsAreGatedAndPlayedOncePerRound) {
  recordedMatch(2, 10, {said(0, 11), said(0, 11)});
  enterRoom();
  ASSERT_TRUE(untilTick(2));
  // A later tick waits, a later round waits; repeats of one side play once.
  CMD().add(Json{{"action", "answer"}, {"uid", "r1"}, {"answer", 3}, {"round", 1}, {"time", 4}});
  CMD().add(Json{{"action", "answer"}, {"uid", "r1"}, {"answer", 1}, {"round", 2}, {"time", 1}});
  advance(100);
  EXPECT_TRUE(calls("room.p2", "wrong").empty());
  ASSERT_TRUE(untilTick(4));
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p2", "wrong").empty(); }, 60));
  // r1 has already played its wrong answer in this round, so this correct one must leave no mark.
  CMD().add(Json{{"action", "answer"}, {"uid", "r1"}, {"answer", 1}, {"round", 1}, {"time", 4}});
  advance(100);
  EXPECT_TRUE(calls("room.p2", "correct").empty());
  ASSERT_TRUE(stepUntil([&] { return g().roundNow == 2; }, 2000));
  // Round 2: its early command now plays; a command of round 1 is dropped.
  CMD().add(Json{{"action", "answer"}, {"uid", "5"}, {"answer", 2}, {"round", 1}, {"time", 2}});
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p2", "correct").empty(); }, 400));
  EXPECT_EQ(g().timeNow, 1);
  advance(200);
  EXPECT_TRUE(calls("room.p1", "wrong").size() == 1u);  // round 1's filled answer only
}

TEST_F(StageModeRounds, TheRecordingsLinesAreSaidAtTheirTicks) {
  // A line at the recording's own answer tick, and a line chosen by the recording's standing.
  const Json chat{{"3", {3, "看我的"}}, {"5", {5, {"我領先", "平手", "我落後"}}}};
  recordedMatch(2, 10, {said(1, 2), said(1, 3, chat)});
  g().aa = answerListFromJson(Json::parse("[[2,1]]"));  // the user lost round 1: the recording leads
  g().au = g().aa;
  enterRoom();
  ASSERT_TRUE(stepUntil([&] { return calls("room.p2.chatBubble", "show").size() >= 2; }, 4000));
  const auto lines = calls("room.p2.chatBubble", "show");
  EXPECT_EQ(lines[0]["args"][0], "看我的");
  EXPECT_EQ(lines[1]["args"][0], "我領先");
  EXPECT_NEAR(lines[0]["at"].get<double>() - tickAt(2, 3), 0, 2 * eng::kFrameMs);
}

TEST_F(StageModeRounds, TheStageTutorialRunsBeforeTheFirstRound) {
  // Shared ownership, as the registered module keeps its own hold on the flag and may outlive this
  // test.
  auto tapped = std::make_shared<bool>(false);
  registerModule("src.ext.tutor.tutor_pve", [tapped] {
    // WAIT holds while its condition is true, so the tutorial blocks until tapped is set. The
    // std::any has to hold exactly this std::function type, or a cast back to it fails.
    return std::any(std::function<void()>([tapped] { WAIT(std::function<bool()>([tapped] { return !*tapped; })); }));
  });
  recordedMatch(1, 10, {said(0, 11)});
  g().isTutor = true;
  board.gotoScene("room");
  advance(5000);
  EXPECT_TRUE(ran("round_start").empty());
  *tapped = true;
  ASSERT_TRUE(stepUntil([&] { return !ran("round_start").empty(); }, 60));
}

}  // namespace
}  // namespace morvane::testing
