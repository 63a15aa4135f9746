// The real match scene on a cluster client: the opening, the kick-off after the opening hook, the
// streak banners by mode, leaving by role, the kick, chat, cleanup and the canned test match's guard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/uiEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/message.hpp"
#include "engine/particles/particles.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "src/dialog/sp.hpp"
#include "src/ext/live/service_live.hpp"
#include "src/room/room.hpp"
#include "src/room/room_entry.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/clock.hpp"
#include "src/ui/room/combo_live.hpp"
#include "src/ui/room/combo_pve.hpp"
#include "src/ui/room/fever.hpp"
#include "src/ui/room/rune.hpp"
#include "src/ui/room/picture.hpp"
#include "src/ui/room/speedLine.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_room.hpp"

namespace morvane::testing {
namespace {

// The real scene with its opening steps noted.
class NotedRoom : public MatchRoom {
 public:
  using MatchRoom::MatchRoom;
  // Each override notes its step and then runs the real one. The call in the lambda is qualified
  // with MatchRoom::, since an unqualified virtual call would come back here and recurse without
  // end.
  void openBackground() override { noted("bg", [this] { MatchRoom::openBackground(); }); }
  void openPortraits() override { noted("portraits", [this] { MatchRoom::openPortraits(); }); }
  void openScoreBars() override { noted("scoreBars", [this] { MatchRoom::openScoreBars(); }); }
  void openClock() override { noted("clock", [this] { MatchRoom::openClock(); }); }

 private:
  // The lock state is read before fn runs, so the entry describes the moment the step begins, not
  // what the step leaves behind.
  void noted(const char* step, const std::function<void()>& fn) {
    noteCall("room", "open", Json::array({step, uiCore().locker.isScreenLocked()}));
    fn();
  }
};

// A probe plug-in: an opening hook that holds 300 ms, and the round commands noted.
void registerProbe() {
  // The module's value is wrapped in an explicit std::function because std::any gives back only
  // the exact stored type; a bare lambda would be held under its own closure type, which no caller
  // can name.
  registerModule("src.test.room_probe", [] {
    return std::any(std::function<void(match::RoomScreen&)>([](match::RoomScreen& room) {
      room.setHook("onRoomOpening", [] {
        noteCall("probe", "onRoomOpening");
        WAIT(300);
        noteCall("probe", "openingDone");
      });
      for (const char* action : {"round_start", "fin", "answer"})
        room.setHandler(std::string("exec_") + action, [action](CommandTarget&, Command& c, double) {
          // The command's data goes into the entry's args, which lets a test read the round number
          // out of a noted round_start.
          noteCall("probe", action, Json::array({c.data}));
        });
    }));
  });
}

// The commands still to run (a cancelled one stays listed, marked done, until the next run).
std::size_t queued() {
  // Sums over both lists, as a command may sit in either one; a done command adds 0.
  std::size_t n = 0;
  for (const auto* records : {&CMD().pending(), &CMD().list()})
    for (const CommandRef& c : *records) n += c->status != Command::Done;
  return n;
}

// Fixture for one client, "u1", with the real room scene and the probe. GAME(), CMD(), NET() and
// storyboard() are reached through cluster.with or cluster.run for that client, so new helpers
// must either enter the client themselves, as match and noted do, or be called from inside it, as
// room is.
struct MatchScene : ::testing::Test {
  MatchCluster cluster;
  ClusterClient& user = cluster.add("u1");

  MatchScene() {
    registerProbe();
    cluster.with(user, [] {
      useRealRoom();
      // Registered after useRealRoom, so that "src.room" builds the noting subclass.
      registerSceneModule("src.room", [] { return ScenePtr(storyboard().newScene<NotedRoom>()); });
    });
  }
  // Fills the client's match record before the room is loaded. The client sits in the first seat
  // as "u1" whatever its role; isPlayer and isHost alone decide whether it acts as player, host or
  // audience.
  void match(const std::string& mode, bool player = true, bool host = false) {
    cluster.with(user, [&] {
      GameRecord& g = GAME();
      g.mode = mode;
      g.isPlayer = player;
      g.isHost = host;
      // Ten ticks and four rounds keep the rounds and times used in the test commands, such as
      // round 3 or time 8, within the match.
      g.rule.time = 10;
      g.rule.round = 4;
      auto seat = [](const std::string& uid, const std::string& name) {
        auto p = std::make_shared<PlayerRecord>();
        p->uid = uid;
        p->name = name;
        p->avatar = "tutor";
        return p;
      };
      // pa and p1 share one record, as do pb and p2, so a change through one name shows through
      // the other.
      g.pa = g.p1 = seat("u1", "玩家");
      g.pb = g.p2 = seat("rival", "對手");
    });
  }
  // Must be called inside cluster.with. It throws when the scene is absent, because a gtest ASSERT
  // cannot be used in a function that returns a value.
  MatchRoom& room() {
    auto r = std::dynamic_pointer_cast<MatchRoom>(storyboard().getScene("room"));
    if (!r) throw std::runtime_error("no room");
    return *r;
  }
  // Loads the room, mixes in the probe and enters it.
  void enter() {
    // The order matters: the plug-in needs a loaded scene to mix into, and its opening hook has to
    // be set before gotoScene starts the opening.
    cluster.with(user, [&] {
      storyboard().loadScene("room");
      room().mixInPlugin("src.test.room_probe");
      storyboard().gotoScene("room");
    });
  }
  std::vector<Json> noted(const std::string& who, const std::string& op) {
    return cluster.with(user, [&] { return standInLog().of(who, op); });
  }
  // Steps until the probe has seen round_start. The opening reaches the hook after 2104 ms and the
  // hook holds another 300, so the limit has to stay well above 2404.
  void roundStarted() {
    ASSERT_TRUE(cluster.stepUntil([&] { return !noted("probe", "round_start").empty(); }, 4000, 1.0));
  }
  // Gives an empty string when there is no main scene, so a comparison fails with readable text
  // instead of a null access.
  std::string mainScene() {
    return cluster.with(user, [] {
      auto s = storyboard().getScene("#main");
      return s ? s->id() : std::string();
    });
  }
};

// Checks the whole opening against the virtual clock: four steps at fixed offsets with the screen
// locked, then the hook, then round one. Offsets are taken from the first step, so the time spent
// loading does not count.
TEST_F(MatchScene, OpeningTableThenRoundOneAfterTheHookReturns) {
  match("pve");
  enter();
  roundStarted();
  const auto steps = noted("room", "open");
  ASSERT_EQ(steps.size(), 4u);
  const double t0 = steps[0]["at"];
  // The gaps are 801, 701 and 101 ms, and 501 more lead to the hook at 2104. The comparison is
  // exact, so it depends on the fine step of 1.0 used in roundStarted.
  const std::vector<std::pair<std::string, double>> table{{"bg", 0}, {"portraits", 801}, {"scoreBars", 1502}, {"clock", 1603}};
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(steps[i]["args"][0], table[i].first);
    EXPECT_TRUE(steps[i]["args"][1].get<bool>()) << "locked at " << table[i].first;
    EXPECT_DOUBLE_EQ(steps[i]["at"].get<double>() - t0, table[i].second) << table[i].first;
  }
  const double hook = noted("probe", "onRoomOpening").at(0)["at"];
  const double done = noted("probe", "openingDone").at(0)["at"];
  const double start = noted("probe", "round_start").at(0)["at"];
  EXPECT_DOUBLE_EQ(hook - t0, 2104);  // the clock's 500 ms, then unlocked
  EXPECT_GE(start, done);              // only once the hook returned
  EXPECT_EQ(noted("probe", "round_start").at(0)["args"][0]["round"], 1);
  cluster.with(user, [&] {
    EXPECT_FALSE(uiCore().locker.isScreenLocked());
    MatchRoom& r = room();
    // What the opening must leave behind: a background picture, the left portrait at its resting
    // place, the clock at full size and the command thread running.
    EXPECT_TRUE(r.bgWidget->picture);
    EXPECT_DOUBLE_EQ(r.pic1->x(), LEFT(50));
    EXPECT_DOUBLE_EQ(r.roundClock->xScale(), 1);
    EXPECT_TRUE(r.threadRunning());
  });
}

// Leaving at 1000 ms falls between the portraits at 801 and the score bars at 1502. The further
// 3000 ms run past the point where the hook and round one would have come, so their absence shows
// that the opening was dropped.
TEST_F(MatchScene, LeftDuringTheOpeningStartsNothing) {
  match("pve");
  enter();
  cluster.advance(1000, 1.0);
  cluster.with(user, [] { storyboard().gotoScene("home"); });
  cluster.advance(3000);
  EXPECT_TRUE(noted("probe", "onRoomOpening").empty());
  EXPECT_TRUE(noted("probe", "round_start").empty());
  EXPECT_EQ(mainScene(), "src.home");
}

TEST_F(MatchScene, BannersByMode) {
  struct Row {
    const char* mode;
    bool two;
  };
  // The room is only loaded, not entered: the banners are chosen while the scene is built, from
  // the mode set just before.
  for (const Row& row : {Row{"pve", false}, Row{"pvf", true}, Row{"live", true}}) {
    SCOPED_TRACE(row.mode);
    match(row.mode);
    cluster.with(user, [&] {
      storyboard().loadScene("room");
      MatchRoom& r = room();
      if (row.two) {
        auto left = std::dynamic_pointer_cast<StreakBannerLive>(r.combo1);
        auto right = std::dynamic_pointer_cast<StreakBannerLive>(r.combo2);
        // A failed ASSERT inside this lambda leaves the lambda only; the loop goes on with the
        // next mode.
        ASSERT_TRUE(left && right);
        EXPECT_EQ(left->style, "left");
        EXPECT_EQ(right->style, "right");
        EXPECT_DOUBLE_EQ(left->y(), TOP(IS_WIDE_SCREEN() ? 190 : 200, "safe"));
      } else {
        ASSERT_TRUE(std::dynamic_pointer_cast<StreakBannerPve>(r.combo1));
        EXPECT_DOUBLE_EQ(r.combo1->y(), TOP(180, "safe"));
        EXPECT_EQ(r.combo2, nullptr);
        // combo2 is null in this mode, yet comboP2() must still return something that accepts
        // show, so callers need no check of the mode.
        r.comboP2().show(3);  // the quiet right side
      }
      // The superpower border is built hidden.
      ASSERT_TRUE(r.fever);
      EXPECT_FALSE(r.fever->isVisible());
      // Removing the scene makes the next pass build a new room for its own mode.
      storyboard().removeScene("room");
    });
  }
}

TEST_F(MatchScene, LeaveByRoleAndTheYesActsOnce) {
  // A player: the give-up dialog; two taps on yes give up once and queue one "fin".
  match("pve");
  enter();
  roundStarted();
  cluster.with(user, [&] { room().leave(); });
  cluster.advance(100);
  cluster.with(user, [&] {
    ScenePtr d = storyboard().getScene("dialog.giveup");
    ASSERT_TRUE(d);
    // The pointer form of any_cast gives null on a wrong type instead of throwing. The result
    // points into the dialog's own options, so d has to stay alive while o is used.
    const auto* o = std::any_cast<dialog::ConfirmOptions>(&d->opt.options);
    ASSERT_TRUE(o && o->onYes);
    // Calling onYes twice in a row stands for a double tap that lands before the dialog has
    // closed.
    o->onYes(*d);
    o->onYes(*d);
  });
  cluster.advance(100);
  EXPECT_EQ(noted("probe", "fin").size(), 1u);
  // giveup holds the uid of the player who gave up, here the client's own.
  EXPECT_EQ(cluster.with(user, [] { return GAME().giveup; }), std::optional<std::string>("u1"));
}

TEST_F(MatchScene, LeaveAsHostAndAsAudience) {
  // The host: the abort confirmation.
  match("live", false, true);
  enter();
  roundStarted();
  cluster.with(user, [&] { room().leave(); });
  cluster.advance(100);
  cluster.with(user, [] {
    ScenePtr d = storyboard().getScene("dialog.confirm");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->opt.data["title"], "離開?");
    EXPECT_EQ(d->opt.data["msg"], "比賽將中止");
    // The confirmation is left unanswered; going home ends the host's match, so that the same
    // client can enter again as audience.
    storyboard().gotoScene("home");
  });
  cluster.advance(1000);
  // The audience: the stop-watching confirmation, then home with the alert; twice on yes leaves once.
  match("live", false, false);
  enter();
  roundStarted();
  cluster.with(user, [&] { room().leave(); });
  cluster.advance(100);
  cluster.with(user, [] {
    ScenePtr d = storyboard().getScene("dialog.confirm");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->opt.data["msg"], "退出觀戰");
    const auto* o = dialog::confirmOptions(*d);
    ASSERT_TRUE(o && o->onYes);
    o->onYes(*d);
    o->onYes(*d);
  });
  cluster.advance(2000);
  EXPECT_EQ(mainScene(), "src.home");
  // openDialog returns the alert's data as JSON, and value falls back to an empty string, so a
  // missing alert or key fails the comparison.
  const Json alert = cluster.openDialog(user, "dialog.alert");
  EXPECT_EQ(alert.value("title", ""), "已經離開比賽");
  EXPECT_EQ(alert.value("desc", ""), "歡迎下次再來");
  // One leave: the room's leave task ran once.
  int leaves = 0;
  for (const std::string& line : user.log) leaves += line.find("on_self_exit_game") != std::string::npos;
  EXPECT_LE(leaves, 1);
}

// A kick that names the client's own uid must ban it, drop the connection, clear the queue and
// lead home with an alert.
TEST_F(MatchScene, KickOfSelfLeavesWithAnEmptyQueue) {
  match("live");
  cluster.with(user, [] { GAME().iid = "4321"; GAME().backSceneId = "home"; });
  // Joins a game for real, so that the check of isConnected at the end shows a connection that was
  // closed, not one that never existed.
  const Json made = cluster.run(user, [] { return NET().joinGame("u1", std::nullopt, 50); });
  // A reply without isError counts as an error here, because the default is true.
  ASSERT_FALSE(made.value("isError", true)) << made.dump();
  enter();
  roundStarted();
  std::vector<std::string> banned;
  cluster.with(user, [&] {
    // Replaces the session's ban call with a recorder. The iid it receives must be the "4321" set
    // in the record above.
    room().session.banInvite = [&banned](const std::string& iid) { banned.push_back(iid); };
    CMD().add(Json{{"action", "kick_by_host"}, {"who", "u1"}, {"name", "玩家"}});
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "later"}, {"round", 3}});  // stale after the kick
  });
  cluster.advance(1500);
  cluster.with(user, [&] {
    EXPECT_TRUE(GAME().banUserList["u1"]);
    EXPECT_EQ(banned, std::vector<std::string>{"4321"});
    EXPECT_EQ(queued(), 0u);
    EXPECT_FALSE(NET().isConnected());
  });
  EXPECT_EQ(mainScene(), "src.home");
  EXPECT_EQ(cluster.openDialog(user, "dialog.alert").value("title", ""), "你被踢出比賽了");
}

TEST_F(MatchScene, KickOfAnotherChatAndHitsByRoundAndTick) {
  match("pve");
  enter();
  roundStarted();
  bool chatOn = false;
  cluster.with(user, [&] {
    GameRecord& g = GAME();
    // Round 2, tick 3 is the present for the commands below; the chat store and the stale hit are
    // both judged against it.
    g.roundNow = 2;
    g.timeNow = 3;
    // Captures chatOn by reference, so setting it to true later switches the chat on without
    // installing the hook again.
    room().session.chatOn = [&chatOn] { return chatOn; };
    // The overlay is closed: nothing shown, the uid recorded.
    CMD().add(Json{{"action", "kick_by_host"}, {"who", "x9"}, {"name", "路人"}});
    CMD().add(Json{{"action", "chat"}, {"uid", "u1"}, {"msg", "加油"}});  // own line: always, stored
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "哈"}});  // switch off: dropped
    CMD().add(Json{{"action", "hit"}, {"answer", 2}, {"round", 1}, {"time", 8}});  // an earlier round: dropped
  });
  cluster.advance(100);
  cluster.with(user, [&] {
    GameRecord& g = GAME();
    EXPECT_TRUE(g.banUserList["x9"]);
    // The own line is stored under round and then tick: sent at round 2, tick 3, it becomes {"2":
    // {"3": "加油"}}. The rival's dropped line leaves no entry.
    EXPECT_EQ(g.pveChat["room"], (Json{{"2", {{"3", "加油"}}}}));
    EXPECT_FALSE(g.answerNow);
    chatOn = true;
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "剛才"}, {"round", 1}, {"time", 8}});
    // Moves the clock to tick 8, the stale hit's own time. A check by tick alone would now accept
    // the hit; its round 1 against the present round 2 has to keep it out.
    g.timeNow = 8;
  });
  cluster.advance(100);
  cluster.with(user, [&] {
    EXPECT_FALSE(GAME().answerNow);  // the stale hit never became this round's answer
  });
}

// cleanup may run more than once, and it stops the room's thread and hides the fever border. It
// leaves the command queue alone, since the queue belongs to the client and the next scene takes
// over what is left.
TEST_F(MatchScene, CleanupTwiceAndLeftoversReachTheResults) {
  match("pve");
  enter();
  roundStarted();
  cluster.with(user, [&] {
    MatchRoom& r = room();
    r.speedLine().show();
    r.fever->show();
    r.cleanup();
    r.cleanup();
    EXPECT_FALSE(r.threadRunning());
    EXPECT_FALSE(r.fever->isVisible());
    // Leftover commands stay queued for the next scene's thread.
    CMD().add(Json{{"action", "fin"}});
  });
  cluster.advance(100);
  // With the thread stopped nobody takes the command, so the room's own fin handler stays silent.
  EXPECT_TRUE(noted("probe", "fin").empty());
  cluster.with(user, [] {
    EXPECT_EQ(queued(), 1u);
    // A probe results target takes them.
    auto fin = std::make_shared<CommandTarget>("fin");
    fin->setHandler("exec_fin", [](CommandTarget&, Command&, double) { noteCall("probe", "fin_at_results"); });
    // run hands the queued "fin" to the target's exec_fin handler, the same naming the probe uses
    // for the room.
    CMD().run(*fin);
  });
  EXPECT_EQ(noted("probe", "fin_at_results").size(), 1u);
}

// The canned match is allowed under the cluster's settings. Changing the API base alone is enough
// to refuse it, and it stays refused once the test flag is off as well.
TEST(MatchSceneCanned, NoCannedMatchAgainstAProductionBase) {
  MatchCluster cluster;
  ClusterClient& c = cluster.add("u1");
  cluster.with(c, [] {
    EXPECT_TRUE(cannedMatchAllowed());
    APP().url.api = "https://api.morvane.example/";
    EXPECT_FALSE(cannedMatchAllowed());
    APP().test = false;
    EXPECT_FALSE(cannedMatchAllowed());
  });
}

// The codes a host's rule or a seat may carry, as the session's room service checks them.
TEST_F(MatchScene, PeerCodesMustNameWhatTheDataAndTheManifestHold) {
  // A code is known only within its kind: "hit" exists as a sound but is refused as music. A kind
  // that nothing handles, such as "weather", is refused as well.
  const struct {
    const char* kind;
    const char* code;
    bool known;
  } cases[] = {{"music", "live_1", true}, {"music", "hit", false},     {"music", "nope", false},
               {"room", "default", true}, {"room", "nowhere", false},  {"stage", "new_york", true},
               {"stage", "atlantis", false}, {"avatar", "user_1", true}, {"avatar", "ghost_9", false},
               {"qdb", "zh_tw_2", true},  {"qdb", "Bad-Bank", false},  {"weather", "rain", false}};
  cluster.with(user, [&] {
    const match::ServiceHooks hooks = live::sessionServiceHooks();
    ASSERT_TRUE(hooks.knownCode) << "installed, so the room service refuses what no data names";
    for (const auto& c : cases) EXPECT_EQ(hooks.knownCode(c.kind, c.code), c.known) << c.kind << " " << c.code;
  });
}

// roomMusic returns a known music code unchanged and "play_2" for everything else tried here: a
// sound, a path or no value. peerText drops control characters and limits the length.
TEST(MatchScenePeers, MusicAndPeerTexts) {
  EXPECT_EQ(roomMusic(std::string("live_1")), "live_1");
  EXPECT_EQ(roomMusic(std::string("hit")), "play_2");  // a sound, not music
  EXPECT_EQ(roomMusic(std::string("../x")), "play_2");
  EXPECT_EQ(roomMusic(std::nullopt), "play_2");
  // The literal is split because a hex escape takes every hex digit that follows: "\x01c" would be
  // read as one escape and the c would be lost.
  EXPECT_EQ(match::peerText("a\nb\x01" "c"), "abc");
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "字";
  // The limit counts characters, not bytes: 40 characters of 3 bytes each are cut to 30, which
  // makes 90 bytes with no character split.
  EXPECT_EQ(match::peerText(longText).size(), 30u * 3);
}

}  // namespace
}  // namespace morvane::testing

namespace morvane::testing {
namespace {

// The superpower overlays, opened directly (no screen opens them).
struct Superpower : MatchScene {
  // The base fixture is built first, so the cluster and the client exist when the dialogs are
  // registered in that client.
  Superpower() {
    cluster.with(user, [] { dialog::registerSuperpowerDialogs(); });
  }
};

TEST_F(Superpower, StoneChoicesByRetainAndTheChoiceKept) {
  struct Row {
    int retain, built;
  };
  for (const Row& row : {Row{1, 1}, Row{3, 3}, Row{5, 3}}) {
    SCOPED_TRACE(row.retain);
    // At most three choices are laid out, so retaining 5 stones gives the same places as retaining
    // 3.
    const int k = std::min(row.retain, 3);
    // The choices share 90% of the width and are centred on 0: for k = 3 the factors are -1, 0 and
    // 1, which gives -0.3 W, 0 and 0.3 W.
    for (int i = 1; i <= k; ++i) EXPECT_NEAR(dialog::spChoiceX(i, k), 0.9 * W() / k * (i - (k + 1) / 2.0), 1e-9);
  }
  EXPECT_DOUBLE_EQ(dialog::spChoiceX(1, 1), 0);  // one choice stands in the middle
  // The data has no "magicMine" item: three stones, three choices.
  match("pve");
  // The overlay's callback writes here by reference, so told must outlive the dialog.
  int told = 0;
  cluster.with(user, [&] {
    EXPECT_EQ(dialog::spStoneRetain(), 3);
    storyboard().showOverlay("dialog.sp_1", SceneParams{.options = dialog::SpStoneOptions{
                                                            .onUpdate = [&told](Scene&, int n) { told = n; }}});
  });
  cluster.advance(300);
  cluster.with(user, [&] {
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(user.driver->find("dialog.sp_1.use_" + std::to_string(i))) << i;
    EXPECT_FALSE(user.driver->find("dialog.sp_1.use_4"));
  });
  // The choice of two stones, as its release records it.
  cluster.with(user, [&] {
    // Calls the update directly, without a touch. It has to store the number in the match record
    // and also report it through onUpdate.
    dialog::spStoneUpdate(*storyboard().getScene("dialog.sp_1"), 2);
    ASSERT_TRUE(GAME().magicMine);
    EXPECT_EQ(GAME().magicMine->now, 2);
    EXPECT_EQ(told, 2);
  });
}

TEST_F(Superpower, TheRuneFliesToThePortraitAndLightsTheFever) {
  match("pve");
  enter();
  roundStarted();
  std::shared_ptr<RuneToken> rune;
  cluster.with(user, [&] {
    MatchRoom& r = room();
    // Builds the rune as a child of the room's root, so that it shares coordinates with the
    // portrait it flies to.
    rune = std::dynamic_pointer_cast<RuneToken>(UI({.options = Json{{"path", "ui.room.rune"}}, .parent = r.root.get()}));
    ASSERT_TRUE(rune);
    rune->setY(r.roundClock->y());
    rune->moveTo(r.pic1);
  });
  cluster.advance(600);
  // At 600 ms the rune is still under way; the next 100 ms carry it past 650, and its arrival is
  // what turns the fever on.
  EXPECT_FALSE(rune->arrived);  // the flight takes 650 ms
  cluster.advance(100);
  cluster.with(user, [&] {
    MatchRoom& r = room();
    EXPECT_TRUE(rune->arrived);
    EXPECT_NEAR(rune->x(), r.pic1->x(), 1e-6);
    EXPECT_NEAR(rune->y(), r.pic1->y(), 1e-6);
    EXPECT_TRUE(r.fever->isShow);
    // The sparks start on opposite corners and move on a corner each 1010 ms.
    EXPECT_EQ(r.fever->path, (std::array<int, 2>{1, 3}));
  });
  // The fever has been lit for about 50 ms by now. Another 1020 ms passes the 1010 mark once and
  // stays short of the second, so each spark moves on by exactly one corner.
  cluster.advance(1020);
  cluster.with(user, [&] { EXPECT_EQ(room().fever->path, (std::array<int, 2>{2, 4})); });
  cluster.with(user, [&] { room().cleanup(); });
  cluster.with(user, [&] { EXPECT_FALSE(room().fever->isShow); });
}

// The room is never entered here, so the use button has no scene to send its rune to. The overlay
// must still close without creating a room.
TEST_F(Superpower, UseWithoutAMatchSceneOnlyHides) {
  match("pve");
  cluster.with(user, [] { storyboard().showOverlay("dialog.sp"); });
  cluster.advance(300);
  std::shared_ptr<RuneToken> rune;
  cluster.with(user, [&] {
    // Holding the rune keeps the object alive after the overlay is gone, so isRemoved can still be
    // read.
    rune = std::dynamic_pointer_cast<RuneToken>(user.driver->find("dialog.sp.rune"));
    // The button's face lies over the backdrop, so the tap reaches the button, not the backdrop.
    const eng::Bounds b = user.driver->bounds("dialog.sp.btnUse");
    EXPECT_NEAR(b.width(), 185, 3);
    EXPECT_NEAR(b.height(), 55, 3);
  });
  ASSERT_TRUE(rune);
  ASSERT_TRUE(cluster.tap(user, "dialog.sp.btnUse"));
  cluster.advance(400);
  cluster.with(user, [&] {
    EXPECT_FALSE(storyboard().getScene("dialog.sp"));
    EXPECT_FALSE(storyboard().getScene("room"));
    EXPECT_TRUE(rune->isRemoved()) << "no scene took the rune: it went with the overlay";
  });
}

// The counterpart of the test above, with a room on stage: the rune has to leave the overlay
// before it closes and become a child of the room.
TEST_F(Superpower, ATapOnUseFliesTheRuneIntoTheMatchScene) {
  match("pve");
  enter();
  roundStarted();
  cluster.with(user, [] { storyboard().showOverlay("dialog.sp"); });
  cluster.advance(300);
  ASSERT_TRUE(cluster.tap(user, "dialog.sp.btnUse"));
  // Long enough for the overlay to close and for the rune's flight of 650 ms.
  cluster.advance(800);
  cluster.with(user, [&] {
    MatchRoom& r = room();
    EXPECT_FALSE(storyboard().getScene("dialog.sp"));
    // Found under the room's path, which proves the change of parent; the rune was built under
    // dialog.sp.
    auto rune = std::dynamic_pointer_cast<RuneToken>(user.driver->find("room.rune"));
    ASSERT_TRUE(rune) << "the button's action ran";
    EXPECT_TRUE(rune->arrived);
    EXPECT_TRUE(r.fever->isShow);
  });
}

TEST_F(Superpower, StoneChoicesThroughTapsWithTheirPressEffects) {
  match("pve");
  int told = 0;
  cluster.with(user, [&] {
    storyboard().showOverlay("dialog.sp_1", SceneParams{.options = dialog::SpStoneOptions{
                                                            .onUpdate = [&told](Scene&, int n) { told = n; }}});
  });
  cluster.advance(300);
  eng::Point at{};
  // The centre is read once while the overlay stands still, and all the raw touches below are
  // placed relative to it.
  cluster.with(user, [&] { at = user.driver->bounds("dialog.sp_1.use_2").centre(); });
  // These helpers search anew on each call and give null when the widget is absent; they must run
  // inside cluster.with.
  auto emitter = [&] { return std::dynamic_pointer_cast<EmitterWidget>(user.driver->find("dialog.sp_1.emtSpDialog")); };
  auto hint = [&](int i) { return user.driver->find("dialog.sp_1.spHint_" + std::to_string(i)); };
  auto circle = [&](int i) {
    return std::dynamic_pointer_cast<dialog::SpMagicCircle>(user.driver->find("dialog.sp_1.spSymbol_" + std::to_string(i)));
  };
  // A press lights the choice: the beam runs, the hint fades in, the circle charges.
  cluster.with(user, [&] { user.driver->touch(eng::TouchPhase::Began, at.x, at.y); });
  cluster.advance(150);
  cluster.with(user, [&] {
    ASSERT_TRUE(emitter());
    const eng::Emitter* beam = eng::Fx::find(emitter()->name);
    ASSERT_TRUE(beam);
    EXPECT_TRUE(beam->running());
    EXPECT_EQ(eng::Fx::typeProps("spBeam")->life, 1000);
    EXPECT_NEAR(hint(2)->alpha(), 1, 1e-6);
    // The neighbour's hint stays dark, so the press lights only the choice under the finger.
    EXPECT_EQ(hint(1)->alpha(), 0);
    EXPECT_EQ(circle(2)->state, "charging");
  });
  // Moving off cancels it; nothing is chosen.
  cluster.with(user, [&] { user.driver->touch(eng::TouchPhase::Moved, at.x + 300, at.y + 300); });
  cluster.advance(150);
  cluster.with(user, [&] {
    EXPECT_FALSE(eng::Fx::find(emitter()->name)->running());
    EXPECT_EQ(circle(2)->state, "idle");
    EXPECT_NEAR(hint(2)->alpha(), 0, 1e-6);
    EXPECT_TRUE(storyboard().getScene("dialog.sp_1"));
    EXPECT_EQ(told, 0);
  });
  // Ends the open touch away from the button, so that the tap below starts as a new one.
  cluster.with(user, [&] { user.driver->touch(eng::TouchPhase::Ended, at.x + 300, at.y + 300); });
  cluster.advance(100);
  // A tap on the second choice records two stones and closes the overlay.
  ASSERT_TRUE(cluster.tap(user, "dialog.sp_1.use_2"));
  // Gives the release time to record the choice and the overlay time to close before both are
  // checked.
  cluster.advance(400);
  cluster.with(user, [&] {
    ASSERT_TRUE(GAME().magicMine);
    EXPECT_EQ(GAME().magicMine->now, 2);
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(storyboard().getScene("dialog.sp_1"));
  });
}

}  // namespace
}  // namespace morvane::testing
