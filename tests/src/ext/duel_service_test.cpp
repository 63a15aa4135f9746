/*
 * Drives the service of a duel player with room tables, room messages, recoveries and exits, and
 * checks what reaches its game record, its command queue, its bots and the room. The first group
 * of tests feeds whole tables by hand through `change`; the later groups use a room of the hub, so
 * that writes and locks travel through it. A test usually brings the device into a known state,
 * applies one change, and compares the commands that `drain` returns. Records, queues and logs
 * live as long as the fixture, so a loop over rows has to put back what the row before it left
 * behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/src/ext/duel_fixture.hpp"

namespace morvane::testing {
namespace {

// Both values are dumped and parsed again into `nlohmann::json`, whose objects are sorted by key,
// so two tables with equal content match even if their keys were inserted in another order.
bool same(const Json& x, const Json& y) { return nlohmann::json::parse(x.dump()) == nlohmann::json::parse(y.dump()); }

// A duel in its box: "a" opened the room and holds pa, "b" holds pb.
Json box() {
  // The common starting table: step 0 in the lobby, no round yet, both answer lists empty. Tests
  // copy it and overwrite or erase single keys, so a key added here reaches nearly all the
  // hand-made tables below.
  return Json{{"pa", duelSeat("a")}, {"pb", duelSeat("b")}, {"prize", ""}, {"stepNo", 0}, {"stepAction", "lobby"},
              {"roundNow", 0}, {"rule", {{"round", 3}, {"time", 10}}}, {"aa", Json::array()}, {"ab", Json::array()}};
}

// Both players' services driven by hand-made notifications (rid "r1") unless a test joins a room.
struct DuelService : ::testing::Test {
  MatchCluster cluster;
  Duelist a{cluster, "a"}, b{cluster, "b"};

  // Both services learn that "a" is the host, and both records get the round count and time of
  // `box()`. Without the equal rule the first table would differ from the guest's record and queue
  // a `rule_changed` that the seat checks do not expect.
  DuelService() {
    for (Duelist* d : {&a, &b}) {
      d->svc->setOwner("a");
      d->g().rule.merge(Json{{"round", 3}, {"time", 10}});
    }
  }
  // A notification by `writer` (none: the service's own table) with the locks given.
  void change(Duelist& d, const Json& table, const std::optional<std::string>& writer = std::nullopt,
              Json locks = Json::object()) {
    // The table goes in whole, not as a difference: a key missing from it means that the room no
    // longer has it, which is how the tests free a seat or drop the prize. Without a writer the
    // `owner` key is left out altogether instead of being sent empty.
    Json e{{"rid", "r1"}, {"data", table}, {"lock", locks}};
    if (writer) e["owner"] = *writer;
    cluster.with(*d.c, [&] { d.svc->on_room_info_changed(e); });
  }
  // Seats both players and then empties the queue and the bot log, so that a test's first `drain`
  // shows just its own change. The counters go back to 0 first, because a table whose stepNo is
  // not above the recorded one runs no step.
  void seated(Duelist& d) {
    d.g().stepNo = 0;  // the step of an earlier row is forgotten
    d.g().stepAction.reset();
    d.g().roundNow = 0;
    change(d, box());
    d.drain(cluster);
    d.bots.clear();
  }
  // The box seated, then round `round` running.
  void inRound(Duelist& d, int round) {
    // Starts from the box so that stepNo `round` is a step forward: for round 2 the record goes
    // from 0 to 2 and the action is `round_start`, for round 1 it is `game_start`. State and round
    // are then set directly, so the tests do not depend on a scene having played the queued
    // command.
    seated(d);
    Json t = box();
    t["stepNo"] = round;
    t["stepAction"] = round == 1 ? "game_start" : "round_start";
    t["roundNow"] = round;
    change(d, t);
    d.g().state = "round_start";
    d.g().roundNow = round;
    d.drain(cluster);
    d.bots.clear();
  }
};

// One table `t` is carried through the whole test and altered a little at a time, so each
// expectation depends on the changes before it and the order of the blocks matters.
TEST_F(DuelService, SeatsAreTakenChangedAndFreed) {
  change(a, Json{{"prize", ""}});
  a.drain(cluster);
  // The opener's own claim comes back like anybody's: pa is the host and a player.
  Json t{{"prize", ""}, {"pa", duelSeat("a")}};
  change(a, t, "a", Json{{"pa", "a"}});
  EXPECT_EQ(a.drain(cluster), (Cmds{"user_enter_game:pa"}));
  EXPECT_EQ(a.g().role, "pa");
  EXPECT_TRUE(a.g().isHost && a.g().isPlayer);
  ASSERT_TRUE(a.g().host && a.g().pa && a.g().p1);
  EXPECT_EQ(a.g().host->uid, "a");
  EXPECT_EQ(a.g().p1->uid, "a");
  t["pb"] = duelSeat("b");
  change(a, t, "b", Json{{"pa", "a"}, {"pb", "b"}});
  EXPECT_EQ(a.drain(cluster), (Cmds{"user_enter_game:pb"}));
  EXPECT_EQ(a.bots, (Cmds{"user_enter_game", "user_enter_game"}));  // the first pa and pb
  // pb changing hands (a table fetched after a rejoin): the entry only, not told to the bots.
  t["pb"] = duelSeat("c");
  // No writer is named here, so the table counts as the service's own. That is why pb can pass
  // from "b" to "c" without a lock for the new holder.
  change(a, t);
  EXPECT_EQ(a.drain(cluster), (Cmds{"user_enter_game:pb"}));
  EXPECT_EQ(a.bots.size(), 2u);
  t.erase("pb");
  change(a, t, "a");  // the host frees pb
  EXPECT_EQ(a.drain(cluster), (Cmds{"user_exit_game:pb"}));
  EXPECT_FALSE(a.g().pb);
  // pa vanishing clears the host with it.
  t.erase("pa");
  change(a, t, "a");
  EXPECT_EQ(a.drain(cluster), (Cmds{"user_exit_game:pa"}));
  EXPECT_FALSE(a.g().pa);
  EXPECT_FALSE(a.g().host.has_value());
  // The guest sees pa as the host, itself as p1.
  change(b, box());
  // A single table that seats both players gives two entries, pa before pb. The guest's own seat
  // is reported in the same way as the host's.
  EXPECT_EQ(b.drain(cluster), (Cmds{"user_enter_game:pa", "user_enter_game:pb"}));  // the rule is the same
  EXPECT_FALSE(b.g().isHost);
  EXPECT_EQ(b.g().role, "pb");
  ASSERT_TRUE(b.g().host && b.g().p1);
  EXPECT_EQ(b.g().host->uid, "a");
  EXPECT_EQ(b.g().p1->uid, "b");
}

// Each row lays one step over a table of round 2 at stepNo 2 and names the commands it may queue
// and the round the record holds afterwards. Counters and commands are separate matters: `fin`
// while in `fin` queues nothing, yet stepNo still goes to 4 and the round to 4.
TEST_F(DuelService, StepChanges) {
  struct Row {
    const char* name;
    const char* state;
    Json step;  // over a table of round 2 at stepNo 2
    Cmds expected;
    int roundAfter;
  };
  const std::vector<Row> rows{
      {"an equal stepNo runs no step, whatever its action", "round_start",
       {{"stepNo", 2}, {"stepAction", "fin"}, {"roundNow", 4}}, {}, 2},
      {"the running round again", "round_start", {{"stepNo", 3}, {"stepAction", "round_start"}, {"roundNow", 2}}, {}, 2},
      {"a later round while one runs", "round_start",
       {{"stepNo", 3}, {"stepAction", "round_start"}, {"roundNow", 3}}, {"round_start:3"}, 3},
      {"the next round after waiting", "wait_next_round",
       {{"stepNo", 3}, {"stepAction", "round_start"}, {"roundNow", 3}}, {"round_start:3"}, 3},
      {"the step after the last round", "wait_next_round",
       {{"stepNo", 4}, {"stepAction", "fin"}, {"roundNow", 4}}, {"fin"}, 4},
      {"fin while in fin", "fin", {{"stepNo", 4}, {"stepAction", "fin"}, {"roundNow", 4}}, {}, 4},
      {"a stale step", "round_start", {{"stepNo", 1}, {"stepAction", "game_start"}, {"roundNow", 1}}, {}, 2},
      {"a give-up at an equal stepNo", "round_start", {{"stepNo", 2}, {"giveup", "b"}, {"noresponse", "b"}}, {"fin"}, 2},
      {"a lobby step moves the counters only", "fin", {{"stepNo", 5}, {"stepAction", "lobby"}, {"roundNow", 0}}, {}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    inRound(a, 2);
    // Set after `inRound`, which leaves the device in `round_start`; the same step can be run or
    // passed over depending on this state.
    a.g().state = row.state;
    Json t = box();
    t["stepNo"] = 2;
    t["stepAction"] = "round_start";
    t["roundNow"] = 2;
    t.update(row.step);
    change(a, t);
    EXPECT_EQ(a.drain(cluster), row.expected);
    EXPECT_EQ(a.g().roundNow, row.roundAfter);
    // The record follows the room's stepNo upwards and not back. A table with stepNo 3 is recorded
    // as 3, while the stale row with 1 and the rows with 2 leave it at 2.
    const bool stepped = t["stepNo"].get<int>() > 2;
    EXPECT_EQ(a.g().stepNo, stepped ? t["stepNo"].get<int>() : 2);
    if (stepped) {
      EXPECT_EQ(a.g().stepAction, t["stepAction"]);
    }
    if (row.expected == Cmds{"round_start:3"}) {
      EXPECT_EQ(a.bots, (Cmds{"round_start"}));
    }
    // `inRound` does not reset these marks, so the give-up of one row would otherwise still be on
    // record in the next.
    a.g().giveup.reset();
    a.g().noresponse.reset();
  }
}

// An entry is a pair of answer code and tick, and its place in the list is its round: in
// `[[1,4],[3,6]]` round 2 was answered with code 3 at tick 6.
TEST_F(DuelService, AnswerLists) {
  inRound(a, 2);
  Json t = box();
  t["stepNo"] = 2;
  t["stepAction"] = "round_start";
  t["roundNow"] = 2;
  t["aa"] = Json::parse("[[1,4],[3,6]]");
  change(a, t, "a");
  // Two entries arrive at once, but the device is in round 2, so one command comes out, for that
  // round.
  EXPECT_EQ(a.drain(cluster), (Cmds{"answer:2"}));
  EXPECT_EQ(answerAt(a.g().aa, 2), (AnswerEntry{3, 6}));
  // pb's answer for another round than the device's: the list grows, nothing is queued.
  a.g().roundNow = 3;
  t["ab"] = Json::parse("[[2,5],[1,2]]");
  change(a, t, "b");
  EXPECT_EQ(a.drain(cluster), Cmds{});
  EXPECT_EQ(answerAt(a.g().ab, 2), (AnswerEntry{1, 2}));
  // Append-only: a rewritten round stays as the record has it.
  t["aa"] = Json::parse("[[2,9],[1,1],[4,4]]");
  t["roundNow"] = 3;
  t["stepNo"] = 3;
  change(a, t);
  // The room sent `[[2,9],[1,1],[4,4]]` against a record of two entries. Both recorded entries
  // stay as they were, and just the third, which the record lacked, is appended.
  EXPECT_EQ(answerListToJson(a.g().aa), Json::parse("[[1,4],[3,6],[4,4]]"));
  a.drain(cluster);
  // `ab` is taken only while pb is seated; in "fin" nothing is queued.
  inRound(b, 2);
  Json lone = box();
  lone.erase("pb");
  lone["stepNo"] = 2;
  lone["roundNow"] = 2;
  change(b, lone, "a");
  b.drain(cluster);
  lone["ab"] = Json::parse("[[1,3],[2,2]]");
  // pb's seat is empty in this table, so the two entries of `ab` are left out of the record even
  // though the table itself is accepted.
  change(b, lone);
  EXPECT_TRUE(b.g().ab.empty());
  lone["pb"] = duelSeat("b");
  b.g().state = "fin";
  change(b, lone);
  // Once pb is seated the same list is taken, but in `fin` the entry for round 2 queues no
  // `answer:2`; the seat's own command still comes.
  EXPECT_EQ(b.drain(cluster), (Cmds{"user_enter_game:pb"}));
  EXPECT_EQ(b.g().ab.size(), 2u);
}

// A new game must wipe the finished one from the record. It counts as a rematch here when the
// guest holds both flags; one flag is not enough, and the host's row expects the mark to stay off
// even with both.
TEST_F(DuelService, GameStartAfterAFinishedDuel) {
  struct Row {
    const char* name;
    Duelist* who;
    bool paFlag, pbFlag;
    bool rematchRecord;
  };
  for (const Row& row : {Row{"the guest holding both flags", &b, true, true, true},
                         Row{"the host made its own before publishing", &a, true, true, false},
                         Row{"the guest holding one flag", &b, true, false, false}}) {
    SCOPED_TRACE(row.name);
    Duelist& d = *row.who;
    seated(d);
    // `before` is a reference to the live record, not a copy: the lines below write the finished
    // duel's leftovers into the record that the service will read.
    GameRecord& before = d.g();
    before.isRematch = false;  // the record of an earlier row
    before.state = "fin";
    before.stepNo = 6;
    before.stepAction = "fin";
    before.aa = answerListFromJson(Json::parse("[[1,3]]"));
    before.au = before.aa;
    if (row.paFlag) before.pa_rematch = 1;
    if (row.pbFlag) before.pb_rematch = 1;
    before.quiz = Json::array({nullptr});
    Json t = box();
    // The numbering runs on from the finished duel: 7 is above the recorded 6, so the step runs. A
    // new game that began again at a lower number would be taken for a stale step.
    t["stepNo"] = 7;
    t["stepAction"] = "game_start";
    t["roundNow"] = 1;
    t["q"] = Json{{"id", 5}, {"o", {"a", "b", "c", "d"}}};
    change(d, t);
    EXPECT_EQ(d.drain(cluster), (Cmds{"game_start"}));
    EXPECT_EQ(d.bots.back(), "game_start");
    GameRecord& g = d.g();
    EXPECT_EQ(g.isRematch, row.rematchRecord);
    EXPECT_EQ(g.roundNow, 1);
    EXPECT_EQ(g.stepNo, 7);
    EXPECT_TRUE(g.aa.empty() && g.ab.empty() && g.au.empty());
    EXPECT_FALSE(g.giveup || g.pa_rematch || g.pb_rematch || g.host_rematch);
    ASSERT_TRUE(g.quiz.is_array() && !g.quiz.empty());
    // The question arrives in `q` and belongs to `roundNow`, so for round 1 it replaces the null
    // that was at index 0.
    EXPECT_EQ(g.quiz[0]["id"], 5);
  }
}

TEST_F(DuelService, RuleRematchAndPrize) {
  seated(b);
  Json t = box();
  t["rule"] = Json{{"round", 5}, {"time", 8}, {"privacy", "friends"}, {"room", "no_such_room"}};
  t["pa_rematch"] = 1;
  t["pb_rematch"] = 1;
  t["prize"] = "a:item#chest_1=1";
  change(b, t);
  // The order is part of the expectation: rematch flags first, then the rule, then the prize,
  // although the table lists the rule before the flags.
  EXPECT_EQ(b.drain(cluster), (Cmds{"rematch:pa", "rematch:pb", "rule_changed", "prize_changed"}));
  EXPECT_EQ(b.g().rule.round, 5);
  EXPECT_EQ(b.g().rule.privacy, "friends");
  EXPECT_EQ(b.g().room, (Json{{"code", "tutor"}}));  // an unknown room look falls back
  EXPECT_EQ(b.g().prize, "a:item#chest_1=1");
  // The host keeps its own rule; an absent prize differs from "".
  seated(a);
  t.erase("prize");
  t.erase("pa_rematch");
  t.erase("pb_rematch");
  // The table still carries the rule of 5 rounds, so this also shows that the host neither takes
  // it over nor queues `rule_changed`. The rematch flags are erased so that the prize is the one
  // difference left to report.
  change(a, t);
  EXPECT_EQ(a.drain(cluster), (Cmds{"prize_changed"}));
  EXPECT_EQ(a.g().rule.round, 3);
}

TEST_F(DuelService, RoomMessages) {
  seated(a);
  seated(b);
  // The sender goes in as `_from`, next to the message's own fields; the service decides by it
  // whether a line is the user's own and whether a kick comes from the host.
  auto msg = [&](Duelist& to, const std::string& from, Json m) {
    m["_from"] = from;
    cluster.with(*to.c, [&] { to.svc->on_cmd_received(Json{{"data", m}}); });
  };
  msg(b, "b", Json{{"action", "chat"}, {"msg", "mine"}});       // the user's own line
  msg(a, "b", Json{{"action", "kick"}, {"who", "a"}, {"name", "a"}});  // pb is not the host
  msg(a, "a", Json{{"msg", "no action"}});
  msg(a, "b", Json{{"action", "answer"}});
  EXPECT_EQ(a.drain(cluster), Cmds{});
  EXPECT_EQ(b.drain(cluster), Cmds{});
  EXPECT_TRUE(a.banned.empty());
  msg(b, "a", Json{{"action", "chat"}, {"msg", "hi"}});
  msg(b, "a", Json{{"action", "barr"}, {"msg", "go"}});
  msg(b, "a", Json{{"action", "kick"}, {"who", "c"}, {"name", "c"}});
  EXPECT_TRUE(b.banned.empty());  // a kick of another marks nothing
  msg(b, "a", Json{{"action", "kick"}, {"who", "b"}, {"name", "nb"}});
  // Both kicks reach the queue and the bots, but the ban list gets its single entry from the one
  // that names this user.
  EXPECT_EQ(b.drain(cluster), (Cmds{"chat", "barr", "kick_by_host", "kick_by_host"}));
  EXPECT_EQ(b.banned, (Cmds{"777"}));
  EXPECT_EQ(b.bots, (Cmds{"kick_by_host", "kick_by_host"}));
}

// Tries 12 kinds of write as each of three writers: the host in pa, the guest in pb, and "z"
// without a seat. The `allowed` list is the whole rule for a row, so an empty one, as for
// `host_rematch`, means that even the host is refused.
TEST_F(DuelService, WriterTableWithTheDuelsHost) {
  const Json base = [] {
    Json t = box();
    t["stepNo"] = 3;
    t["stepAction"] = "round_start";
    t["roundNow"] = 2;
    t["ab"] = Json::parse("[[1,2]]");
    return t;
  }();
  struct Row {
    const char* what;
    std::function<void(Json& t, Json& lock, const std::string& w)> write;
    Cmds allowed;              // of a (pa, the host), b (pb), z (no seat)
    const char* freed = "";    // a seat free in the table before
  };
  const std::vector<Row> rows{
      {"rule", [](Json& t, Json&, const std::string&) { t["rule"]["time"] = 5; }, {"a"}},
      {"stepNo", [](Json& t, Json&, const std::string&) { t["stepNo"] = 4; }, {"a"}},
      {"stepAction", [](Json& t, Json&, const std::string&) { t["stepAction"] = "fin"; }, {"a"}},
      {"roundNow", [](Json& t, Json&, const std::string&) { t["roundNow"] = 3; }, {"a"}},
      {"q", [](Json& t, Json&, const std::string&) { t["q"] = Json{{"o", {"1", "2", "3", "4"}}}; }, {"a"}},
      {"aa", [](Json& t, Json&, const std::string&) { t["aa"] = Json::parse("[[1,2]]"); }, {"a"}},
      {"ab", [](Json& t, Json&, const std::string&) { t["ab"] = Json::parse("[[1,2],[2,2]]"); }, {"b"}},
      {"host_rematch", [](Json& t, Json&, const std::string&) { t["host_rematch"] = 1; }, {}},
      {"pb_rematch", [](Json& t, Json&, const std::string&) { t["pb_rematch"] = 1; }, {"b"}},
      {"free pa claimed", [](Json& t, Json& l, const std::string& w) { t["pa"] = duelSeat(w); l["pa"] = w; }, {"a"}, "pa"},
      // Not by pa's holder: a member holds one seat.
      {"free pb claimed", [](Json& t, Json& l, const std::string& w) { t["pb"] = duelSeat(w); l["pb"] = w; },
       {"b", "z"}, "pb"},
      {"pb removed", [](Json& t, Json&, const std::string&) { t.erase("pb"); }, {"a", "b"}},
  };
  for (const Row& row : rows)
    for (const std::string w : {"a", "b", "z"}) {
      SCOPED_TRACE(std::string(row.what) + " by " + w);
      Json from = base;
      if (*row.freed) from.erase(row.freed);
      // `filter` judges a write against the last accepted table, so the baseline is set anew for
      // each writer; otherwise the outcome of one case could colour the next.
      change(a, from);  // the service's own table: the baseline
      Json t = from, locks = Json::object();
      row.write(t, locks, w);
      const Json accepted = cluster.with(*a.c, [&] {
        return a.svc->filter(Json{{"rid", "r1"}, {"owner", w}, {"data", t}, {"lock", locks}});
      });
      const bool allowed = std::find(row.allowed.begin(), row.allowed.end(), w) != row.allowed.end();
      EXPECT_EQ(same(accepted, t), allowed) << accepted.dump();
      if (!allowed) {
        // A refused write must give back the baseline whole. Checking only that the result differs
        // from `t` would let a partly applied write pass.
        EXPECT_TRUE(same(accepted, from)) << accepted.dump();
      }
    }
  cluster.with(*a.c, [&] {
    EXPECT_TRUE(a.svc->mayReceive("kick", "a"));
    EXPECT_FALSE(a.svc->mayReceive("kick", "b"));
  });
}

// A real two-user room of the hub, opened by "a" holding pa.
struct DuelServiceRecovery : DuelService {
  void openRoom() {
    // `isError` defaults to true in these checks, so a reply without the field fails the setup
    // instead of passing for a success.
    const Json made = cluster.run(*a.c, [] { return NET().joinGame("a", std::nullopt, 2); });
    ASSERT_FALSE(made.value("isError", true)) << made.dump();
    ASSERT_FALSE(cluster.run(*a.c, [] { return NET().lock(Json{{"pa", duelSeat("a")}}); }).value("isError", true));
    cluster.advance(100);
    a.drain(cluster);
  }
  // A recovery after `away` seconds in `state`; whether the stay ended.
  bool recoverAfter(const std::string& state, double away, bool open = false) {
    cluster.with(*a.c, [] { NET().removeRoomInfo({"giveup", "noresponse"}); });  // the last row's marks
    cluster.advance(100);
    a.drain(cluster);
    a.g().state = state;
    a.g().giveup.reset();
    const double now = cluster.with(*a.c, [&] { return a.c->engine->wall().now(); });
    a.g().timeSuspend = now - away;
    // An open absence has a resume time older than the suspend time. With 25 s away, suspend is
    // now - 25 and resume now - 75: resume minus suspend would give -50, so the length has to be
    // counted up to now for the stay to end.
    a.g().timeResume = open ? now - away - 50 : now;
    cluster.run(*a.c, [&] {
      a.svc->on_self_recovery();
      return Json();
    });
    cluster.advance(100);  // the end claim settles
    return a.g().giveup.has_value();
  }
};

// The rows sit on both sides of each limit: 20 s in a running round and 300 s in the box or the
// results are still allowed, one second more ends the stay.
TEST_F(DuelServiceRecovery, AwayLimitsOnBothSides) {
  openRoom();
  struct Row {
    const char* state;
    double away;
    bool open, ends;
  };
  for (const Row& row : {Row{"round_start", 20, false, false}, Row{"round_start", 21, false, true},
                         Row{"lobby", 300, false, false}, Row{"lobby", 301, false, true}, Row{"fin", 300, false, false},
                         Row{"fin", 301, false, true}, Row{"check_is_answered", 25, true, true}}) {
    SCOPED_TRACE(std::string(row.state) + " " + std::to_string(row.away) + (row.open ? " open" : ""));
    a.alerts = a.leaves = 0;
    EXPECT_EQ(recoverAfter(row.state, row.away, row.open), row.ends);
    const bool waiting = std::string(row.state) == "lobby" || std::string(row.state) == "fin";
    // In the box or the results: the alert and the leave; in a match: "fin".
    EXPECT_EQ(a.alerts, row.ends && waiting ? 1 : 0);
    EXPECT_EQ(a.leaves, row.ends && waiting ? 1 : 0);
    const Cmds cmds = a.drain(cluster);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "fin"), row.ends && !waiting ? 1 : 0);
  }
}

// After a recovery the user's own list `au` is compared with the room's: an answer that the room
// lacks is sent again. Waiting for the next round also asks for that round, whether or not an
// answer was lost.
TEST_F(DuelServiceRecovery, LostAnswerAndTheNextRound) {
  openRoom();
  struct Row {
    const char* state;
    const char* au;  // the own list; the room's `aa` is empty
    bool resent, nextRound;
  };
  for (const Row& row : {Row{"check_is_answered", "[[2,4]]", true, false}, Row{"wait_next_round", "[[2,4]]", true, true},
                         Row{"wait_next_round", "[]", false, true}, Row{"round_start", "[]", false, false}}) {
    SCOPED_TRACE(std::string(row.state) + " " + row.au);
    a.g().state = row.state;
    a.g().roundNow = 1;
    a.g().answerNow = 2;
    a.g().answerTime = 4;
    a.g().au = answerListFromJson(Json::parse(row.au));
    // The log keeps growing over all rows, so its length is noted here and just the writes after
    // it are looked at.
    const std::size_t from = a.c->runLog.size();
    cluster.run(*a.c, [&] {
      a.svc->on_self_recovery();
      return Json();
    });
    cluster.step();
    bool resent = false;
    for (const Json& w : a.writes(from)) resent |= w["set"].value("aa", Json()) == Json::parse("[[2,4]]");
    EXPECT_EQ(resent, row.resent);
    const Cmds cmds = a.drain(cluster);
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "send_next_round"), row.nextRound ? 1 : 0);
    // Emptied so that the next row does not begin with an answer that this one put on record.
    a.g().aa.clear();
  }
}

// The record holds two answers while the room's table shows one. While a round runs or its answers
// are being checked, the user's full list is written back; in the other states listed the room is
// left as it is.
TEST_F(DuelServiceRecovery, ShorterRoomListIsPublishedAgainWhileARoundRuns) {
  openRoom();
  struct Row {
    std::optional<std::string> state;
    bool published;
  };
  for (const Row& row : {Row{"round_start", true}, Row{"check_is_answered", true}, Row{std::nullopt, false},
                         Row{"fin", false}, Row{"game_start", false}}) {
    SCOPED_TRACE(row.state.value_or("unset"));
    inRound(a, 2);
    a.g().state = row.state;
    a.g().aa = answerListFromJson(Json::parse("[[1,3],[2,4]]"));
    a.g().ab = answerListFromJson(Json::parse("[[1,5],[1,6]]"));
    // Taken after `inRound`, whose table has empty lists and may cause entries of its own in the
    // log; those must not count for this row.
    const std::size_t from = a.c->runLog.size();
    Json t = box();
    t["stepNo"] = 2;
    t["stepAction"] = "round_start";
    t["roundNow"] = 2;
    t["aa"] = Json::parse("[[1,3]]");
    t["ab"] = Json::parse("[[1,5]]");
    change(a, t);
    cluster.step();
    const std::vector<Json> writes = a.writes(from);
    // Only the own seat's list goes back: pb's shorter list is not the user's to write.
    ASSERT_EQ(writes.size(), row.published ? 1u : 0u);
    if (row.published) {
      EXPECT_EQ(writes[0]["set"], (Json{{"aa", Json::parse("[[1,3],[2,4]]")}}));
    }
  }
}

TEST_F(DuelServiceRecovery, LeavingTheBoxAsSponsor) {
  struct Row {
    const char* state;
    bool online;
    bool returned;
  };
  openRoom();
  for (const Row& row : {Row{"lobby", true, true}, Row{"fin", true, true}, Row{"round_start", true, false}}) {
    SCOPED_TRACE(std::string(row.state));
    // The exit at the end of the previous row gave the seat up, so it is claimed again before the
    // next one.
    cluster.run(*a.c, [] { return NET().lock(Json{{"pa", duelSeat("a")}}); });
    cluster.advance(100);
    a.g().role = "pa";
    a.g().state = row.state;
    a.chests = 2;
    a.pledge = a.g().prize = a.g().prizeMortgage = "a:item#chest_1=1";
    const std::size_t from = a.c->runLog.size();
    cluster.with(*a.c, [&] { a.svc->on_self_exit_game(); });
    cluster.step();
    // In the lobby and the results the pledged chest comes back, 2 to 3. In a running round it
    // stays pledged: the count remains 2 and the prize stays in the room.
    EXPECT_EQ(a.chests, row.returned ? 3 : 2);
    const std::vector<Json> writes = a.writes(from);
    ASSERT_EQ(writes.size(), 1u);  // one update frees the seat (and clears the prize)
    const Json cleared = row.returned ? Json{{"prize", ""}} : Json::object();
    // Clearing the prize and freeing the seat share one update, so the others do not see a sponsor
    // gone with the prize still on offer. In a running round the update may have no `set` part,
    // hence the default of an empty object.
    EXPECT_EQ(writes[0].value("set", Json::object()), cleared);
    EXPECT_EQ(writes[0]["remove"], Json::array({"pa"}));
  }
  // Offline the pledge stays in the room, so it is not given back either.
  a.g().state = "lobby";
  a.chests = 2;
  a.pledge = a.g().prize = a.g().prizeMortgage = "a:item#chest_1=1";
  cluster.with(*a.c, [&] { NET().setService(NetService{}); });
  cluster.with(*a.c, [&] { NET().testAbnormalDisconnect(); });
  cluster.step();
  cluster.with(*a.c, [&] { a.svc->on_self_exit_game(); });
  // No return without a connection: the count stays at 2 and `prizeMortgage` keeps the pledge on
  // record, since the room still offers the chest.
  EXPECT_EQ(a.chests, 2);
  EXPECT_EQ(a.g().prizeMortgage, "a:item#chest_1=1");
}

// Both players in one real room of the hub, each with its service.
struct DuelServiceRoom : ::testing::Test {
  MatchCluster cluster;
  Duelist a{cluster, "a"};
  std::string rid;

  // Opens the room as the host would: join, claim pa, then publish the lobby table. The privacy
  // goes both into the host's record and into the published rule, so that the two agree when a
  // guest arrives.
  void open(const std::string& fbid, const std::string& privacy) {
    cluster.with(*a.c, [&] { a.g().rule.privacy = privacy; });
    ASSERT_FALSE(cluster.run(*a.c, [] { return NET().joinGame("a", std::nullopt, 2); }).value("isError", true));
    rid = cluster.with(*a.c, [] { return NET().rid; });
    a.svc->setOwner("a");
    ASSERT_FALSE(cluster.run(*a.c, [&] { return NET().lock(Json{{"pa", duelSeat("a", fbid)}}); }).value("isError", true));
    cluster.run(*a.c, [&] {
      NET().setRoomInfo(Json{{"stepNo", 0}, {"stepAction", "lobby"}, {"roundNow", 0}, {"prize", ""},
                             {"rule", {{"round", 3}, {"time", 10}, {"privacy", privacy}}}, {"aa", Json::array()},
                             {"ab", Json::array()}});
      return Json();
    });
    cluster.advance(100);
  }
  // A guest that skips every check of its own and takes pb.
  void seatGuest(Duelist& d, const std::string& fbid) {
    ASSERT_FALSE(cluster.run(*d.c, [&] { return NET().joinGame(d.c->uid, rid, std::nullopt); }).value("isError", true));
    d.svc->setOwner("a");
    ASSERT_FALSE(
        cluster.run(*d.c, [&] { return NET().lock(Json{{"pb", duelSeat(d.c->uid, fbid)}}); }).value("isError", true));
    // Leaves time for the claim to reach the host and for the host's reaction to come back, so
    // that a kick has already taken effect when the caller looks at the table.
    cluster.advance(300);
  }
  // Asks the room itself instead of the host's accepted copy, so a test can tell what the room
  // holds from what the host believes. No reply gives a null value.
  Json table() {
    return cluster.run(*a.c, [] { return NET().getRoomInfo(true).value_or(Json())["data"]["propertyTable"]; });
  }
};

TEST_F(DuelServiceRoom, GuestWritesAndKicksChangeNothingOnTheHost) {
  open("", "public");
  Duelist b{cluster, "b"};
  seatGuest(b, "");
  a.drain(cluster);
  const Json before = a.svc->accepted();
  cluster.run(*b.c, [&] {
    const Json writes{{"rule", {{"round", 1}, {"time", 1}}}, {"stepNo", 5}, {"roundNow", 3},
                      {"q", {{"o", {"1", "2", "3", "4"}}}}, {"aa", Json::parse("[[1,1]]")}};
    // The keys go out one at a time, and each both as a plain write and as a lock, so that a
    // refusal of one key cannot hide that another got through.
    for (const auto& [key, value] : writes.items()) {
      NET().setRoomInfo(Json{{key, value}});
      NET().lock(Json{{key, value}});
    }
    NET().send(Json{{"action", "kick"}, {"who", "a"}, {"name", "a"}});
    return Json();
  });
  cluster.advance(300);
  EXPECT_TRUE(same(a.svc->accepted(), before)) << a.svc->accepted().dump();
  EXPECT_EQ(a.drain(cluster), Cmds{});
  EXPECT_TRUE(a.banned.empty());
  EXPECT_EQ(a.g().stepNo, 0);
  EXPECT_EQ(a.g().roundNow, 0);
  EXPECT_TRUE(a.g().aa.empty());
  EXPECT_TRUE(a.g().quiz.is_null() || a.g().quiz.empty() || a.g().quiz[0].is_null());
  // The guest asked for 1 round; the room's table must read 3 as well, not just the host's copy.
  EXPECT_EQ(table()["rule"]["round"], 3);
}

TEST_F(DuelServiceRoom, HostKicksAStrangerSeatedInAFriendsOnlyDuel) {
  open("5001", "friends");
  // The list has to be in place before the guest sits down, because the host judges the seat while
  // `seatGuest` lets time pass. "9999" is not on it and loses pb; "7001" is and keeps it.
  a.friends = Json::array({Json{{"fbid", "7001"}}});
  Duelist x{cluster, "x"};
  seatGuest(x, "9999");
  EXPECT_FALSE(table().contains("pb"));
  EXPECT_EQ(x.banned, (Cmds{"777"}));  // told by the host, the stranger cannot come back
  // The room was opened for two users, so the stranger has to leave it before the friend can join.
  cluster.run(*x.c, [] {
    NET().leaveGame();
    return Json();
  });
  cluster.advance(100);
  Duelist f{cluster, "f"};
  seatGuest(f, "7001");
  EXPECT_EQ(table()["pb"]["uid"], "f");
}

}  // namespace
}  // namespace morvane::testing
