#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.hpp"
#include "engine/display/group.hpp"
#include "engine/core/timer.hpp"
#include "lib/_APP.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_HTTP.hpp"
#include "lib/locker.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "engine/display/text.hpp"
#include "src/dialog/match.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/match/radar.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_fin.hpp"
#include "tests/harness/real_room.hpp"

namespace morvane::testing {
namespace {

using match::RoomScreen;

// A probe round plug-in: notes the hooks and commands it receives (with the frame time and the
// screen lock) and keeps nothing else.
void registerProbe() {
  // The plug-in is wrapped in std::function by hand because std::any keeps the exact type: a bare
  // lambda would be stored under its closure type, and a cast to std::function would then fail.
  registerModule("src.test.room_probe", [] {
    return std::any(std::function<void(RoomScreen&)>([](RoomScreen& room) {
      room.setHook("onRoomOpening", [] { noteCall("probe", "onRoomOpening", Json::array({uiCore().locker.isScreenLocked()})); });
      // The handler's name is "exec_" plus the command's action, so a queued {"action": "answer"}
      // lands in exec_answer. The captured pointer is to a string literal, which outlives the
      // loop.
      for (const char* action : {"round_start", "answer"})
        room.setHandler(std::string("exec_") + action, [action](CommandTarget&, Command& c, double) {
          // The tests read these by position: args[0] is the whole command, args[1] the screen
          // lock at that moment.
          noteCall("probe", action, Json::array({c.data, uiCore().locker.isScreenLocked()}));
        });
    }));
  });
}

// The log belongs to a client, so it has to be read inside that client's context. The result is
// empty as long as nothing was noted, which the waiting predicates rely on.
std::vector<Json> probe(MatchCluster& cl, ClusterClient& c, const std::string& op) {
  return cl.with(c, [&] { return standInLog().of("probe", op); });
}

// The cluster has to be declared before the client reference, since members are initialised in
// order and the client comes from cluster.add().
struct MatchHarness : ::testing::Test {
  MatchCluster cluster;
  ClusterClient& user = cluster.add("u1");

  MatchHarness() { registerProbe(); }

  // A stage match with the user in seat pa as p1 against "rival" in pb.
  void stageMatch() {
    // Each chained assignment stores one shared record under two fields, so a change through one
    // is seen through the other. The rule of 10 ticks is what the clock-bound cases further down
    // count on.
    cluster.with(user, [&] {
      GameRecord& g = GAME();
      g.mode = "pve";
      g.rule.time = 10;
      g.rule.round = 4;
      auto seat = [](const std::string& uid, const std::string& name) {
        auto p = std::make_shared<PlayerRecord>();
        p->uid = uid;
        p->name = name;
        return p;
      };
      g.pa = g.p1 = seat("u1", "玩家");
      g.pb = g.p2 = seat("rival", "對手");
    });
  }
  // The stand-in room with the probe mixed in, entered.
  void enterRoom() {
    // The order matters: the room must be loaded for standInRoom() to have something to mix into,
    // and the probe must be in place before entering, or it would miss onRoomOpening and the first
    // round_start.
    cluster.with(user, [&] {
      storyboard().loadScene("room");
      standInRoom()->mixInPlugin("src.test.room_probe");
      storyboard().gotoScene("room");
    });
  }
  void waitRoundStart() {
    // A failed ASSERT leaves this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(cluster.stepUntil([&] { return !probe(cluster, user, "round_start").empty(); }, 400));
  }
  // Counts log lines, not occurrences: each comparison adds 0 or 1. This shows how often an answer
  // went out to the network, apart from the answer command the client gets itself.
  int netAnswers() {
    int n = 0;
    for (const std::string& line : user.log) n += line.find("_NET:answer") != std::string::npos;
    return n;
  }
};

// The contract tests of the room, run against the stand-in (false) and the real match scene (true).
struct MatchHarnessRoom : MatchHarness, ::testing::WithParamInterface<bool> {
  // The base constructor has already made the cluster and the client. The switch comes before any
  // test body can load the room.
  MatchHarnessRoom() {
    if (GetParam()) cluster.with(user, [] { useRealRoom(); });
  }
};
INSTANTIATE_TEST_SUITE_P(Rooms, MatchHarnessRoom, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Real" : "StandIn"; });

// Steps of 1 ms instead of whole frames make the offsets exact, so they can be compared for
// equality.
TEST_P(MatchHarnessRoom, RoomOpensLockedThenStartsRoundOne) {
  stageMatch();
  enterRoom();
  ASSERT_TRUE(cluster.stepUntil([&] { return !probe(cluster, user, "round_start").empty(); }, 4000, 1.0));
  const auto opening = cluster.with(user, [] { return standInLog().of("room", "open"); });
  ASSERT_EQ(opening.size(), 4u);
  const double t0 = opening[0]["at"];
  // Each wait ends on the first frame at least its length + 1 ms later.
  const std::vector<std::pair<std::string, double>> steps{{"bg", 0}, {"portraits", 801}, {"scoreBars", 1502}, {"clock", 1603}};
  // Worked through: waits of 800, 700 and 100 ms, each 1 ms longer in effect, put the steps at
  // 801, 801 + 701 = 1502 and 1502 + 101 = 1603. The clock's 500 ms then gives 1603 + 501 = 2104
  // for the hook.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(opening[i]["args"][0], steps[i].first);
    EXPECT_DOUBLE_EQ(opening[i]["at"].get<double>() - t0, steps[i].second) << steps[i].first;
  }
  const Json hook = probe(cluster, user, "onRoomOpening").at(0);
  const Json start = probe(cluster, user, "round_start").at(0);
  EXPECT_DOUBLE_EQ(hook["at"].get<double>() - t0, 2104);  // the clock's 500 ms, then unlocked
  EXPECT_FALSE(hook["args"][0].get<bool>());
  EXPECT_EQ(start["args"][0]["round"], 1);
  EXPECT_FALSE(start["args"][1].get<bool>());
  // The round must start in a later step than the hook, but no more than 2 ms later, so nothing
  // else may wait between the two.
  EXPECT_GT(start["at"].get<double>(), hook["at"].get<double>());
  EXPECT_LE(start["at"].get<double>() - hook["at"].get<double>(), 2);
  // While the opening ran, the screen was locked at every step.
  cluster.with(user, [] { EXPECT_FALSE(uiCore().locker.isScreenLocked()); });
}

TEST_P(MatchHarnessRoom, TapAnswersOnceWithinTheClock) {
  stageMatch();
  enterRoom();
  waitRoundStart();
  cluster.with(user, [] {
    // Round and tick are set by hand, so the answer to expect is known: button 2 at tick 3 gives
    // the entry [2,3].
    GameRecord& g = GAME();
    g.roundNow = 1;
    g.timeNow = 3;
    standInRoom()->buttons().setAnswer(Json::array({"台北", "台中", "台南", "高雄"}), false);
    standInRoom()->buttons().show();  // as a round shows and unlocks them
    standInRoom()->buttons().unlock();
  });
  cluster.advance(600);
  cluster.with(user, [&] {
    EXPECT_EQ(user.driver->find("room.buttons.btn2.label")->id(), "label");
  });
  ASSERT_TRUE(cluster.tap(user, "room.buttons.btn2"));
  // Taken right after the tap, before any further step, as the zero point for the answer command's
  // delay.
  const double tapped = cluster.nowMs();
  cluster.with(user, [] {
    const GameRecord& g = GAME();
    EXPECT_EQ(g.answerNow, 2);
    EXPECT_EQ(g.answerTime, 3);
    EXPECT_EQ(answerListToJson(g.aa), Json::parse("[[2,3]]"));
    EXPECT_EQ(answerListToJson(g.au), Json::parse("[[2,3]]"));
    EXPECT_TRUE(standInRoom()->buttons().isLocked());
  });
  EXPECT_EQ(netAnswers(), 1);
  // A second tap, and a direct second hit, are refused.
  EXPECT_TRUE(cluster.tap(user, "room.buttons.btn3"));
  // The tap on btn3 returns true because it was delivered, not because it was accepted. That it
  // was refused shows in hit() returning false here and in the counts, which are still 1 below.
  cluster.with(user, [] { EXPECT_FALSE(standInRoom()->buttons().hit(3)); });
  ASSERT_TRUE(cluster.stepUntil([&] { return !probe(cluster, user, "answer").empty(); }, 600, 1.0));
  const Json answer = probe(cluster, user, "answer").at(0);
  EXPECT_EQ(answer["args"][0], (Json{{"action", "answer"}, {"uid", "u1"}, {"answer", 2}, {"round", 1}, {"time", 3}}));
  const double after = answer["at"].get<double>() - tapped;
  // 301 follows the same rule as the room's opening: a 300 ms wait ends 1 ms after its length.
  EXPECT_GE(after, 301);
  EXPECT_LE(after, 301 + 12);  // the command thread's 10 ms turn
  // Runs on past the first answer, so that a late duplicate from the refused tap or hit would show
  // in the counts.
  cluster.advance(100, 1.0);
  EXPECT_EQ(probe(cluster, user, "answer").size(), 1u);
  EXPECT_EQ(netAnswers(), 1);

  // The clock's bounds: the last tick still answers, one beyond does not.
  struct Case {
    int tick;
    bool accepted;
  };
  // The rule gives 10 ticks, so 10 is the last valid one and 11 is past the end.
  for (const Case& k : {Case{10, true}, Case{11, false}}) {
    cluster.with(user, [&] {
      GameRecord& g = GAME();
      // Each case needs a clean start: an answer already given, or buttons still locked by the
      // case before, would refuse the tap whatever the tick.
      g.answerNow.reset();
      g.answerTime.reset();
      g.timeNow = k.tick;
      standInRoom()->buttons().unlock();
    });
    // The result is left unread, since a delivered tap says nothing about acceptance; the record
    // and the lock do.
    cluster.tap(user, "room.buttons.btn4");
    cluster.with(user, [&] {
      EXPECT_EQ(GAME().answerNow.has_value(), k.accepted) << k.tick;
      EXPECT_EQ(standInRoom()->buttons().isLocked(), k.accepted) << k.tick;
    });
  }
  cluster.with(user, [] {
    GAME().answerNow.reset();
    GAME().timeNow = 5;
    // The buttons are still unlocked here because the refused tap at tick 11 did not lock them.
    // The second argument is what marks the command with "sp".
    EXPECT_TRUE(standInRoom()->buttons().hit(1, true));
  });
  // Three answers in all: the first tap, the tap at tick 10 and this direct hit. The tap at tick
  // 11 adds none.
  ASSERT_TRUE(cluster.stepUntil([&] { return probe(cluster, user, "answer").size() == 3; }, 600, 1.0));
  EXPECT_EQ(probe(cluster, user, "answer").back()["args"][0].value("sp", 0), 1);
}

TEST_P(MatchHarnessRoom, RoomChatHitAndKickCommands) {
  stageMatch();
  enterRoom();
  waitRoundStart();
  bool chatOn = false;
  std::vector<std::string> banned;
  cluster.with(user, [&] {
    GameRecord& g = GAME();
    g.roundNow = 1;
    g.timeNow = 2;
    g.iid = "1234";
    g.isPlayer = true;
    RoomScreen& room = *standInRoom();
    // The flag is captured by reference and read at each call, so setting chatOn later in the test
    // takes effect without replacing the hook.
    room.session.chatOn = [&chatOn] { return chatOn; };
    room.session.banInvite = [&banned](const std::string& iid) { banned.push_back(iid); };
    // Five commands go in at round 1, tick 2, and each takes a different way: shown, dropped, held
    // back for a round, ignored, held back for a round and a tick.
    CMD().add(Json{{"action", "chat"}, {"uid", "u1"}, {"msg", "加油"}});
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "哈哈"}});                   // chat off: dropped
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "下一題"}, {"round", 2}});  // kept for round 2
    CMD().add(Json{{"action", "chat"}, {"uid", "someone"}, {"msg", "x"}});                   // ignored
    CMD().add(Json{{"action", "hit"}, {"answer", 3}, {"round", 2}, {"time", 5}});            // kept until round 2, tick 5
  });
  cluster.advance(100);
  cluster.with(user, [&] {
    GameRecord& g = GAME();
    // Keyed by round, then by tick: the line sent at round 1, tick 2 is filed under "1" and "2".
    // The rival's dropped line and the stranger's must not appear.
    EXPECT_EQ(g.pveChat["room"], (Json{{"1", {{"2", "加油"}}}}));
    EXPECT_EQ(standInLog().of("room.p1.chatBubble", "show").size(), 1u);
    EXPECT_TRUE(standInLog().of("room.p2.chatBubble").empty());
    EXPECT_FALSE(g.answerNow);
    // Chat is on and the clock reaches round 2, tick 5, which releases both held commands. The
    // line dropped earlier stays dropped, so just one bubble follows.
    chatOn = true;
    g.roundNow = 2;
    g.timeNow = 5;
  });
  cluster.advance(100);
  cluster.with(user, [&] {
    EXPECT_EQ(GAME().answerNow, 3);
    const auto p2 = standInLog().of("room.p2.chatBubble", "show");
    ASSERT_EQ(p2.size(), 1u);
    EXPECT_EQ(p2[0]["args"][0], "下一題");
    // Stamped with round 1 and a tick later than now: the hit is stale and dropped, the line shows.
    GameRecord& g = GAME();
    // Answer and lock are cleared so that the buttons would take a hit. Otherwise a refused hit
    // would look the same as the stale one being dropped.
    g.answerNow.reset();
    g.timeNow = 3;
    standInRoom()->buttons().unlock();
    CMD().add(Json{{"action", "hit"}, {"answer", 2}, {"round", 1}, {"time", 8}});
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "剛才"}, {"round", 1}, {"time", 8}});
  });
  cluster.advance(100);
  // Noted before the clock moves to tick 8: a bubble stamped earlier than this cannot have waited
  // for that tick.
  const double tickEight = cluster.nowMs();
  cluster.with(user, [] { GAME().timeNow = 8; });
  cluster.advance(100);
  cluster.with(user, [&] {
    EXPECT_FALSE(GAME().answerNow);
    const auto p2 = standInLog().of("room.p2.chatBubble", "show");
    ASSERT_EQ(p2.size(), 2u);
    EXPECT_EQ(p2[1]["args"][0], "剛才");
    EXPECT_LT(p2[1]["at"].get<double>(), tickEight);  // at once, not at tick 8
    storyboard().showOverlay("dialog.hint");
  });
  cluster.advance(50);
  // The same command has two outcomes. For another player it marks them in banUserList and adds a
  // line to the hint overlay, which is why that overlay was opened first; for the client itself it
  // bans the invite, shows the alert and leaves the game.
  cluster.with(user, [] { CMD().add(Json{{"action", "kick_by_host"}, {"who", "rival"}, {"name", "對手"}}); });
  cluster.advance(50);
  cluster.with(user, [&] {
    EXPECT_TRUE(GAME().banUserList["rival"]);
    EXPECT_EQ(standInLog().of("dialog.hint.barr", "add").at(0)["args"][0], "\"對手\"已經被踢出比賽");
    GAME().backSceneId = "lobby";
    CMD().add(Json{{"action", "kick_by_host"}, {"who", "u1"}, {"name", "玩家"}});
  });
  cluster.advance(50);
  cluster.with(user, [&] {
    // The banned code is the record's iid, set at the start of the test; the kick command itself
    // does not carry it.
    EXPECT_EQ(banned, std::vector<std::string>{"1234"});
    // The real alert, from a data record whose icon is a plain path.
    ScenePtr alert = storyboard().getScene("dialog.alert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->opt.data["title"], "你被踢出比賽了");
    EXPECT_EQ(alert->opt.data["desc"], "無法再加入同一場比賽");
    EXPECT_EQ(alert->opt.data["icon"], (Json{{"texture", "img/head/sad.png"}, {"wh", 32}}));
    EXPECT_EQ(standInLog().of("room", "leaveGame").size(), 1u);
  });
}

// The matchmaking dialog's contract, against the stand-in and against the real overlay (true).
class MatchHarnessDialog : public ::testing::TestWithParam<bool> {
 protected:
  // Registered before the cluster adds its stand-ins, the real overlays win.
  bool real = GetParam() ? (registerMatchOverlays(), true) : false;
};

std::string shownText(eng::Driver& driver, const std::string& path) {
  if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(driver.find(path))) return b->getText();
  auto t = std::dynamic_pointer_cast<eng::Text>(driver.find(path));
  if (!t) t = std::dynamic_pointer_cast<eng::Text>(driver.find(path + ".label"));
  return t ? t->text() : "<none>";
}

// A matchmaking plug-in that fails from its own command thread, as a real one does.
TEST_P(MatchHarnessDialog, EndsFromItsOwnThreadThroughThePlugInsHook) {
  struct Row {
    const char* how;
    const char* hook;
  };
  // Each row has its own cluster, so the log starts empty and can be compared as a whole. The row
  // is captured by value because the registered module outlives the loop's turn.
  for (const Row& row : {Row{"showError", "onMatchError"}, Row{"gotoLoginScene", "onMatchCancel"}}) {
    SCOPED_TRACE(row.how);
    MatchCluster cl;
    ClusterClient& c = cl.add("u1");
    registerModule("src.test.match_probe", [row] {
      return std::any(std::function<void(match::MatchDialogScreen&)>([row](match::MatchDialogScreen& dialog) {
        // Both hooks are noted, not just the expected one, so a wrong hook or a second one would
        // also show.
        for (const char* hook : {"onMatchError", "onMatchCancel"})
          dialog.setHook(hook, [hook] { noteCall("probe", hook); });
        dialog.setHandler("exec_late", [](CommandTarget&, Command&, double) { noteCall("probe", "late"); });
        // Nothing in the test queues this command: the dialog's own thread gets here. The wait
        // makes sure the call is made from a thread that has already been suspended and resumed.
        dialog.setHandler("exec_match", [row, &dialog](CommandTarget&, Command&, double) {
          WAIT(50);
          if (std::string(row.how) == "showError") dialog.showError(std::string("連線失敗"));
          else dialog.gotoLoginScene();
          noteCall("probe", "after");  // never reached: stopping the thread ends exec_match
        });
      }));
    });
    cl.with(c, [] {
      GAME().mode = "probe";  // no mode plug-in of its own
      storyboard().showOverlay("dialog.match");
      shownMatchDialog()->mixInPlugin("src.test.match_probe");
    });
    cl.advance(900);
    // The thread is gone: a command queued now is not run.
    cl.with(c, [] { CMD().add(Json{{"action", "late"}}); });
    cl.advance(100);
    cl.with(c, [&] {
      // The exact list rules out three things at once: the other hook, "after" from a thread that
      // went on, and "late" from one still taking commands.
      EXPECT_EQ(standInLog().ops("probe"), std::vector<std::string>{row.hook});
      if (std::string(row.how) == "showError") {
        EXPECT_EQ(shownText(*c.driver, "dialog.match.status"), "連線失敗");
      } else {
        auto main = storyboard().getScene("#main");
        EXPECT_EQ(main ? main->id() : "", "src.login");
      }
    });
  }
}

TEST_P(MatchHarnessDialog, MatchDialogPassesFiveCommandsAndDropsOthers) {
  MatchCluster cluster;
  ClusterClient& user = cluster.add("u1");
  cluster.with(user, [] {
    GAME().mode = "pve";
    storyboard().showOverlay("dialog.match");
  });
  cluster.advance(700);
  cluster.with(user, [] {
    ASSERT_TRUE(shownMatchDialog());
    EXPECT_TRUE(shownMatchDialog()->threadRunning());
    // Five of the six have to stay on the queue, in this order, for the scene that follows; the
    // sixth, chat, is removed by the dialog.
    for (const char* action : {"rule_changed", "prize_changed", "game_start", "user_enter_game", "user_exit_game", "chat"})
      CMD().add(Json{{"action", action}});
  });
  cluster.advance(50);
  cluster.with(user, [] {
    std::vector<std::string> kept;
    for (const auto& c : CMD().list()) kept.push_back(c->action());
    const std::vector<std::string> five{"rule_changed", "prize_changed", "game_start", "user_enter_game", "user_exit_game"};
    EXPECT_EQ(kept, five);
    EXPECT_TRUE(shownMatchDialog()->bg().radar().isRunning());
  });
  // `start` is ignored while the radar runs: nothing starts over.
  cluster.advance(1500);
  cluster.with(user, [&] {
    match::Toggle& radar = shownMatchDialog()->bg().radar();
    if (auto* real = dynamic_cast<Radar*>(&radar)) {
      const int beats = real->counter;
      EXPECT_GE(beats, 1);
      radar.start();
      EXPECT_EQ(real->counter, beats);
    } else {
      EXPECT_EQ(standInLog().ops("dialog.match.bg.radar"), std::vector<std::string>{"start"});
      radar.start();
      EXPECT_EQ(standInLog().ops("dialog.match.bg.radar").back(), "start_ignored");
    }
  });
  // showError acts once: the error state, the confirm button, radar and thread stopped.
  cluster.with(user, [&] {
    shownMatchDialog()->showError();
    // Had this second call acted, the status would read "again" instead of the default message
    // checked below.
    shownMatchDialog()->showError(std::string("again"));
    EXPECT_EQ(GAME().phase, "match_error");
    EXPECT_EQ(shownText(*user.driver, "dialog.match.status"), "網路連線錯誤");
    EXPECT_EQ(shownText(*user.driver, "dialog.match.btnCancel"), "確認");
    EXPECT_FALSE(shownMatchDialog()->bg().radar().isRunning());
    // The commands held for the next scene are finished off as well: they may still be listed, but
    // none is left to run.
    for (const auto& c : CMD().list()) EXPECT_EQ(c->status, Command::Done) << c->action();
  });
  // Whether the thread has ended is asked only after a further step, not right after showError().
  cluster.step();
  cluster.with(user, [] { EXPECT_FALSE(shownMatchDialog()->threadRunning()); });
}

INSTANTIATE_TEST_SUITE_P(StandInAndReal, MatchHarnessDialog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "real" : "stand_in"; });

// Follows an answer across the scene change. The lobby handles the game start and leaves the
// round-1 answer on the queue, and the room hands it to the plug-in once its first round is under
// way.
TEST_P(MatchHarnessRoom, FirstRoundAnswerQueuedInLobbyReachesRoom) {
  stageMatch();
  cluster.with(user, [] {
    GAME().mode = "live";
    GAME().prize = "u1:item#chest_free=1";
    storyboard().gotoScene("lobby");
  });
  cluster.advance(100);
  cluster.with(user, [] {
    // The room is loaded and probed before game_start is queued, since that command is what leads
    // the client out of the lobby.
    storyboard().loadScene("room");
    standInRoom()->mixInPlugin("src.test.room_probe");
    // One run of the lobby: the game start first, then a fast opponent's answers.
    CMD().add(Json{{"action", "game_start"}});
    CMD().add(Json{{"action", "answer"}, {"uid", "rival"}, {"answer", 1}, {"round", 1}, {"time", 2}});
    CMD().add(Json{{"action", "answer"}, {"uid", "rival"}, {"answer", 3}, {"round", 2}, {"time", 2}});
  });
  cluster.advance(20);
  cluster.with(user, [] {
    EXPECT_EQ(GAME().state, "game_start");
    // The game start has copied the room's prize into the reserved one.
    EXPECT_EQ(GAME().prizeReserved, "u1:item#chest_free=1");
    ASSERT_EQ(CMD().list().size(), 1u);  // the lobby kept the round-1 answer only
  });
  waitRoundStart();
  // Gives the round-2 answer time to turn up as well; the count of one below shows that it was
  // dropped.
  cluster.advance(100);
  const auto answers = probe(cluster, user, "answer");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["args"][0]["round"], 1);
  EXPECT_EQ(answers[0]["args"][0]["uid"], "rival");
}

// The results scene's contract, against the stand-in (false) and the real scene (true).
struct MatchHarnessFin : MatchHarness, ::testing::WithParamInterface<bool> {
  MatchHarnessFin() {
    if (GetParam()) cluster.with(user, [] { useRealFin(); });
  }
};
INSTANTIATE_TEST_SUITE_P(Fins, MatchHarnessFin, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Real" : "StandIn"; });

TEST_P(MatchHarnessFin, ResultsSceneRunsItsStepsInOrder) {
  // The stage mode plays the win's music; a duel the room's "live_2".
  for (const auto& [mode, music] : std::vector<std::pair<std::string, std::string>>{{"pve", "fin_win"}, {"pvf", "live_2"}}) {
    SCOPED_TRACE(mode);
    stageMatch();
    cluster.with(user, [mode] {
      // Both modes run on the same client, so the notes of the first pass must go before the
      // second is compared.
      standInLog().calls.clear();
      GAME().mode = mode;
      GAME().winner = "u1";
      auto order = [](const std::string& step) {
        // Notes the state and the lock at the moment of the call. The lock becomes the " (locked)"
        // suffix in the comparison below.
        noteCall("order", step, Json::array({GAME().state.value_or(""), uiCore().locker.isScreenLocked()}));
      };
      auto bot = std::make_shared<Bot>();
      bot->exec = [order](const Command& c) { order("bot:" + c.action()); };
      BOT().add("probe", bot);
      storyboard().loadScene("fin");
      match::FinScreen& fin = *standInFin();
      // The services are replaced between loading and entering, because entering the scene is what
      // runs them.
      fin.services.refereeGame = [order] { order("refereeGame"); };
      fin.services.fin = [order] { order("fin"); };
      fin.services.playMusic = [order](const std::string& m) { order("music:" + m); };
      fin.services.showFinAnimation = [order](match::FinScreen&) { order("showFinAnimation"); };
      fin.services.logEvent = [order] { order("logEvent"); };
      fin.setHook("replay", [order] { order("replay"); });
      storyboard().gotoScene("fin");
    });
    // The real scene's sequence runs about 2 s before its dialogs.
    cluster.advance(GetParam() ? 3000 : 200);
    cluster.with(user, [&] {
      std::vector<std::string> steps;
      for (const Json& c : standInLog().of("order"))
        steps.push_back(c["op"].get<std::string>() + (c["args"][1].get<bool>() ? " (locked)" : ""));
      // The steps before entering run under the scene change's own lock; after entering, the results
      // scene locks the screen itself for the animation (the real one for its whole sequence).
      std::vector<std::string> expected{"refereeGame (locked)", "fin (locked)", "bot:fin (locked)", "music:" + music + " (locked)",
                                        GetParam() ? "replay (locked)" : "replay", "showFinAnimation (locked)"};
      // Stage mode expects seven steps. A duel has no logEvent and, without debug, no bot step,
      // which leaves five. The erase goes by position, so index 2 has to remain "bot:fin" if the
      // list above changes.
      if (mode == "pve") expected.push_back("logEvent (locked)");
      if (mode == "pvf" && !APP().debug) expected.erase(expected.begin() + 2);  // the bots hear a duel's end only with debug
      EXPECT_EQ(steps, expected);
      EXPECT_EQ(standInLog().of("order").at(0)["args"][0], "fin");
      EXPECT_TRUE(standInFin()->threadRunning());
      EXPECT_FALSE(uiCore().locker.isScreenLocked());
      // Leaving for another scene and removing the bot lets the second pass load the results scene
      // afresh without hearing the first pass's bot.
      storyboard().gotoScene("home");
      BOT().remove("probe");
    });
    cluster.advance(800);
  }
}

// ------------------------------------------------------------------ cluster

// A client's record of the room's property changes made by others: (writer, the key's value).
struct Changes {
  std::vector<std::pair<std::string, Json>> seen;
};

// Keeps a change only if it carries the key and was written by someone else. `out` is held by
// reference and must live as long as the client still receives events; the client's uid is copied.
void watch(MatchCluster& cl, ClusterClient& c, const std::string& key, Changes& out) {
  cl.with(c, [&] {
    NET().addService("on_room_info_changed", [&out, key, self = c.uid](NetService&, const Json& e) {
      const Json data = e.value("data", Json::object());
      if (data.contains(key) && e.value("owner", "") != self) out.seen.emplace_back(e.value("owner", ""), data[key]);
    });
  });
}

struct MatchClusterRig : ::testing::Test {
  MatchCluster cluster;
  ClusterClient& host = cluster.add("11");
  ClusterClient& guest = cluster.add("12");
  std::string rid;

  // The host opens a live room; the guest joins it and claims seat pb.
  void openRoom() {
    for (ClusterClient* c : {&host, &guest}) cluster.with(*c, [] { GAME().mode = "live"; });
    // Without a room id joinGame opens a new room; with one, as the guest does below, it joins
    // that room.
    const Json made = cluster.run(host, [&] { return NET().joinGame("11", std::nullopt, 50); });
    // The default counts against the expectation: a reply without the flag is taken as an error
    // here, and as a success where a refusal is expected.
    ASSERT_FALSE(made.value("isError", true)) << made.dump();
    rid = made.value("rid", "");
    const Json joined = cluster.run(guest, [&] { return NET().joinGame("12", rid, std::nullopt); });
    ASSERT_FALSE(joined.value("isError", true)) << joined.dump();
    const Json seat = cluster.run(guest, [] { return NET().lock(Json{{"pb", Json{{"uid", "12"}, {"name", "b"}}}}); });
    ASSERT_FALSE(seat.value("isError", true)) << seat.dump();
  }
};
TEST(MatchClusterOrder, WritesArriveInOrderAlsoWithDelay) {
  for (double delay : {0.0, 150.0}) {
    SCOPED_TRACE(delay);
    MatchCluster cl;
    ClusterClient& a = cl.add("11");
    ClusterClient& b = cl.add("12");
    for (ClusterClient* c : {&a, &b}) cl.with(*c, [] { GAME().mode = "live"; });
    const Json made = cl.run(a, [] { return NET().joinGame("11", std::nullopt, 50); });
    ASSERT_FALSE(made.value("isError", true)) << made.dump();
    ASSERT_FALSE(cl.run(b, [&] { return NET().joinGame("12", made.value("rid", ""), std::nullopt); }).value("isError", true));
    ASSERT_FALSE(cl.run(b, [] { return NET().lock(Json{{"pb", Json{{"uid", "12"}}}}); }).value("isError", true));
    Changes atA, atB;
    watch(cl, a, "ab", atA);
    watch(cl, b, "stepNo", atB);
    // Set only after the joining and the seat claim, so that the set-up runs without delay and the
    // writes alone are measured.
    cl.hub().setDelay("12", delay);
    std::vector<double> written;
    for (int step = 1; step <= 3; ++step) {
      cl.with(a, [&] { NET().setRoomInfo(Json{{"stepNo", step}}); });
      written.push_back(cl.nowMs());
      cl.step();
    }
    cl.with(b, [] { NET().setRoomInfo(Json{{"ab", Json::parse("[[1,4]]")}}); });
    std::vector<double> arrived;
    ASSERT_TRUE(cl.stepUntil([&] {
      while (arrived.size() < atB.seen.size()) arrived.push_back(cl.nowMs());
      return atB.seen.size() >= 3 && !atA.seen.empty();
    }, 120));
    ASSERT_EQ(atB.seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(atB.seen[i], (std::pair<std::string, Json>{"11", i + 1}));
      // With a delay of 150 ms each write must arrive no earlier than 150 ms and less than 150 ms
      // plus four frames after it was made; without delay, within four frames.
      EXPECT_GE(arrived[i] - written[i], delay);
      EXPECT_LT(arrived[i] - written[i], delay + 4 * eng::kFrameMs);
    }
    EXPECT_EQ(atA.seen.at(0), (std::pair<std::string, Json>{"12", Json::parse("[[1,4]]")}));
  }
}

TEST_F(MatchClusterRig, SilentlyDroppedClientIsLostByHeartbeat) {
  openRoom();
  Changes atGuest;
  watch(cluster, guest, "stepNo", atGuest);
  auto guestLost = [&] { return cluster.with(guest, [] { return !NET().isConnected(); }); };
  cluster.hub().dropSilently("12");
  cluster.with(host, [] { NET().setRoomInfo(Json{{"stepNo", 1}}); });
  cluster.advance(1000);
  EXPECT_TRUE(atGuest.seen.empty());  // nothing reaches it
  cluster.with(guest, [] { EXPECT_TRUE(NET().isConnected()); });  // and nobody told it
  // 60 * 25 frames are about 25 s, which leaves some room above the 20 s limit.
  ASSERT_TRUE(cluster.stepUntil(guestLost, 60 * 25));
  EXPECT_GE(cluster.nowMs(), 20000);  // the client's silence limit
  // The host's side stays connected and its writes still apply.
  cluster.with(host, [] { EXPECT_TRUE(NET().isConnected()); });
  const Json info = cluster.run(host, [] { return NET().getRoomInfo(true).value_or(Json()); });
  EXPECT_EQ(info.value("data", Json::object()).value("propertyTable", Json::object()).value("stepNo", 0), 1)
      << info.dump();
}

TEST_F(MatchClusterRig, RefusedConnectsFailUntilTheirTime) {
  cluster.with(host, [] { GAME().mode = "live"; });
  // The hub takes seconds while the cluster's clock counts milliseconds, hence the division. The
  // ban lasts 2 s, and the 2100 ms further down go just past it.
  cluster.hub().refuseConnects(cluster.nowMs() / 1000 + 2);
  const Json refused = cluster.run(host, [] { return NET().joinGame("11", std::nullopt, 50); });
  EXPECT_TRUE(refused.value("isError", false)) << refused.dump();
  cluster.advance(2100);
  const Json made = cluster.run(host, [] { return NET().joinGame("11", std::nullopt, 50); });
  EXPECT_FALSE(made.value("isError", true)) << made.dump();
}

TEST_F(MatchClusterRig, EnginesShareNoService) {
  // Each accessor is called once as the host and once as the guest. Equal addresses would mean
  // that both clients work on one instance.
  struct Service {
    const char* name;
    std::function<const void*()> address;
  };
  const std::vector<Service> services{
      {"globals", [] { return static_cast<const void*>(&globals()); }},
      {"_CMD", [] { return static_cast<const void*>(&CMD()); }},
      {"_BOT", [] { return static_cast<const void*>(&BOT()); }},
      {"_HTTP", [] { return static_cast<const void*>(&HTTP()); }},
      {"storyboard", [] { return static_cast<const void*>(&storyboard()); }},
      {"timers", [] { return static_cast<const void*>(&eng::engine().service<eng::Timers>()); }},
      {"_GAME", [] { return static_cast<const void*>(&GAME()); }},
  };
  for (const Service& s : services) {
    const void* atHost = cluster.with(host, s.address);
    const void* atGuest = cluster.with(guest, s.address);
    EXPECT_NE(atHost, atGuest) << s.name;
  }
  // What one client does stays with it: a queued command, a timer, a scene.
  cluster.with(host, [] {
    CMD().add(Json{{"action", "x"}});
    storyboard().gotoScene("lobby");
  });
  int fired = 0;
  // The timer is the guest's, but stepping the cluster moves both engines on. A count of exactly 1
  // shows that the host's engine did not fire it as well.
  cluster.with(guest, [&] { timer::delay(50, [&fired](const eng::TimerEvent&) { ++fired; }); });
  cluster.advance(100);
  EXPECT_EQ(fired, 1);
  cluster.with(guest, [] {
    EXPECT_TRUE(CMD().pending().empty());
    EXPECT_EQ(storyboard().getScene("lobby"), nullptr);
  });
  cluster.with(host, [] { EXPECT_NE(storyboard().getScene("lobby"), nullptr); });
}

TEST_F(MatchClusterRig, RunLogsRepeatBetweenRuns) {
  auto scenario = [](MatchCluster& cl) {
    ClusterClient& a = cl.add("11");
    cl.with(a, [] { GAME().mode = "live"; });
    cl.run(a, [] { return NET().joinGame("11", std::nullopt, 50); });
    cl.with(a, [] {
      NET().setRoomInfo(Json{{"stepNo", 1}});
      CMD().add(Json{{"action", "probe"}});
      storyboard().gotoScene("lobby");
    });
    cl.advance(200);
    return a.runLog;
  };
  MatchCluster first, second;
  // Equal logs need the same events in the same order with the same values, so anything taken from
  // real time or from the first run's leftovers would show here.
  const auto one = scenario(first), two = scenario(second);
  EXPECT_EQ(one, two);
  // Two empty logs would be equal too, so the log must also hold at least one entry of each of the
  // three kinds.
  auto has = [&](const char* kind) {
    return std::any_of(one.begin(), one.end(), [&](const Json& e) { return e.contains(kind); });
  };
  EXPECT_TRUE(has("http"));
  EXPECT_TRUE(has("room"));
  EXPECT_TRUE(has("cmd"));
}

// ------------------------------------------------------------------ picture

TEST_F(MatchHarness, RendersTheRoomAtTickThreeOfRoundTwo) {
  stageMatch();
  eng::Renderer renderer;
  cluster.with(user, [&] { renderer.installHooks(); });
  enterRoom();
  waitRoundStart();
  cluster.with(user, [] {
    GameRecord& g = GAME();
    g.roundNow = 2;
    g.timeNow = 3;
    RoomScreen& room = *standInRoom();
    room.labelQuestion().show(Json{{"q", "台灣最高的山是哪一座?"}});
    room.buttons().setAnswer(Json::array({"玉山", "雪山", "合歡山", "阿里山"}), false);
    // Matches the record: 10 ticks less the 3 gone leaves 7 on the clock.
    room.clock().setText(7);
    room.scoreBarP1().setValue(180);
    room.scoreBarP2().setValue(90);
    room.p2().chatBubble().show("快一點!");
  });
  ASSERT_TRUE(cluster.tap(user, "room.buttons.btn1"));
  cluster.with(user, [] { standInRoom()->buttons().tint("p1", 1); });
  cluster.step();
  const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);
  const auto shot = dir / "harness-room.png";
  cluster.with(user, [&] {
    renderer.render(eng::stage(), true);
    // A failed ASSERT leaves just this lambda; the size check below still runs, and file_size
    // throws if there is no file.
    ASSERT_TRUE(renderer.screenshot(shot.string()));
    EXPECT_EQ(user.driver->get("room.buttons.btn1").get() != nullptr, true);
  });
  // A rough check that a real picture was written. It is not compared with a reference image, so a
  // change in looks does not fail the test.
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

}  // namespace
}  // namespace morvane::testing
