// The live round plug-in on one device at 1 ms frames: the room's side is played by the test (the
// opponent's answers land in the record and come as "answer" commands, as the room service makes
// them; round starts and reveals are queued as the service queues them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "src/ext/_SESSION/game_record_net.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/live/live.hpp"
#include "src/ext/live/room_live.hpp"
#include "tests/src/ext/room_fixture.hpp"
#include "tests/src/ext/stage_fixture.hpp"

namespace morvane::testing {
namespace {

struct LiveRoundsWorld : StageWorld {
  LiveRoundsWorld() {
    session.load();
    live::registerLiveModules();
    bindRoomLayer(NET());
    rig.rt.engine.wall().set(1.8e9);
  }

  // A live match of `rounds` questions (option 1 "對") with the user "5" as `role`: "pa", "host" or
  // "audience"; the others are the host "h", pa "a" and pb "b".
  void liveMatch(const std::string& role, int rounds = 3, int time = 10) {
    rec().attrs.set("uid", "5");
    GameOptions o;
    o.mode = "live";
    session.match().initGame(o);
    GameRecord& m = g();
    m.rule.merge(Json{{"round", rounds}, {"time", time}});
    m.quiz = Json::array();
    for (int i = 1; i <= rounds; ++i)
      m.quiz.push_back(Json{{"id", i}, {"q", "題目" + std::to_string(i)}, {"o", {"對", "錯一", "錯二", "錯三"}}, {"p", ""}});
    SessionGame& e = session.match();
    e.setPlayer(seat(role == "host" ? "5" : "h", "主持人", "host"));
    e.setPlayer(seat(role == "pa" ? "5" : "a", "甲", "pa"));
    e.setPlayer(seat("b", "乙", "pb"));
    if (role == "audience") e.setPlayer(seat("5", "", "audience"));
    m.state = "game_start";
  }
  static SeatOptions seat(const std::string& uid, const std::string& name, const std::string& as) {
    SeatOptions o;
    o.uid = uid;
    if (!name.empty()) o.name = name;
    o.isHost = as == "host";
    o.isPlayer = as == "pa" || as == "pb";
    o.isAudience = as == "audience";
    o.pa = as == "pa";
    o.pb = as == "pb";
    return o;
  }
  // A seat's answer as the room service brings it: into the seat's list, then the command.
  void seatAnswers(const std::string& uid, int round, int code, int tick) {
    GameRecord& m = g();
    setAnswerAt(uid == m.pa->uid ? m.aa : m.ab, round, {code, tick});
    CMD().add(Json{{"action", "answer"}, {"uid", uid}, {"answer", code}, {"round", round}, {"time", tick}});
  }
  bool at(const std::string& state) { return g().state == state; }
  bool untilTick(int round, int tick) {
    return stepUntil([&] { return g().state == "round_start" && shownRound() == round && g().timeNow >= tick; }, 20000, 1);
  }
  int shownRound() {
    const auto shows = calls("room.labelRound", "show");
    return shows.empty() ? 0 : shows.back()["args"][0].get<int>();
  }
  std::vector<Json> since(double t, const std::string& who, const std::string& op) {
    std::vector<Json> out;
    for (const Json& c : calls(who, op))
      if (c["at"].get<double>() >= t) out.push_back(c);
    return out;
  }
  bool hintShown() {
    const auto s = board.getScene("dialog.hint");
    return s && s->lifecycle <= SceneDef::shown && s->lifecycle >= SceneDef::showing;
  }
  void nextRound(int round) {
    g().roundNow = round;
    CMD().add(Json{{"action", "round_start"}, {"round", round}});
  }
};

struct LiveRoundsClock : LiveRoundsWorld {};

// One round per row: when the user taps and when the opponent answers decide when the clock ends,
// what the user's entry becomes and when the device moves to "explain".
TEST_F(LiveRoundsClock, EndsWhenBothSeatsHaveAnswered) {
  struct Row {
    std::optional<int> tap, rival;  // ticks
    int endTick;                    // `timeNow` once the round is over
    AnswerEntry own;
  } rows[] = {
      {3, 3, 4, {1, 3}},    // both at tick 3 of 10: over at once
      {std::nullopt, 3, 11, {0, 11}},  // never tapped: (0, time + 1)
      {5, std::nullopt, 11, {1, 5}},   // the opponent silent: the clock runs out
  };
  liveMatch("pa", 3, 10);
  enterRoom();
  int round = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(round);
    if (round > 1) nextRound(round);
    const int first = std::min(row.tap.value_or(99), row.rival.value_or(99));
    if (first != 99) {
      ASSERT_TRUE(untilTick(round, first));
      if (row.rival == first) seatAnswers("b", round, 2, first);
      if (row.tap == first) {
        ASSERT_TRUE(tapOption("對"));
      }
      if (row.tap && *row.tap != first) {
        ASSERT_TRUE(untilTick(round, *row.tap));
        ASSERT_TRUE(tapOption("對"));
      }
    }
    ASSERT_TRUE(stepUntil([&] { return g().timeNow == row.endTick && shownRound() == round; }, 20000, 1));
    const double over = now();
    ASSERT_TRUE(stepUntil([&] { return at("explain"); }, 1000, 1));
    EXPECT_NEAR(now() - over, 100, 2);
    EXPECT_EQ(answerAt(g().au, round), row.own);
    ++round;
  }
}

// A seat's answer stops only its own side's gauge, and is shown no earlier than at its own tick.
TEST_F(LiveRoundsClock, AnswersWaitForTheirTickAndStopTheirOwnGauge) {
  liveMatch("audience", 3, 10);
  enterRoom();
  ASSERT_TRUE(untilTick(1, 5));
  seatAnswers("b", 1, 3, 7);  // on the right, due at tick 7
  ASSERT_TRUE(untilTick(1, 6));
  EXPECT_TRUE(calls("room.p2", "unknow").empty());
  ASSERT_TRUE(untilTick(1, 7));
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p2", "unknow").empty(); }, 200, 1));
  EXPECT_EQ(calls("room.clock", "stop").back()["args"], Json::array({"p2", 7}));
  seatAnswers("a", 1, 1, 7);
  ASSERT_TRUE(stepUntil([&] { return !calls("room.p1", "unknow").empty(); }, 200, 1));
  std::vector<Json> sides;
  for (const Json& c : calls("room.clock", "stop"))
    if (!c["args"].empty()) sides.push_back(c["args"]);
  EXPECT_EQ(sides, (std::vector<Json>{Json::array({"p2", 7}), Json::array({"p1", 7})}));
}

TEST_F(LiveRoundsClock, AnEarlierRoundsAnswerIsDropped) {
  liveMatch("audience", 3, 10);
  enterRoom();
  seatAnswers("a", 1, 1, 1);
  seatAnswers("b", 1, 1, 1);
  ASSERT_TRUE(stepUntil([&] { return at("explain"); }, 20000, 1));
  nextRound(2);
  ASSERT_TRUE(untilTick(2, 1));
  seatAnswers("a", 2, 1, 1);
  seatAnswers("b", 2, 1, 1);
  ASSERT_TRUE(stepUntil([&] { return at("explain"); }, 20000, 1));
  nextRound(3);
  ASSERT_TRUE(untilTick(3, 2));
  const double t = now();
  CMD().add(Json{{"action", "answer"}, {"uid", "b"}, {"answer", 2}, {"round", 2}, {"time", 1}});
  advance(300, 1);
  EXPECT_TRUE(since(t, "room.p2", "unknow").empty());
  EXPECT_TRUE(since(t, "room.clock", "stop").empty());
}

struct LiveRoundsHidden : LiveRoundsWorld {};

// A player sees the opponent's choice only once it answered; the audience sees both at once.
TEST_F(LiveRoundsHidden, OpponentsChoiceShowsOnlyAfterTheOwnAnswer) {
  for (const std::string role : {"pa", "audience"}) {
    SCOPED_TRACE(role);
    standInLog().calls.clear();
    liveMatch(role, 3, 10);
    enterRoom();
    ASSERT_TRUE(untilTick(1, 2));
    seatAnswers("b", 1, 3, 2);
    advance(300, 1);
    const bool shownAtOnce = !calls("room.buttons", "tintUnknow").empty();
    EXPECT_EQ(shownAtOnce, role == "audience");
    EXPECT_EQ(calls("room.p2", "unknow").size(), 1u);  // that the seat answered shows for everyone
    if (role == "pa") {
      ASSERT_TRUE(tapOption("錯一"));
      seatAnswers("5", 1, 2, 2);  // the room's echo of the tap
      advance(400, 1);
      std::vector<Json> tints;
      for (const Json& c : calls("room.buttons", "tintUnknow")) tints.push_back(c["args"]);
      EXPECT_EQ(tints, (std::vector<Json>{Json::array({"p1", 2}), Json::array({"p2", 3})}));
      EXPECT_EQ(calls("room.p1", "unknow").size(), 1u);  // the tap and its echo play once
    }
    // Each shown answer flares on its side.
    std::vector<Json> flares;
    for (const Json& c : calls("room.buttons", "showButtonEffect")) flares.push_back(c["args"]);
    const std::vector<Json> expected = role == "pa"
                                           ? std::vector<Json>{Json::array({2, "flare", "p1"}), Json::array({3, "flare", "p2"})}
                                           : std::vector<Json>{Json::array({3, "flare", "p2"})};
    EXPECT_EQ(flares, expected);
    board.gotoScene("home");
    advance(600, 1);
  }
}

struct LiveRoundsReveal : LiveRoundsWorld {};

// The host's reveal while this device's clock still runs shows nothing; the round then ends in
// "explain", which waits for the host's next step.
TEST_F(LiveRoundsReveal, ARevealDuringTheClockIsSkipped) {
  liveMatch("pa", 3, 10);
  enterRoom();
  ASSERT_TRUE(untilTick(1, 4));
  CMD().add(Json{{"action", "reveal"}, {"round", 1}});
  ASSERT_TRUE(stepUntil([&] { return at("reveal"); }, 100, 1));
  ASSERT_TRUE(stepUntil([&] { return at("explain"); }, 20000, 1));
  advance(2000, 1);
  EXPECT_TRUE(calls("dialog.hint", "showAnswer").empty());
  EXPECT_TRUE(calls("room.p1", "wrong").empty());
  ASSERT_TRUE(hintShown());
  EXPECT_EQ(calls("dialog.hint", "show").back()["args"][0]["mode"], "explain");
}

TEST_F(LiveRoundsReveal, RevealShowsRightAndWrongThenWaitsForTheNextRound) {
  liveMatch("host", 3, 10);
  enterRoom();
  ASSERT_TRUE(untilTick(1, 2));
  seatAnswers("a", 1, 1, 2);
  seatAnswers("b", 1, 4, 2);
  ASSERT_TRUE(stepUntil([&] { return hintShown(); }, 20000, 1));
  CMD().add(Json{{"action", "reveal"}, {"round", 1}});
  ASSERT_TRUE(stepUntil([&] { return !calls("room.buttons", "showCorrectAnswer").empty(); }, 5000, 1));
  EXPECT_EQ(calls("room.p1", "correct").size(), 1u);
  EXPECT_EQ(calls("room.p2", "wrong").size(), 1u);
  EXPECT_EQ(calls("room.scoreBarP1", "setValue").size(), 1u);
  EXPECT_EQ(calls("room.scoreBarP2", "showError").size(), 1u);
  ASSERT_TRUE(stepUntil([&] { return calls("dialog.hint", "show").size() == 2; }, 3000, 1));
  EXPECT_EQ(calls("dialog.hint", "show").back()["args"][0]["mode"], "next_round");
  EXPECT_EQ(calls("dialog.hint", "show").back()["args"][0]["text"], "準備下一題");
}

struct LiveRoundsBarrage : LiveRoundsWorld {};

TEST_F(LiveRoundsBarrage, LinesShowOnlyInTheIntermissionAndNotFromBannedSenders) {
  liveMatch("audience", 3, 10);
  g().banUserList["x"] = true;
  enterRoom();
  ASSERT_TRUE(untilTick(1, 2));
  CMD().add(Json{{"action", "barr"}, {"uid", "c"}, {"msg", "加油"}});
  seatAnswers("a", 1, 1, 2);
  seatAnswers("b", 1, 1, 2);
  ASSERT_TRUE(stepUntil([&] { return hintShown(); }, 20000, 1));
  CMD().add(Json{{"action", "barr"}, {"uid", "x"}, {"msg", "被禁"}});
  CMD().add(Json{{"action", "barr"}, {"uid", "c"}, {"msg", "好耶"}});
  advance(100, 1);
  std::vector<std::string> lines;
  for (const Json& c : calls("dialog.hint.barr", "add")) lines.push_back(c["args"][0]);
  EXPECT_EQ(lines, std::vector<std::string>{"好耶"});
}

struct LiveRoundsStarts : LiveRoundsWorld {};

// A device still in round 1 when round 2 starts plays round 2 at once; its round 1 publishes nothing
// for round 2, and a repeated start of round 2 is ignored.
TEST_F(LiveRoundsStarts, ALaterRoundPreemptsTheRunningOneAndARepeatIsIgnored) {
  liveMatch("pa", 3, 10);
  enterRoom();
  ASSERT_TRUE(untilTick(1, 3));
  nextRound(2);
  ASSERT_TRUE(untilTick(2, 1));
  nextRound(2);
  ASSERT_TRUE(untilTick(2, 5));
  ASSERT_TRUE(tapOption("對"));
  seatAnswers("b", 2, 1, 5);
  ASSERT_TRUE(stepUntil([&] { return at("explain"); }, 20000, 1));
  std::vector<int> banners;
  for (const Json& c : calls("room.labelRound", "show")) banners.push_back(c["args"][0]);
  EXPECT_EQ(banners, (std::vector<int>{1, 2}));
  EXPECT_EQ(answerAt(g().au, 2), (AnswerEntry{1, 5}));
  EXPECT_FALSE(answerAt(g().au, 1));  // round 1 was left unplayed, nothing published for it here
}

struct LiveRoundsAway : LiveRoundsWorld {};

// A player back after more than 10 s in the background gives up as not responding.
TEST_F(LiveRoundsAway, APlayerAwayLongerThanTenSecondsGivesUp) {
  struct Row {
    double away;
    bool ends;
  } rows[] = {{9, false}, {11, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.away);
    standInLog().calls.clear();
    liveMatch("pa", 3, 10);
    enterRoom();
    ASSERT_TRUE(untilTick(1, 2));
    driver.suspend();
    rig.rt.engine.wall().advance(row.away);
    driver.resume();
    advance(200, 1);
    EXPECT_EQ(g().giveup.has_value(), row.ends);
    if (row.ends) {
      EXPECT_EQ(g().giveup, "5");
      EXPECT_EQ(g().noresponse, "5");
      EXPECT_TRUE(stepUntil([&] { return current() == "fin"; }, 2000, 1));
    } else {
      EXPECT_EQ(current(), "room");
    }
    board.gotoScene("home");
    advance(600, 1);
  }
}

struct LiveRoundsPublish : SessionWorld {};

// The own answer list fills what the room's echo still lacks before the seat's list is published.
TEST_F(LiveRoundsPublish, PublishedAnswersKeepTheOwnEarlierEntries) {
  UserRoom room(*this, "live", "pa", 4);
  room.match.record["pa"] = Json{{"uid", "7"}};
  room.match.record["aa"] = Json::array();                   // the echo of round 1 not back yet
  room.match.record["au"] = Json::array({Json::array({1, 3})});
  NET().answer("7", 2, 2, 10);
  EXPECT_EQ(room.match.record["au"], Json::array({Json::array({1, 3}), Json::array({2, 10})}));
  const Json info = run([] { return NET().getRoomInfo(true).value_or(Json()); });
  EXPECT_EQ(info["data"]["propertyTable"]["aa"], Json::array({Json::array({1, 3}), Json::array({2, 10})}));
}

}  // namespace
}  // namespace morvane::testing
