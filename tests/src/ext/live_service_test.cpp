/*
 * Feeds hand-made room notifications, and real rooms of a test cluster where locks or writes
 * matter, into a live match service and checks what comes out. A table or message is filtered by
 * its writer and its values, merged into the client's record, and shows up as queued commands, bot
 * calls and room writes. GAME, CMD and NET refer to the client whose context cluster.with or
 * cluster.run has entered, so tests reach them inside those calls. The queue and the record carry
 * over from step to step, so tests drain or reset them before the next expectation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/live/service_live.hpp"
#include "tests/harness/match_cluster.hpp"

namespace morvane::testing {
namespace {

using match::ServiceHooks;

// Every field already has the form the service accepts, so an accepted seat compares equal to this
// object. A value that needed cleaning would come back different and break those comparisons.
Json seatOf(const std::string& uid) {
  return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}};
}

// A stand-in for the player record's prize operations: chests held, and the one pledge.
struct Ledger {
  // Tests that pledge expect 2 afterwards, and 3 again once the pledge is returned.
  int chests = 3;
  // Empty means nothing is pledged. The hooks test this before they move a chest, so the count
  // changes by at most one per pledge.
  std::string pledge;
  int saves = 0;
};

// One client of a cluster with the live service on its own match engine, driven by hand-made
// notifications (rid "r1") unless a test joins a real room.
struct LiveService : ::testing::Test {
  // Has to stay declared before `me`: the constructor binds `me` to the result of cluster.add, and
  // members are initialised in declaration order.
  MatchCluster cluster;
  ClusterClient& me;
  std::shared_ptr<live::LiveService> svc;
  std::shared_ptr<Ledger> ledger = std::make_shared<Ledger>();
  std::vector<std::string> bots;
  int alerts = 0, leaves = 0;

  // The default uid lets TEST_F construct the fixture without arguments. Tests lean on it being
  // "a", the holder of pa in lobby(), which makes pa the user's own seat.
  explicit LiveService(const std::string& uid = "a") : me(cluster.add(uid)) {
    me.installMatchEngine();
    cluster.with(me, [&] {
      GAME().mode = "live";
      GAME().state = "lobby";
      GAME().iid = "777";
      svc = live::makeLiveService(hooks(me));
      auto bot = std::make_shared<Bot>();
      // Records the action name alone, in call order. This separates commands that are handed to
      // the bots from those that are merely queued, which drain() reports.
      bot->exec = [this](const Command& c) { bots.push_back(c.action()); };
      BOT().add("probe", bot);
    });
  }

  ServiceHooks hooks(ClusterClient& c) {
    ServiceHooks h;
    // Looks the engine up on each call instead of capturing the pointer, so the hook follows
    // whatever engine the client holds at that moment.
    h.engine = [&c] { return c.matchEngine.get(); };
    h.ownUid = [uid = c.uid] { return uid; };
    h.banInvite = [this](const std::string& iid) { banned.push_back(iid); };
    // Plays the prize operations against the ledger. The prize is the first element of `args`;
    // anything but a non-empty array starting with a string is read as an empty prize. The ledger
    // is captured as a shared pointer and the client by reference.
    h.user = [l = ledger, &c](const std::string& op, const Json& args) -> Json {
      const std::string prize = args.is_array() && !args.empty() && args[0].is_string() ? args[0].get<std::string>() : "";
      if (op == "getOnlinePrizeInfo") {
        const auto colon = prize.find(':');
        // The pledger is the part before the first colon: "h:item#chest_1=1" gives uid "h".
        // Without a colon there is no pledger and the answer is null.
        return colon == std::string::npos ? Json() : Json{{"uid", prize.substr(0, colon)}};
      }
      // A second pledge while one is open takes no further chest, because `pledge` is no longer
      // empty. The ledger and the record's prizeMortgage change together, so either can be
      // checked.
      if (op == "removeOnlinePrize" && l->pledge.empty()) {
        --l->chests;
        l->pledge = prize;
        c.game->prizeMortgage = prize;
      }
      // A return with nothing pledged falls through to false and leaves the count alone, so
      // returning twice cannot raise the chests above their start.
      if (op == "returnsOnlinePrize" && !l->pledge.empty()) {
        ++l->chests;
        l->pledge.clear();
        c.game->prizeMortgage.clear();
        return true;
      }
      return false;
    };
    h.saveUser = [l = ledger] { ++l->saves; };
    h.alertTimeout = [this] { ++alerts; };
    h.leaveGame = [this] { ++leaves; };
    // Two room codes exist, "tutor" and "room_2"; the row for another code is null.
    h.roomRow = [](const std::string& code) -> Json {
      return code == "tutor" || code == "room_2" ? Json{{"code", code}} : Json();
    };
    // Uses the client's engine clock, the same one the recovery tests read and advance, so away
    // times come out exact and do not depend on real time.
    h.wallClock = [&c] { return c.engine->wall().now(); };
    return h;
  }
  std::vector<std::string> banned;

  GameRecord& g() { return *me.game; }
  // A notification by `writer` (none: the service's own table) with the locks given.
  void change(const Json& table, const std::optional<std::string>& writer = std::nullopt, Json locks = Json::object()) {
    Json e{{"rid", "r1"}, {"data", table}, {"lock", locks}};
    // Without a writer the key is left out entirely. That marks the table as the service's own,
    // and the rights of seats and host are then not applied to it.
    if (writer) e["owner"] = *writer;
    cluster.with(me, [&] { svc->on_room_info_changed(e); });
  }
  // The commands queued since the last call, as "action" or "action:role/round", then cleared.
  std::vector<std::string> drain() {
    // Example: a command "answer" with round 2 becomes "answer:2", and "user_enter_game" with role
    // "pa" becomes "user_enter_game:pa". Reading and clearing happen in one go, so each call
    // reports what was queued since the one before.
    return cluster.with(me, [&] {
      std::vector<std::string> out;
      for (const CommandRef& c : CMD().pending()) {
        // Finished commands may still sit in the queue; counting them would report work that is
        // already over.
        if (c->status == Command::Done) continue;
        std::string s = c->action();
        if (c->data.contains("role")) s += ":" + c->data["role"].get<std::string>();
        if (c->data.contains("round")) s += ":" + c->data["round"].dump();
        out.push_back(s);
      }
      CMD().clear();
      return out;
    });
  }
  // A lobby table with the host "h" and both seats.
  static Json lobby() {
    // Other tables are made by editing this one. Its rule matters beyond the lobby: a time of 10
    // puts the last accepted answer tick at 11, and 3 rounds set the length of the match.
    return Json{{"host", seatOf("h")}, {"pa", seatOf("a")}, {"pb", seatOf("b")}, {"prize", ""},
                {"stepNo", 0}, {"stepAction", "lobby"}, {"roundNow", 0}, {"rule", {{"round", 3}, {"time", 10}}},
                {"aa", Json::array()}, {"ab", Json::array()}};
  }
  // The lobby seated on the record, the commands of it dropped.
  void seated() {
    // Sent without a writer, so all three seats are accepted in one notification. Queue and bot
    // log are emptied afterwards, which leaves the next expectation with the test's own effects.
    change(lobby());
    drain();
    bots.clear();
  }
  // Puts table and record into the same round. Step numbers follow round + 1 here, so round 1 is
  // step 2 with "game_start" and round 2 is step 3 with "round_start".
  void inRound(int round) {
    Json t = lobby();
    t["stepNo"] = round + 1;
    t["stepAction"] = round == 1 ? "game_start" : "round_start";
    t["roundNow"] = round;
    change(t);
    // The record is set by hand because the queued commands are dropped by drain() and not carried
    // out. Without these lines the state would not be that of a running round.
    g().state = "round_start";
    g().roundNow = round;
    g().stepNo = round + 1;
    g().stepAction = round == 1 ? "game_start" : "round_start";
    drain();
  }
};

using Cmds = std::vector<std::string>;

// Tables are equal whatever the order of their keys.
bool same(const Json& x, const Json& y) { return nlohmann::json::parse(x.dump()) == nlohmann::json::parse(y.dump()); }

// Seats arrive one per notification, each from its claimant and with the lock that proves the
// claim. The lock object grows along with the table, as the earlier holders keep theirs. The queue
// is read once at the end, so the order of the three entries is tested too.
TEST_F(LiveService, FirstSeatsQueueTheirEntriesAndGoToTheBots) {
  change(Json{{"prize", ""}});
  Json t = Json{{"prize", ""}, {"host", seatOf("h")}};
  change(t, "h", Json{{"host", "h"}});
  t["pa"] = seatOf("a");  // the user's own claim comes back like anybody's
  change(t, "a", Json{{"host", "h"}, {"pa", "a"}});
  t["pb"] = seatOf("b");
  change(t, "b", Json{{"host", "h"}, {"pa", "a"}, {"pb", "b"}});
  EXPECT_EQ(drain(), (Cmds{"user_enter_game:host", "user_enter_game:pa", "user_enter_game:pb"}));
  EXPECT_EQ(bots, (Cmds{"user_enter_game", "user_enter_game", "user_enter_game"}));
  // The role comes from matching the user's own uid "a" with the seat holders.
  EXPECT_EQ(g().role, "pa");
  EXPECT_TRUE(g().isPlayer);
  ASSERT_TRUE(g().p1 && g().p2);
  EXPECT_EQ(g().p1->uid, "a");
  EXPECT_EQ(g().p2->uid, "b");
  EXPECT_EQ(g().host->uid, "h");
}

// One notification per check of the table, from the service's own tables (no writer to filter).
TEST_F(LiveService, CheckTableOneNotificationPerRow) {
  using Edit = std::function<void(Json&)>;
  struct Row {
    const char* check;
    bool running;  // in round 2 (state "round_start"), else in the lobby
    Edit before, edit;
    Cmds expected;
  };
  // `key` is held as a pointer, which is fine for the string literals passed here; a temporary
  // string's characters would be gone by the time the edit runs.
  const auto drop = [](const char* key) { return Edit([key](Json& t) { t.erase(key); }); };
  const auto put = [](const char* key, Json v) { return Edit([key, v](Json& t) { t[key] = v; }); };
  const Edit none = [](Json&) {};
  // The expected commands depend on the state as well as on the edit. Losing the host queues an
  // exit in the lobby but nothing in a round, and a list growing from empty to two entries in
  // round 2 queues "answer:2" without an "answer:1".
  const std::vector<Row> rows{
      {"1 host seated", false, drop("host"), put("host", seatOf("h")), {"user_enter_game:host"}},
      {"2 pa seated", false, drop("pa"), put("pa", seatOf("a")), {"user_enter_game:pa"}},
      {"3 pa changes hands", false, none, put("pa", seatOf("c")), {"user_enter_game:pa"}},
      {"4 pb seated", false, drop("pb"), put("pb", seatOf("b")), {"user_enter_game:pb"}},
      {"5 pb changes hands", false, none, put("pb", seatOf("d")), {"user_enter_game:pb"}},
      {"6 host gone in the lobby", false, none, drop("host"), {"user_exit_game:host"}},
      {"6b host gone in a round", true, none, drop("host"), {}},
      {"7 pa gone", false, none, drop("pa"), {"user_exit_game:pa"}},
      {"8 pb gone", false, none, drop("pb"), {"user_exit_game:pb"}},
      {"9 aa grows", true, none, put("aa", Json::parse("[[1,4],[2,5]]")), {"answer:2"}},
      {"11 ab grows", true, none, put("ab", Json::parse("[[1,4],[3,5]]")), {"answer:2"}},
      {"13 host_rematch", false, none, put("host_rematch", 1), {"rematch:host"}},
      {"14 pa_rematch", false, none, put("pa_rematch", 1), {"rematch:pa"}},
      {"15 pb_rematch", false, none, put("pb_rematch", 1), {"rematch:pb"}},
      {"16 rule", false, none, put("rule", Json{{"round", 3}, {"time", 5}}), {"rule_changed"}},
      {"17 prize", false, none, put("prize", "h:item#chest_1=1"), {"prize_changed"}},
      {"18 giveup", true, none, [](Json& t) { t["giveup"] = "b", t["noresponse"] = "b"; }, {"fin"}},
      {"19 stepNo", true, none, [](Json& t) { t["stepNo"] = 5, t["stepAction"] = "round_start", t["roundNow"] = 3; },
       {"round_start:3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.check);
    Json from = lobby();
    // Step 3 with round 2 matches what inRound(2) sets up, so the edit to step 5 and round 3 is a
    // true step forward.
    if (row.running) from["stepNo"] = 3, from["stepAction"] = "round_start", from["roundNow"] = 2;
    row.before(from);
    // The record is matched to the starting table before that table is sent; otherwise the step
    // itself would differ and the row would test more than its edit.
    g().state = row.running ? "round_start" : "lobby";
    g().stepNo = row.running ? 3 : 0;
    g().stepAction = row.running ? "round_start" : "lobby";
    g().roundNow = row.running ? 2 : 0;
    change(from);
    drain();
    Json t = from;
    row.edit(t);
    change(t);
    EXPECT_EQ(drain(), row.expected);
    // Back to a plain record for the next row.
    g().giveup.reset();
    g().noresponse.reset();
    g().host_rematch.reset();
    g().pa_rematch.reset();
    g().pb_rematch.reset();
    // Answer lists merge by appending, so the empty list in the next table would not shorten
    // these. They have to be cleared here or the next row would start with old answers.
    g().aa.clear();
    g().ab.clear();
    change(lobby());
    drain();
  }
}

// The queue order is the service's own order of checks. pa_rematch is set before host_rematch
// below and `prize` stands before `rule` in lobby(), yet the commands come out the other way round
// in both cases.
TEST_F(LiveService, OneNotificationQueuesItsCommandsInTableOrder) {
  // The host and the rule are known beforehand, so the full table that follows queues entries for
  // pa and pb but none for the host.
  change(Json{{"prize", ""}, {"host", seatOf("h")}, {"rule", {{"round", 3}, {"time", 10}}}});
  drain();
  // Everything at once, as the service hands a table after a rejoin.
  Json t = lobby();
  t["pa_rematch"] = 1;
  t["host_rematch"] = 1;
  t["rule"] = Json{{"round", 4}, {"time", 8}, {"privacy", "friends"}};
  t["prize"] = "h:item#chest_1=1";
  change(t);
  EXPECT_EQ(drain(), (Cmds{"user_enter_game:pa", "user_enter_game:pb", "rematch:host", "rematch:pa", "rule_changed",
                           "prize_changed"}));
  EXPECT_EQ(g().rule.round, 4);
  EXPECT_EQ(g().rule.time, 8);
  EXPECT_EQ(g().prize, "h:item#chest_1=1");
}

// Follows one seat through leaving, a new claim and a silent replacement, with the table `t`
// carried from step to step.
TEST_F(LiveService, SeatChangesAndRemovals) {
  seated();
  Json t = lobby();
  t.erase("pa");
  change(t, "a");  // the holder leaves
  EXPECT_EQ(drain(), (Cmds{"user_exit_game:pa"}));
  t["pa"] = seatOf("c");
  // The claim needs both the writer "c" and the lock naming "c"; a free seat written without its
  // lock is refused, as WriterTableRowsByRole shows.
  change(t, "c", Json{{"pa", "c"}});
  EXPECT_EQ(drain(), (Cmds{"user_enter_game:pa"}));
  // One entry although a seat was left as well: the exit was queued but not handed to the bots.
  EXPECT_EQ(bots, (Cmds{"user_enter_game"}));
  // A different uid in an occupied seat (a table fetched after a rejoin): only the entry.
  t["pb"] = seatOf("d");
  // No writer, so the new holder is taken straight from the table. The entry is queued, but the
  // bots are not told, and their count stays at 1.
  change(t);
  EXPECT_EQ(drain(), (Cmds{"user_enter_game:pb"}));
  EXPECT_EQ(bots.size(), 1u);
  EXPECT_EQ(g().pb->uid, "d");
}

// While a match runs, a missing host key leaves the seat on the record and queues nothing; in the
// lobby and in the results it empties the seat.
TEST_F(LiveService, HostKeyVanishingKeepsTheSeatDuringTheMatch) {
  struct Row {
    const char* state;
    Cmds expected;
    bool seatKept;
  };
  for (const Row& row : {Row{"lobby", {"user_exit_game:host"}, false}, Row{"fin", {"user_exit_game:host"}, false},
                         Row{"round_start", {}, true}, Row{"explain", {}, true}}) {
    SCOPED_TRACE(row.state);
    seated();
    // Set after seated(), which leaves the state as the previous row had it.
    g().state = row.state;
    Json t = lobby();
    t.erase("host");
    // Written by the host itself, who may remove its own key, so the outcome depends on the state
    // and not on the writer's rights.
    change(t, "h");
    EXPECT_EQ(drain(), row.expected);
    EXPECT_EQ(g().host.has_value(), row.seatKept);
    change(lobby(), "h", Json{{"host", "h"}});  // back for the next row
    drain();
  }
}

// An answer entry is a pair of choice and tick, and its position in the list is its round counted
// from 1.
TEST_F(LiveService, AnswersQueueOnlyForTheRunningRound) {
  seated();
  inRound(2);
  Json t = lobby();
  t["stepNo"] = 3;
  t["stepAction"] = "round_start";
  t["roundNow"] = 2;
  t["aa"] = Json::parse("[[1,4],[3,6]]");
  change(t, "a");
  EXPECT_EQ(drain(), (Cmds{"answer:2"}));
  // The second pair of [[1,4],[3,6]] is round 2: choice 3 at tick 6.
  EXPECT_EQ(answerAt(g().aa, 2), (AnswerEntry{3, 6}));
  // pb's list grows for an earlier round only (the room still in round 2, the device in round 3).
  g().roundNow = 3;
  // One entry means round 1, while the record is in round 3. It queues no command but is still
  // merged, as the last expectation shows.
  t["ab"] = Json::parse("[[2,5]]");
  change(t, "b");
  EXPECT_EQ(drain(), Cmds{});
  EXPECT_EQ(answerAt(g().ab, 1), (AnswerEntry{2, 5}));
}

// Merging goes position by position: what the record already holds stays, and entries past the
// room's current round are left out.
TEST_F(LiveService, AnswerListsMergeAppendOnly) {
  seated();
  inRound(2);
  g().aa = answerListFromJson(Json::parse("[[1,3]]"));
  Json t = lobby();
  t["stepNo"] = 3;
  t["stepAction"] = "round_start";
  t["roundNow"] = 2;
  // Round 1 rewritten and a round 3 entry ahead of the room's round: neither is taken.
  t["aa"] = Json::parse("[[2,9],[1,2],[1,4]]");
  change(t, "a");
  // Traced with the room in round 2: position 1 keeps [1,3] over the incoming [2,9], position 2
  // was empty and takes [1,2], and position 3 belongs to round 3, so [1,4] is dropped.
  EXPECT_EQ(answerListToJson(g().aa), Json::parse("[[1,3],[1,2]]"));
}

TEST_F(LiveService, ShorterListIsWrittenBackOnlyForTheOwnSeat) {
  // A real room is joined because the effect under test is an outgoing write, which is read from
  // the client's run log.
  const Json made = cluster.run(me, [] { return NET().joinGame("a", std::nullopt, 50); });
  // The default of true makes a reply without the isError key count as a failure.
  ASSERT_FALSE(made.value("isError", true));
  seated();
  inRound(2);
  g().aa = answerListFromJson(Json::parse("[[1,3],[2,4]]"));
  g().ab = answerListFromJson(Json::parse("[[1,5],[1,6]]"));
  // `au` reaches one round further than `aa`, so the write-back can be told apart from a plain
  // copy of `aa`.
  g().au = answerListFromJson(Json::parse("[[1,3],[2,4],[1,2]]"));
  me.runLog.clear();
  Json t = lobby();
  t["stepNo"] = 3;
  t["stepAction"] = "round_start";
  t["roundNow"] = 2;
  t["aa"] = Json::parse("[[1,3]]");
  t["ab"] = Json::parse("[[1,5]]");
  change(t);
  // Lets the write triggered by the notification run before the log is read.
  cluster.step();
  std::vector<Json> writes;
  for (const Json& e : me.runLog)
    if (e.value("room", "") == "updateProperties") writes.push_back(e["set"]);
  // The user holds pa: its own list goes back with `au` merged in; pb's list is not the user's.
  ASSERT_EQ(writes.size(), 1u);
  // The room held [[1,3]], the record [[1,3],[2,4]] and `au` a third entry [1,2], so the list sent
  // has three entries.
  EXPECT_EQ(writes[0], (Json{{"aa", Json::parse("[[1,3],[2,4],[1,2]]")}}));
  // At the game start, and in the results (the last match's lists), nothing goes back.
  for (const char* state : {"game_start", "fin"}) {
    SCOPED_TRACE(state);
    g().state = state;
    g().aa = answerListFromJson(Json::parse("[[1,3],[2,4]]"));
    me.runLog.clear();
    // The table's lists are empty and the record's has two entries, so a write would follow in a
    // running round; here the state alone holds it back.
    change(lobby());
    cluster.step();
    for (const Json& e : me.runLog) EXPECT_NE(e.value("room", ""), "updateProperties");
  }
}

// Judges an incoming step by the record's state, step number and round together. In these rows
// step 3 starts round 2, step 4 is its reveal and step 5 starts round 3.
TEST_F(LiveService, StepEvaluation) {
  struct Row {
    const char* name;
    const char* state;
    int roundRunning;
    Json step;  // stepNo, stepAction, roundNow (+ giveup)
    Cmds expected;
  };
  // In the reveal row the table says round 3 while the record is in round 2, and the command
  // carries 2: a reveal takes its round from the record. The refused game start has the higher
  // step 9, so it is turned down for the running match and not for being old.
  const std::vector<Row> rows{
      {"same round while running: nothing", "round_start", 2, {{"stepNo", 3}, {"stepAction", "round_start"}, {"roundNow", 2}}, {}},
      {"a later round while running", "round_start", 2, {{"stepNo", 5}, {"stepAction", "round_start"}, {"roundNow", 3}}, {"round_start:3"}},
      {"next round from the reveal", "reveal", 2, {{"stepNo", 5}, {"stepAction", "round_start"}, {"roundNow", 3}}, {"round_start:3"}},
      {"reveal with the local round", "explain", 2, {{"stepNo", 4}, {"stepAction", "reveal"}, {"roundNow", 3}}, {"reveal:2"}},
      {"fin beyond the last round", "reveal", 3, {{"stepNo", 8}, {"stepAction", "fin"}, {"roundNow", 4}}, {"fin"}},
      {"a stale table moves nothing back", "reveal", 2, {{"stepNo", 2}, {"stepAction", "round_start"}, {"roundNow", 1}}, {}},
      {"give-up ends the match", "round_start", 2,
       {{"stepNo", 3}, {"stepAction", "round_start"}, {"roundNow", 2}, {"giveup", "b"}}, {"fin"}},
      {"game start during a match is refused", "reveal", 2, {{"stepNo", 9}, {"stepAction", "game_start"}, {"roundNow", 1}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    seated();
    inRound(2);
    // Moves the record on to step 6 in round 3, past the start of that round at step 5, so the
    // row's fin at step 8 is newer.
    if (row.roundRunning == 3) {
      g().roundNow = 3;
      g().stepNo = 6;
    }
    // Comes after inRound, which would overwrite it with "round_start".
    g().state = row.state;
    const int stepBefore = g().stepNo;
    Json t = lobby();
    // Lays the row's step keys over the lobby table; seats, rule and lists stay as they were, so
    // the step is what differs.
    t.update(row.step);
    if (t.contains("giveup")) t["noresponse"] = "b";
    change(t);
    EXPECT_EQ(drain(), row.expected);
    if (std::string(row.name).find("stale") != std::string::npos) {
      // The table's step 2 lies behind the record's 3, and the higher number has to survive.
      EXPECT_EQ(g().stepNo, stepBefore);
    }
    if (std::string(row.name).starts_with("same round")) {
      EXPECT_EQ(g().roundNow, 2);
    }
    g().giveup.reset();
    g().noresponse.reset();
  }
}

// A new match may start from the lobby, after a finished match, or after one cut short by a
// give-up. The third case still has "round_start" as its last step, and the give-up is what marks
// it as over.
TEST_F(LiveService, GameStartAfterTheLobbyOrAnEndedMatch) {
  for (const char* before : {"lobby", "fin", "ended"}) {
    SCOPED_TRACE(before);
    seated();
    g().stepNo = 7;
    g().stepAction = std::string(before) == "ended" ? "round_start" : before;
    if (std::string(before) == "ended") g().giveup = "b";
    g().state = "fin";
    // Leftovers of the last match: an answer, a rematch flag and, in the cut-short case, a
    // give-up. A game start has to wipe them, or round 1 would begin with an answer already given.
    g().aa = answerListFromJson(Json::parse("[[1,3]]"));
    g().pa_rematch = 1;
    // One empty slot; the question sent with the game start is expected to fill position 0.
    g().quiz = Json::array({nullptr});
    Json t = lobby();
    t["stepNo"] = 8;
    t["stepAction"] = "game_start";
    t["roundNow"] = 1;
    t["q"] = Json{{"id", 5}, {"o", {"a", "b", "c", "d"}}};
    change(t);
    EXPECT_EQ(drain(), (Cmds{"game_start"}));
    EXPECT_EQ(bots.back(), "game_start");
    EXPECT_EQ(g().roundNow, 1);
    EXPECT_TRUE(g().aa.empty());
    EXPECT_FALSE(g().giveup || g().pa_rematch);
    EXPECT_EQ(g().quiz[0]["id"], 5);
  }
}

// Who may send what: a kick counts from the host, a chat line from a seat holder other than the
// user, and a "barr" line from the audience too. The sender is read from `_from`, so a uid written
// into the message cannot stand in for somebody else.
TEST_F(LiveService, MessagesPassTheWriterTable) {
  seated();
  auto msg = [&](const std::string& from, Json m) {
    m["_from"] = from;
    cluster.with(me, [&] { svc->on_cmd_received(Json{{"data", m}}); });
  };
  msg("z", Json{{"action", "kick"}, {"who", "a"}, {"name", "x"}});  // not the host
  msg("z", Json{{"action", "chat"}, {"uid", "b"}, {"msg", "hi"}});  // the audience claiming pb
  msg("a", Json{{"action", "chat"}, {"msg", "mine"}});              // the user's own line
  msg("z", Json{{"msg", "no action"}});
  msg("z", Json{{"action", "other"}});
  EXPECT_EQ(drain(), Cmds{});
  EXPECT_TRUE(banned.empty());
  msg("z", Json{{"action", "barr"}, {"uid", "0"}, {"msg", "hello"}, {"bubble", 2}});
  msg("b", Json{{"action", "chat"}, {"msg", "hi"}});
  // A kick aimed at someone else is queued and shown to the bots, but the ban hook stays
  // untouched.
  msg("h", Json{{"action", "kick"}, {"who", "c"}, {"name", "c"}});
  EXPECT_TRUE(banned.empty());  // another user's kick marks nothing
  msg("h", Json{{"action", "kick"}, {"who", "a"}, {"name", "me"}});
  // Reads the queue directly because drain() reduces commands to names, and the data fields are
  // what is checked here.
  cluster.with(me, [&] {
    std::vector<CommandRef> q;
    for (const CommandRef& c : CMD().pending())
      if (c->status != Command::Done) q.push_back(c);
    // A failed ASSERT leaves just this lambda, so the expectations after the block still run. It
    // protects the indexing into `q` below.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0]->data["uid"], "z");  // the sender the service names, not the notice's "0"
    EXPECT_FALSE(q[0]->data.contains("bubble")) << "a bubble that is not one of the two texts";
    EXPECT_EQ(q[1]->data["uid"], "b");
    EXPECT_EQ(q[2]->action(), "kick_by_host");
    EXPECT_EQ(q[3]->data["uid"], "h");
  });
  // The value is the iid the fixture put on the record: a kick of the user bans the match the user
  // was in.
  EXPECT_EQ(banned, (Cmds{"777"}));
  EXPECT_EQ(bots, (Cmds{"kick_by_host", "kick_by_host"}));
}

// Tries every edit with four writers: host, pa, pb and an audience member. Taking an edit means
// the result equals the written table; refusing it means the result equals the table before, with
// nothing else changed.
TEST_F(LiveService, WriterTableRowsByRole) {
  // The table is in the middle of a match and already holds a pledge and one answer of pb, so
  // removals and overwrites have something to act on.
  const Json base = [] {
    Json t = lobby();
    t["stepNo"] = 4;
    t["stepAction"] = "reveal";
    t["roundNow"] = 2;
    t["prize"] = "h:item#chest_1=1";
    t["ab"] = Json::parse("[[1,2]]");
    return t;
  }();
  struct Row {
    const char* what;
    std::function<void(Json& t, Json& lock, const std::string& w)> write;
    std::vector<std::string> allowed;  // of h (host), a (pa), b (pb), z (audience)
    const char* freed = "";            // a seat free in the table before
  };
  // Some edits turn on whose name they carry. A give-up for "b" passes from b alone, and a prize
  // of "a" from a alone. Clearing the prize is open to both seats and the host, although this
  // pledge belongs to h.
  const std::vector<Row> rows{
      {"host claimed", [](Json& t, Json& l, const std::string& w) { t["host"] = seatOf(w); l["host"] = w; }, {"h"}},
      {"host removed", [](Json& t, Json&, const std::string&) { t.erase("host"); }, {"h"}},
      {"pa taken while held",
       [](Json& t, Json& l, const std::string& w) { t["pa"] = seatOf(w), t["pa"]["name"] = "new"; l["pa"] = w; }, {"a"}},
      // Not by the host's or pa's holder: a member holds one seat.
      {"free pb claimed",
       [](Json& t, Json& l, const std::string& w) { t["pb"] = seatOf(w); l["pb"] = w; }, {"b", "z"}, "pb"},
      {"free pb written without lock", [](Json& t, Json&, const std::string& w) { t["pb"] = seatOf(w); }, {}, "pb"},
      {"pb removed", [](Json& t, Json&, const std::string&) { t.erase("pb"); }, {"h", "b"}},
      {"rule", [](Json& t, Json&, const std::string&) { t["rule"]["time"] = 5; }, {"h"}},
      {"stepNo", [](Json& t, Json&, const std::string&) { t["stepNo"] = 5; }, {"h"}},
      {"stepAction", [](Json& t, Json&, const std::string&) { t["stepAction"] = "fin"; }, {"h"}},
      {"roundNow", [](Json& t, Json&, const std::string&) { t["roundNow"] = 3; }, {"h"}},
      {"q", [](Json& t, Json&, const std::string&) { t["q"] = Json{{"o", {"1", "2", "3", "4"}}}; }, {"h"}},
      {"host_rematch", [](Json& t, Json&, const std::string&) { t["host_rematch"] = 1; }, {"h"}},
      {"aa", [](Json& t, Json&, const std::string&) { t["aa"] = Json::parse("[[1,2]]"); }, {"a"}},
      {"ab emptied", [](Json& t, Json&, const std::string&) { t["ab"] = Json::array(); t["stepNo"] = 4; }, {"h", "b"}},
      {"giveup by lock",
       [](Json& t, Json& l, const std::string& w) { t["giveup"] = w; l["giveup"] = w; }, {"h", "a", "b"}},
      {"giveup naming another", [](Json& t, Json& l, const std::string&) { t["giveup"] = "b"; l["giveup"] = "b"; }, {"b"}},
      {"noresponse with giveup",
       [](Json& t, Json& l, const std::string& w) {
         // The noresponse value is "both" and names no writer, so it is the lock that ties the
         // mark to w.
         t["giveup"] = w, t["noresponse"] = "both", l["giveup"] = w, l["noresponse"] = w;
       },
       {"h", "a", "b"}},
      {"pa_rematch", [](Json& t, Json&, const std::string&) { t["pa_rematch"] = 1; }, {"a"}},
      {"prize pledged",
       [](Json& t, Json& l, const std::string& w) { t["prize"] = w + ":item#chest_2=1"; l["prize"] = w; }, {"h", "a", "b"}},
      {"prize of another", [](Json& t, Json& l, const std::string&) { t["prize"] = "a:item#chest_2=1"; l["prize"] = "a"; }, {"a"}},
      {"prize not a chest", [](Json& t, Json& l, const std::string& w) { t["prize"] = w + ":coin=1000"; l["prize"] = w; }, {}},
      {"prize cleared", [](Json& t, Json&, const std::string&) { t["prize"] = ""; }, {"h", "a", "b"}},
      {"another key", [](Json& t, Json&, const std::string&) { t["dev"] = 1; }, {}},
  };
  for (const Row& row : rows)
    for (const std::string w : {"h", "a", "b", "z"}) {
      SCOPED_TRACE(std::string(row.what) + " by " + w);
      Json from = base;
      // `freed` is a C string, and its first character is zero when no seat is named, so the erase
      // is skipped for those rows.
      if (*row.freed) from.erase(row.freed);
      // Run again for each writer so that an edit accepted in one pass is not part of the table
      // the next pass is measured against.
      change(from);  // the service's own table: the baseline
      Json t = from, locks = Json::object();
      row.write(t, locks, w);
      const Json accepted = cluster.with(me, [&] {
        return svc->filter(Json{{"rid", "r1"}, {"owner", w}, {"data", t}, {"lock", locks}});
      });
      const bool allowed = std::find(row.allowed.begin(), row.allowed.end(), w) != row.allowed.end();
      EXPECT_EQ(same(accepted, t), allowed);
      if (!allowed) {
        EXPECT_TRUE(same(accepted, from)) << accepted.dump();
      }
    }
  // The end marks go only with the host's game-start write.
  Json t = base;
  // `base` has no end marks, so the tables written below drop both of them compared with this one.
  t["giveup"] = "b";
  t["noresponse"] = "b";
  change(t);
  for (const std::string w : {"a", "b", "h"}) {
    Json next = base;
    // Step 5 follows the table's step 4. The same removal from a or b comes without a game start,
    // and their marks are expected to be put back.
    if (w == "h") next["stepNo"] = 5, next["stepAction"] = "game_start";
    const Json accepted = cluster.with(me, [&] { return svc->filter(Json{{"rid", "r1"}, {"owner", w}, {"data", next}}); });
    EXPECT_EQ(accepted.contains("giveup"), w != "h") << w;
  }
}

// No writer is given, so the rights play no part and each refusal comes from the value itself.
TEST_F(LiveService, PeerValuesAreCheckedAtTheEdge) {
  seated();
  struct Row {
    const char* key;
    Json value;
  };
  // Each row breaks one limit: length, type, range, whole numbers, allowed characters, four
  // options, or distinct `seq` entries. Strings of 1 << 20 are 1,048,576 characters. With a time
  // of 10, the answer [1,12] is one tick too late.
  const std::vector<Row> refused{
      {"pa", Json{{"uid", std::string(33, '1')}}},
      {"pa", Json{{"uid", "a"}, {"fbid", "12x"}}},
      {"pa", Json{{"uid", 5}}},
      {"rule", Json{{"time", 0}}},
      {"rule", Json{{"time", 61}}},
      {"rule", Json{{"round", 2.5}}},
      {"rule", Json{{"round", 31}}},
      {"rule", Json{{"music", "../x"}}},
      {"rule", Json{{"room", "a/b"}}},
      {"rule", Json{{"qdb", "zh tw"}}},
      {"q", Json{{"o", {"1", "2", "3"}}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"seq", {1, 2, 2, 4}}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"p", "../../etc/passwd"}}},
      {"aa", Json::parse("[[5,1]]")},
      {"aa", Json::parse("[[1,12]]")},
      {"aa", Json::parse("[[1,-1]]")},
      {"stepNo", "4"},
      {"stepNo", 1e10},
      {"stepNo", 1e308},
      {"stepNo", -1},
      {"stepNo", 2.5},
      {"pa_rematch", 1e10},
      {"rule", Json{{"privacy", std::string(1 << 20, 'p')}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"q", 42}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"q", std::string(1 << 20, 'q')}}},
      {"q", Json{{"o", {"1", "2", "3", std::string(1 << 20, 'o')}}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"c1", Json::array()}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"id", Json::object()}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"c2id", 1e12}}},
      {"q", Json{{"o", {"1", "2", "3", "4"}}, {"v", std::string(1 << 20, 'v')}}},
      {"stepAction", "explode"},
  };
  for (const Row& row : refused) {
    SCOPED_TRACE(std::string(row.key) + " " + row.value.dump());
    Json t = lobby();
    t[row.key] = row.value;
    const Json accepted = cluster.with(me, [&] { return svc->filter(Json{{"rid", "r1"}, {"data", t}}); });
    // A refused value leaves the earlier one standing as a whole: one bad rule field brings back
    // the full rule of the lobby. For keys the lobby lacks, such as `q`, both sides are null.
    EXPECT_EQ(accepted.value(row.key, Json()), lobby().value(row.key, Json()));
    change(lobby());
  }
  // A seat entry is cleaned: name cut and without controls, an unknown avatar "user_1".
  Json t = lobby();
  t["pa"] = Json{{"uid", "a"}, {"fbid", 123}, {"name", "a\nb" + std::string(40, 'x')}, {"avatar", "../evil"}};
  const Json accepted = cluster.with(me, [&] { return svc->filter(Json{{"rid", "r1"}, {"data", t}}); });
  // A numeric fbid is turned into text, whereas the row above with "12x" refuses the entire seat.
  EXPECT_EQ(accepted["pa"]["fbid"], "123");
  // The newline goes, leaving "ab" and 40 times x, which is 42 characters; the cut at 32 keeps 30
  // of the x.
  EXPECT_EQ(accepted["pa"]["name"], "ab" + std::string(30, 'x'));
  EXPECT_EQ(accepted["pa"]["avatar"], "user_1");
  // The tick limit follows the rule: time + 1 is the last tick.
  t = lobby();
  t["aa"] = Json::parse("[[0,11]]");
  // Choice 0 and tick 11 are both accepted with a time of 10, while [1,12] in the rows above is
  // refused.
  EXPECT_EQ(cluster.with(me, [&] { return svc->filter(Json{{"rid", "r1"}, {"data", t}}); })["aa"], t["aa"]);
}

// The host has the right to write steps, so the number itself is the reason for refusal. 3e9 is
// the closest case: it lies above 2,147,483,647, the largest 32-bit signed int.
TEST_F(LiveService, AHostStepOutOfRangeIsNotTaken) {
  inRound(2);
  for (const Json& step : {Json(1e10), Json(1e308), Json(3e9)}) {
    SCOPED_TRACE(step.dump());
    Json t = lobby();
    t["stepNo"] = step;
    t["stepAction"] = "round_start";
    t["roundNow"] = 3;
    change(t, "h");
    // The whole step is left aside, including its round 3: nothing is queued and the record stays
    // at step 3.
    EXPECT_EQ(g().stepNo, 3);
    EXPECT_EQ(drain(), Cmds{});
  }
}

// Unknown fields inside a rule are dropped and the rest is accepted. That differs from an unknown
// key of the table itself, which is refused.
TEST_F(LiveService, ARuleKeepsOnlyItsKnownFields) {
  seated();
  Json rule{{"round", 5}, {"time", 10}, {"privacy", "friends"}};
  for (int i = 0; i < 10000; ++i) rule["x" + std::to_string(i)] = i;
  Json t = lobby();
  t["rule"] = rule;
  const Json accepted = cluster.with(me, [&] { return svc->filter(Json{{"rid", "r1"}, {"data", t}, {"owner", "h"}}); });
  EXPECT_EQ(accepted["rule"], (Json{{"round", 5}, {"time", 10}, {"privacy", "friends"}}));
}

TEST_F(LiveService, MessageFieldsAreCheckedAndOtherEventsRefused) {
  seated();
  // Sends one message and returns the data of the commands it queued, then clears the queue. The
  // data is copied out first, because clearing may end the commands that own it.
  const auto queued = [&](const std::string& from, Json m) {
    m["_from"] = from;
    return cluster.with(me, [&] {
      svc->on_cmd_received(Json{{"data", m}});
      std::vector<Json> out;
      for (const CommandRef& c : CMD().pending())
        if (c->status != Command::Done) out.push_back(c->data);
      CMD().clear();
      return out;
    });
  };
  // Texts cut (a barrage line as its sender cuts it, a name as a seat's), other types left out.
  std::vector<Json> got = queued("z", Json{{"action", "barr"}, {"msg", std::string(100, 'm')}, {"name", std::string(1 << 20, 'n')},
                                           {"fbid", Json::object()}, {"avatar", "../x"}, {"bubble", "radio"}, {"limit", 1e10}});
  ASSERT_EQ(got.size(), 1u);
  // 100 characters are cut to 30, while names get 32.
  EXPECT_EQ(got[0]["msg"], std::string(30, 'm'));
  EXPECT_EQ(got[0]["name"], std::string(32, 'n'));
  EXPECT_EQ(got[0]["bubble"], "radio");
  // Optional fields that fail their check are left out and the message still goes through. An
  // unknown avatar is simply missing here, whereas a seat gets "user_1" in its place.
  for (const char* gone : {"fbid", "avatar", "limit"}) EXPECT_FALSE(got[0].contains(gone)) << gone;
  got = queued("z", Json{{"action", "barr"}, {"msg", "hi"}, {"fbid", 123}, {"avatar", "user_2"}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["fbid"], "123");
  EXPECT_EQ(got[0]["avatar"], "user_2");
  // Without a text of the right type there is no message.
  EXPECT_TRUE(queued("z", Json{{"action", "barr"}, {"msg", Json::array({"x"})}}).empty());
  EXPECT_TRUE(queued("b", Json{{"action", "chat"}, {"msg", 7}}).empty());
  // `who` is an object that contains the user's uid. It must not be searched for a match, or this
  // message would ban the user.
  EXPECT_TRUE(queued("h", Json{{"action", "kick"}, {"who", Json{{"uid", "a"}}}, {"name", "x"}}).empty());
  EXPECT_TRUE(banned.empty());
  // Events that are not records change nothing and throw nothing.
  for (const Json& event : {Json(), Json::array(), Json(3), Json("x")}) {
    SCOPED_TRACE(event.dump());
    cluster.with(me, [&] {
      EXPECT_NO_THROW(svc->on_cmd_received(event));
      EXPECT_NO_THROW(svc->on_room_info_changed(event));
    });
    EXPECT_EQ(drain(), Cmds{});
  }
  // The table accepted before the malformed events is still in place, so they did not reset it.
  EXPECT_EQ(cluster.with(me, [&] { return svc->accepted(); }).value("pa", Json()), seatOf("a"));
}

// A missing prize key is a difference to the record every time it is seen, so the same table
// queues the command twice. The key coming back with the earlier value queues nothing.
TEST_F(LiveService, PrizeAbsentDiffersFromEmpty) {
  change(Json{{"prize", ""}});
  drain();
  change(Json::object());
  EXPECT_EQ(drain(), (Cmds{"prize_changed"}));
  change(Json::object());  // still absent: still different
  EXPECT_EQ(drain(), (Cmds{"prize_changed"}));
  change(Json{{"prize", ""}});
  EXPECT_EQ(drain(), Cmds{});
}

// Needs no cluster, as awayTime works on a bare record and the time passed in.
TEST(LiveServiceAway, AwayTimeCountsAnOpenAbsence) {
  GameRecord g;
  EXPECT_EQ(match::awayTime(g, 1000), 0);  // nothing recorded
  g.timeSuspend = 100;
  g.timeResume = 121;
  // A resume later than the suspend closes the absence, so 121 - 100 = 21 and the current time of
  // 1000 does not matter.
  EXPECT_EQ(match::awayTime(g, 1000), 21);
  g.timeResume = 50;  // an earlier resume: the absence is still open
  // The resume at 50 lies before the suspend at 100, so the absence runs up to now: 130 - 100 =
  // 30.
  EXPECT_EQ(match::awayTime(g, 130), 30);
}

// Recovery on a real room of the hub: the user "a" owns it and holds pa.
struct LiveServiceRecovery : LiveService {
  // Creates the room and claims `seat` for the user. Owner and service are set before joining, so
  // the room's first notifications already reach the service with the right owner. The closing
  // advance and drain let the claim come back and drop its commands.
  void openRoom(const std::string& seat = "pa") {
    cluster.with(me, [&] {
      svc->setOwner("a");  // as the matchmaking does: only the owner claims `host`
      NET().setService(svc->netService());
    });
    const Json made = cluster.run(me, [] { return NET().joinGame("a", std::nullopt, 50); });
    ASSERT_FALSE(made.value("isError", true)) << made.dump();
    ASSERT_FALSE(cluster.run(me, [&] { return NET().lock(Json{{seat, seatOf("a")}}); }).value("isError", true));
    cluster.advance(100);
    drain();
  }
  // The room writes (`set` of each update) of one recovery.
  std::vector<Json> recoveryWrites() {
    // Empties the log first, so the writes of opening the room or of an earlier row are not
    // counted.
    me.runLog.clear();
    cluster.run(me, [&] {
      svc->on_self_recovery();
      return Json();
    });
    std::vector<Json> sets;
    for (const Json& e : me.runLog)
      if (e.value("room", "") == "updateProperties") sets.push_back(e["set"]);
    return sets;
  }
  // Recovery after `away` seconds in `state`; whether the stay ended. An open absence has an
  // earlier resume time, or none at all when not recorded.
  bool recoverAfter(const char* state, double away, bool open = false, bool resumeRecorded = true) {
    cluster.with(me, [] { NET().removeRoomInfo({"giveup", "noresponse"}); });  // the last row's marks
    // The removal has to come back as a notification and be dropped before the new state is set;
    // otherwise it would be judged in the middle of this row.
    cluster.advance(100);
    drain();
    g().state = state;
    // The record keeps its own copy of the mark, and the return value reads that copy, so it must
    // start out empty.
    g().giveup.reset();
    const double now = cluster.with(me, [&] { return me.engine->wall().now(); });
    g().timeSuspend = now - away;
    // Closed: resume is now, so the length is `away`. Open with an earlier resume: 50 seconds
    // before the suspend, so it does not close this absence. Not recorded: 0.
    g().timeResume = !open ? now : resumeRecorded ? now - away - 50 : 0;
    cluster.run(me, [&] {
      svc->on_self_recovery();
      return Json();
    });
    cluster.advance(100);  // the end claim settles
    return g().giveup.has_value();
  }
};

// The limits are 20 seconds in a match and 300 in the lobby and the results, and a stay ends when
// they are exceeded: 20 and 300 pass, 21 and 301 do not. The open absences of 15 and 25 seconds
// are held to the same 20.
TEST_F(LiveServiceRecovery, AwayLimitsOnBothSides) {
  openRoom();
  struct Row {
    const char* state;
    double away;
    bool open;
    bool ends;
  };
  for (const Row& row : {Row{"round_start", 20, false, false}, Row{"round_start", 21, false, true},
                         Row{"lobby", 21, false, false}, Row{"lobby", 300, false, false}, Row{"lobby", 301, false, true},
                         Row{"fin", 301, false, true}, Row{"explain", 25, true, true}, Row{"explain", 15, true, false}}) {
    SCOPED_TRACE(std::string(row.state) + " " + std::to_string(row.away) + (row.open ? " open" : ""));
    alerts = leaves = 0;
    EXPECT_EQ(recoverAfter(row.state, row.away, row.open), row.ends);
    // How a stay ends depends on the state. In a waiting state the user is alerted and leaves; in
    // a match a "fin" command is queued instead. Exactly one of the two must happen.
    const bool waiting = std::string(row.state) == "lobby" || std::string(row.state) == "fin";
    EXPECT_EQ(alerts, row.ends && waiting ? 1 : 0);
    EXPECT_EQ(leaves, row.ends && waiting ? 1 : 0);
    const Cmds cmds = drain();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "fin"), row.ends && !waiting ? 1 : 0);
    // The pair was judged and cleared.
    EXPECT_EQ(g().timeSuspend, 0);
    // If the pair stayed set, the next recovery would count the same absence again.
    EXPECT_EQ(g().timeResume, 0);
  }
}

// The host records no resume time during a match: its absence stays open until the recovery.
TEST_F(LiveServiceRecovery, OpenAbsenceOfTheHostCounts) {
  // The claim of `host` works because openRoom names "a" as the owner first.
  openRoom("host");
  ASSERT_EQ(g().role, "host");
  for (const double away : {15.0, 21.0}) {
    SCOPED_TRACE(away);
    // With no resume time the absence is measured up to now, so 15 stays within the limit of 20
    // and 21 ends the match.
    const bool ends = recoverAfter("reveal", away, true, /*resumeRecorded=*/false);
    EXPECT_EQ(ends, away > 20);
    const Cmds cmds = drain();
    EXPECT_EQ(std::count(cmds.begin(), cmds.end(), "fin"), ends ? 1 : 0);
  }
}

TEST_F(LiveServiceRecovery, AResumeAfterTheRecoveryCountsNothingLater) {
  openRoom();
  EXPECT_FALSE(recoverAfter("round_start", 5, true));  // the drop came before onResume
  // The scene's onResume lands afterwards: the next recovery sees no absence.
  g().timeResume = cluster.with(me, [&] { return me.engine->wall().now(); });
  // 60 seconds is well past the match limit of 20, so counting this stretch as an absence would
  // end the match and show up in the check below.
  cluster.with(me, [&] { me.engine->wall().advance(60); });
  cluster.run(me, [&] {
    svc->on_self_recovery();
    return Json();
  });
  EXPECT_FALSE(g().giveup.has_value());
}

// The answer is on the record but not in the room, as after a write that got lost. Recovery is
// expected to rebuild the list of the own seat from `au` and send it.
TEST_F(LiveServiceRecovery, LostAnswerIsSentAgain) {
  openRoom();
  g().state = "round_start";
  g().role = "pa";
  g().roundNow = 1;
  g().answerNow = 2;
  g().answerTime = 4;
  g().au = answerListFromJson(Json::parse("[[2,4]]"));
  const auto writes = recoveryWrites();
  // Looks for the list among all the writes, since a recovery may send others as well.
  EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                          [](const Json& set) { return set.value("aa", Json()) == Json::parse("[[2,4]]"); }));
}

// The flag is raised again when three things meet: the record has it, the room lacks it, and the
// state is "fin". The second and third rows each take away one of the last two.
TEST_F(LiveServiceRecovery, LostRematchFlagIsRaisedAgain) {
  openRoom();
  struct Row {
    const char* name;
    const char* state;
    bool roomHasIt;
    bool raised;
  };
  for (const Row& row : {Row{"lost in the results", "fin", false, true}, Row{"kept by the room", "fin", true, false},
                         Row{"outside the results", "lobby", false, false}}) {
    SCOPED_TRACE(row.name);
    cluster.with(me, [&] {
      if (row.roomHasIt) NET().setRoomInfo(Json{{"pa_rematch", 1}});
      else NET().removeRoomInfo({"pa_rematch"});
    });
    cluster.advance(100);
    drain();
    g().state = row.state;
    // Set after the room change has come back and been drained, so that notification cannot alter
    // the record's flag before the recovery.
    g().pa_rematch = 1;
    const auto writes = recoveryWrites();
    EXPECT_EQ(std::any_of(writes.begin(), writes.end(), [](const Json& set) { return set.value("pa_rematch", Json()) == 1; }),
              row.raised);
  }
}

TEST_F(LiveServiceRecovery, LeavingOfflineKeepsThePledgeInTheRoom) {
  openRoom();
  g().role = "pa";
  g().state = "lobby";
  ledger->chests = 2;
  // All three get the same text, which together with 2 chests describes a pledge already made by
  // the user.
  ledger->pledge = g().prize = g().prizeMortgage = "a:item#chest_1=1";
  // An empty NetService takes the place of the service's own, so the disconnect does not call into
  // `svc` and the exit below is tested by itself.
  cluster.with(me, [] { NET().setService(NetService{}); });
  cluster.with(me, [&] { NET().testAbnormalDisconnect(); });
  cluster.step();
  cluster.with(me, [&] { svc->on_self_exit_game(); });
  EXPECT_EQ(ledger->chests, 2);  // not given back: the room still holds it
  EXPECT_EQ(g().prizeMortgage, "a:item#chest_1=1");
}

// The online counterpart of the test above: the room can be told, so the chest goes back and the
// count rises from 2 to 3.
TEST_F(LiveServiceRecovery, LeavingAsSponsorGivesThePledgeBack) {
  openRoom();
  g().role = "pa";
  g().state = "lobby";
  ledger->chests = 2;
  ledger->pledge = g().prize = g().prizeMortgage = "a:item#chest_1=1";
  me.runLog.clear();
  cluster.with(me, [&] { svc->on_self_exit_game(); });
  cluster.step();
  EXPECT_EQ(ledger->chests, 3);
  // Must stop the test on failure, because back() on an empty log is undefined.
  ASSERT_FALSE(me.runLog.empty());
  // The last log entry both clears the prize and removes the seat, so the others see the two
  // changes in one update and no pledge is left without its holder.
  EXPECT_EQ(me.runLog.back()["set"], (Json{{"prize", ""}}));
  EXPECT_EQ(me.runLog.back()["remove"], Json::array({"pa"}));
}

// Several clients on one hub.
struct LiveServiceRoom : ::testing::Test {
  MatchCluster cluster;
  // Runs parallel to `services`: index i in both is the i-th client added, and tests pick writers
  // and services by that number.
  std::vector<ClusterClient*> clients;
  std::vector<std::shared_ptr<live::LiveService>> services;
  // Shared by all clients of the room, so there is one chest count and one open pledge among them.
  std::shared_ptr<Ledger> ledger = std::make_shared<Ledger>();
  // Empty until the first add(), which creates the room; later clients join by this id.
  std::string rid;

  ServiceHooks hooksOf(ClusterClient& c) {
    ServiceHooks h;
    h.engine = [&c] { return c.matchEngine.get(); };
    h.ownUid = [uid = c.uid] { return uid; };
    h.user = [l = ledger, &c](const std::string& op, const Json& args) -> Json {
      const std::string prize = args.is_array() && !args.empty() && args[0].is_string() ? args[0].get<std::string>() : "";
      if (op == "removeOnlinePrize" && l->pledge.empty()) --l->chests, l->pledge = prize, c.game->prizeMortgage = prize;
      if (op == "returnsOnlinePrize" && !l->pledge.empty()) ++l->chests, l->pledge.clear(), c.game->prizeMortgage.clear();
      return nullptr;
    };
    h.saveUser = [l = ledger] { ++l->saves; };
    return h;
  }
  // Adds a client with its own engine and service, joins the room and claims a seat. Without a
  // claim the client stays in the audience. The order of calls fixes the indexes, so tests add the
  // host first.
  ClusterClient& add(const std::string& uid, const std::optional<std::string>& claim) {
    ClusterClient& c = cluster.add(uid);
    c.installMatchEngine();
    clients.push_back(&c);
    auto svc = live::makeLiveService(hooksOf(c));
    services.push_back(svc);
    cluster.with(c, [&] {
      GAME().mode = "live";
      GAME().state = "lobby";
      // Installed before joining, so the service also sees the notifications the join brings.
      NET().setService(svc->netService());
    });
    const Json joined = cluster.run(c, [&] { return NET().joinGame(uid, rid.empty() ? std::nullopt : std::optional(rid), 50); });
    EXPECT_FALSE(joined.value("isError", true)) << joined.dump();
    if (rid.empty()) rid = joined.value("rid", "");
    if (claim) {
      EXPECT_FALSE(cluster.run(c, [&] { return NET().lock(Json{{*claim, seatOf(uid)}}); }).value("isError", true));
    }
    cluster.advance(50);
    return c;
  }
};

// An audience member writes through NET directly, past its own service, so refusing the changes is
// left to the services of the others.
TEST_F(LiveServiceRoom, AudienceWritesAndSendsChangeNothingElsewhere) {
  ClusterClient& host = add("h", "host");
  cluster.run(host, [] {
    NET().setRoomInfo(Json{{"stepNo", 0}, {"stepAction", "lobby"}, {"roundNow", 0}, {"prize", ""},
                           {"rule", {{"round", 3}, {"time", 10}}}, {"aa", Json::array()}, {"ab", Json::array()}});
    return Json();
  });
  ClusterClient& pa = add("a", "pa");
  ClusterClient& watcher = add("z", std::nullopt);
  cluster.advance(200);
  // Seating has queued entries at each client; they are cleared so that a command left at the end
  // can only stem from the audience.
  for (ClusterClient* c : clients) cluster.with(*c, [] { CMD().clear(); });
  const Json before = services[0]->accepted();
  // Every key, plain and by lock, and every message.
  const Json every{{"host", seatOf("z")}, {"pa", seatOf("z")}, {"rule", {{"round", 1}, {"time", 1}}}, {"stepNo", 9},
                   {"stepAction", "fin"}, {"roundNow", 4}, {"q", {{"o", {"1", "2", "3", "4"}}}}, {"host_rematch", 1},
                   {"aa", Json::parse("[[1,1]]")}, {"ab", Json::array()}, {"giveup", "z"}, {"noresponse", "both"},
                   {"pa_rematch", 1}, {"pb_rematch", 1}, {"prize", "z:item#chest_1=1"}, {"dev", 1}};
  cluster.run(watcher, [&] {
    // One key per call, so each is judged alone and a refused key cannot hide the fate of another.
    for (const auto& [key, value] : every.items()) {
      NET().setRoomInfo(Json{{key, value}});
      NET().lock(Json{{key, value}});
    }
    NET().removeRoomInfo({"host", "pa", "rule", "stepNo", "prize"});
    NET().send(Json{{"action", "kick"}, {"who", "a"}, {"name", "a"}});
    NET().send(Json{{"action", "chat"}, {"msg", "x"}, {"uid", "a"}});
    return Json();
  });
  cluster.advance(300);
  EXPECT_TRUE(same(services[0]->accepted(), before));
  for (ClusterClient* c : {&host, &pa})
    cluster.with(*c, [&] {
      // Finished commands may remain in the queue; an open one would mean that a write or message
      // got through.
      for (const CommandRef& cmd : CMD().pending()) EXPECT_EQ(cmd->status, Command::Done) << c->uid << " " << cmd->data.dump();
      EXPECT_FALSE(GAME().giveup.has_value());
      EXPECT_EQ(GAME().stepNo, 0);
    });
}

// The same check for members who do hold rights: the host and pb try what belongs to others, and
// nobody else's table, record or queue may change.
TEST_F(LiveServiceRoom, SeatHoldersAndTheHostWriteOnlyTheirRows) {
  ClusterClient& host = add("h", "host");
  cluster.run(host, [] {
    NET().setRoomInfo(Json{{"stepNo", 0}, {"stepAction", "lobby"}, {"roundNow", 0}, {"prize", ""},
                           {"rule", {{"round", 3}, {"time", 10}}}, {"aa", Json::array()}, {"ab", Json::array()}});
    return Json();
  });
  add("a", "pa");
  add("b", "pb");
  add("z", std::nullopt);
  cluster.advance(200);
  // What each writer may not do: plain writes, writes by lock, and messages.
  struct Row {
    std::size_t writer;  // index into clients
    Json writes, locks;
    std::vector<std::string> removes;
    std::vector<Json> messages;
  };
  // The writers are h at index 0 and b at index 2. Edits open to them are left out, such as the
  // host's step writes or b's own `ab`, because those would rightly change the tables.
  const std::vector<Row> rows{
      {0,
       Json{{"aa", Json::parse("[[1,1]]")}, {"pa_rematch", 1}, {"pb_rematch", 1}, {"pa", seatOf("q")}, {"dev", 1}},
       Json{{"prize", "a:item#chest_1=1"}, {"giveup", "b"}},
       {},
       {Json{{"action", "chat"}, {"msg", "x"}}}},
      {2,
       Json{{"host", seatOf("b")}, {"pa", seatOf("b")}, {"rule", {{"round", 1}, {"time", 1}}}, {"stepNo", 9},
            {"stepAction", "fin"}, {"roundNow", 4}, {"q", {{"o", {"1", "2", "3", "4"}}}}, {"host_rematch", 1},
            {"aa", Json::parse("[[1,1]]")}, {"pa_rematch", 1}, {"dev", 1}},
       Json{{"prize", "a:item#chest_1=1"}, {"giveup", "a"}},
       {"host", "pa", "rule", "stepNo"},
       {Json{{"action", "kick"}, {"who", "a"}, {"name", "a"}}}},
  };
  for (const Row& row : rows) {
    ClusterClient& w = *clients[row.writer];
    SCOPED_TRACE("writer " + w.uid);
    for (ClusterClient* c : clients) cluster.with(*c, [] { CMD().clear(); });
    // Gives the holders on the record as one text, such as "h,a,b"; a free seat leaves its place
    // empty.
    const auto seats = [&](ClusterClient& c) {
      return cluster.with(c, [] {
        const GameRecord& g = GAME();
        return (g.host ? g.host->uid : "") + "," + (g.pa ? g.pa->uid : "") + "," + (g.pb ? g.pb->uid : "");
      });
    };
    std::vector<Json> before;
    std::vector<std::string> seatsBefore;
    for (const auto& svc : services) before.push_back(svc->accepted());
    for (ClusterClient* c : clients) seatsBefore.push_back(seats(*c));
    cluster.run(w, [&] {
      for (const auto& [key, value] : row.writes.items()) NET().setRoomInfo(Json{{key, value}});
      for (const auto& [key, value] : row.locks.items()) NET().lock(Json{{key, value}});
      if (!row.removes.empty()) NET().removeRoomInfo(row.removes);
      for (const Json& m : row.messages) NET().send(m);
      return Json();
    });
    cluster.advance(300);
    for (std::size_t i = 0; i < clients.size(); ++i) {
      // The writer is left out, since the question is what the other clients take over from it.
      if (i == row.writer) continue;
      ClusterClient& c = *clients[i];
      SCOPED_TRACE("at " + c.uid);
      EXPECT_TRUE(same(services[i]->accepted(), before[i])) << services[i]->accepted().dump();
      cluster.with(c, [&] {
        for (const CommandRef& cmd : CMD().pending()) EXPECT_EQ(cmd->status, Command::Done) << cmd->data.dump();
        EXPECT_FALSE(GAME().giveup.has_value());
        EXPECT_EQ(GAME().stepNo, 0);
        EXPECT_EQ(GAME().prize, "");
      });
      // Record and accepted table are kept apart, so an unchanged table alone would not show that
      // the seats on the record stayed.
      EXPECT_EQ(seats(c), seatsBefore[i]);
    }
  }
}

// A pledge takes the chest first and then claims the room's `prize` lock, so losing the race has
// to give the chest back.
TEST_F(LiveServiceRoom, RacingPledgesAreDecidedByTheRoomLock) {
  ClusterClient& host = add("h", "host");
  ClusterClient& pa = add("a", "pa");
  // The seat holder's claim holds the lock while the host pledges.
  ASSERT_FALSE(cluster.run(pa, [] { return NET().lock(Json{{"prize", "a:item#chest_2=1"}}); }).value("isError", true));
  // The lock is held by "a" at this point. The bool is wrapped in Json because the result is
  // handed out of cluster.run as Json.
  const Json refused = cluster.run(host, [&] { return Json(services[0]->pledgePrize("h:item#chest_1=1")); });
  EXPECT_EQ(refused, false);
  EXPECT_EQ(ledger->chests, 3);  // the chest came back
  // The pledge has to be empty again as well, or the ledger would refuse the second attempt below.
  EXPECT_TRUE(ledger->pledge.empty());
  cluster.run(pa, [] { return NET().unlock({"prize"}); });
  const Json held = cluster.run(host, [&] { return Json(services[0]->pledgePrize("h:item#chest_1=1")); });
  EXPECT_EQ(held, true);
  // 3 - 1 = 2: the failed attempt cost nothing and the successful one took a single chest.
  EXPECT_EQ(ledger->chests, 2);
  // Gives the host's pledge time to reach the other client, whose record is checked next.
  cluster.advance(100);
  cluster.with(pa, [] { EXPECT_EQ(GAME().prize, "h:item#chest_1=1"); });
  // Unlocked at once: another pledge can follow.
  EXPECT_FALSE(cluster.run(pa, [] { return NET().lock(Json{{"prize", "a:item#chest_2=1"}}); }).value("isError", true));
}

}  // namespace
}  // namespace morvane::testing
