// The real results scene: the sequence's waits and elements by mode and case, its commands, the
// prize flight, the host's rule change, and leaving in the middle of the sequence.
#include <gtest/gtest.h>

#include "lib/_NET.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "src/data/data_sets.hpp"
#include "src/ui/fin/buttons.hpp"
#include "src/ui/fin/parts.hpp"
#include "src/ui/fin/picture.hpp"
#include "src/ui/fin/reward.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/room/picture.hpp"
#include "tests/src/fin/fin_fixture.hpp"

namespace morvane::testing {
namespace {

using Fin = ::morvane::ResultsScene;
using ResultsScene = FinFixture;

// A card without an effect holds an empty optional, which compares unequal and so counts as not
// grey.
bool grey(const ResultCard& card) { return card.pic->effectName == std::optional<std::string>("filter.grayscale"); }

TEST_F(ResultsScene, WaitsOfTheSequenceByMode) {
  struct Row {
    const char* name;
    const char* mode;
    const char* winner;
    bool prize, broke;
    double waits;  // fixed waits from the lock to the reward dialogs
    int count;     // how many waits (each ends on the frame after its time)
  };
  // The reward rows take 175 ms each: two rows give the 350, and a drop adds a third for 525. A
  // stage win therefore waits 600, 250, 200, 175, 175 and 300 ms, which is 1700 ms in 6 waits. A
  // bankrupt loss puts 100 ms more in front; a draw lacks the 600.
  for (const Row& r : {Row{"stage win", "pve", "u1", false, false, 600 + 250 + 200 + 350 + 300, 6},
                       Row{"stage win with a drop", "pve", "u1", true, false, 600 + 250 + 200 + 525 + 300, 7},
                       Row{"stage loss, bankrupt", "pve", "rival", false, true, 100 + 600 + 250 + 200 + 350 + 300, 7},
                       Row{"stage draw", "pve", "", false, false, 250 + 200 + 350 + 300, 5},
                       Row{"duel", "pvf", "u1", false, false, 250 + 200 + 500 + 300, 4},
                       Row{"live", "live", "rival", false, false, 250 + 200 + 500 + 300, 4}}) {
    SCOPED_TRACE(r.name);
    GameRecord& g = match(r.mode, r.winner);
    if (r.prize) g.reward["prize"] = Json::array({Json{{"type", "item"}, {"code", "gold"}, {"amount", 1}}});
    g.isBroken = r.broke;
    // The log outlives a row of the table, so notes of the previous match would mix with the times
    // looked up below.
    cluster.with(user, [] { standInLog().calls.clear(); });
    enter();
    ASSERT_TRUE(finished(1.0));
    const double waited = at("services", "showFinAnimation") - at("fin.sequence", "start");
    // The lower bound is exact because no wait may end early. The upper one allows a millisecond
    // for each wait and one more: the stage win must land between 1700 and 1707 ms.
    EXPECT_GE(waited, r.waits);
    EXPECT_LE(waited, r.waits + r.count + 1);
    // Then 10 ms to the buttons and 300 ms to the unlock.
    EXPECT_NEAR(at("fin.sequence", "unlock") - at("services", "showFinAnimation"), 310, 3);
    cluster.with(user, [] {
      EXPECT_FALSE(uiCore().locker.isScreenLocked());
      // Each row needs a scene of its own, so this one is left first. The 800 ms outlast the 500
      // ms that leaving takes before the next scene shows.
      storyboard().gotoScene("home");
    });
    cluster.advance(800);
  }
}

TEST_F(ResultsScene, ElementsByCase) {
  struct Row {
    const char* name;
    const char* mode;
    const char* winner;
    const char* reason;
    bool bossLose, broke;
    bool win, confetti, crown, stamp, spray;
    const char* greyCard;  // "" for none
    const char* title;
    const char* streak;
  };
  // A win by give-up has confetti but no crown, while a win on points has both. The grey card is
  // the loser's, so a draw greys neither. The two spray rows are both stage matches with a winner;
  // the duels and the draws have none. The streak line names the player in a duel and leaves the
  // name out in stage mode.
  for (const Row& r : {
           Row{"stage draw", "pve", "", "draw", false, false, false, false, false, false, false, "", "平手", "退還入場費"},
           Row{"duel won by give-up", "pvf", "u1", "giveup", false, false, true, true, false, false, false, "p2", "對手投降",
               "玩家連續答對 5 題"},
           Row{"duel won on points", "pvf", "u1", "", false, false, true, true, true, false, false, "p2", "比賽勝利",
               "玩家連續答對 5 題"},
           Row{"stage lost, bankrupt", "pve", "rival", "", false, true, true, false, false, true, true, "p1", "挑戰失敗", ""},
           Row{"boss beaten", "pve", "u1", "", true, false, true, true, true, false, true, "p2", "挑戰成功", "連續答對 5 題"},
           Row{"duel draw", "pvf", "", "draw", false, false, false, false, false, false, false, "", "平手", ""}}) {
    SCOPED_TRACE(r.name);
    GameRecord& g = match(r.mode, r.winner, r.reason);
    g.isBossLose = r.bossLose;
    g.isBossBattle = r.bossLose;
    g.isBroken = r.broke;
    enter();
    ASSERT_TRUE(finished());
    Fin& f = fin();
    EXPECT_EQ(f.labelWin->isVisible(), r.win);
    EXPECT_EQ(f.confetti != nullptr, r.confetti);
    EXPECT_EQ(f.crown != nullptr, r.crown);
    EXPECT_EQ(f.broke != nullptr, r.stamp);
    // The widget alone is not enough: a spray that ends before it starts can exist without a coin
    // emitter, and that counts as no spray.
    EXPECT_EQ(f.betAnima != nullptr && f.betAnima->coin != nullptr, r.spray);
    EXPECT_EQ(grey(*f.p1), std::string(r.greyCard) == "p1");
    EXPECT_EQ(grey(*f.p2), std::string(r.greyCard) == "p2");
    EXPECT_EQ(f.title->label->text(), r.title);
    // A hidden streak line reads as empty here, whatever text its label still holds.
    EXPECT_EQ(f.groupCombo->shown() ? f.groupCombo->label->text() : "", r.streak);
    if (r.bossLose) {
      // With the boss beaten the bar holds a single button, the rematch one, and its text says
      // that the boss is defeated.
      ASSERT_EQ(f.buttonBar->buttons.size(), 1u);
      EXPECT_EQ(f.buttonBar->buttons.at("btnRematch")->getText(), "關主已擊敗");
    }
    cluster.with(user, [] { storyboard().gotoScene("home"); });
    cluster.advance(800);
  }
}

TEST_F(ResultsScene, CommandTable) {
  GameRecord& g = match("live", "u1");
  // In a boss battle the second argument of the rival's bubble is true, as the last part of this
  // test shows, so the flag is cleared for the false expected below.
  g.isBossBattle = false;
  enter();
  ASSERT_TRUE(finished());
  const auto add = [&](Json c) { cluster.with(user, [&] { CMD().add(c); }); };
  // The line break, the tab and the emoji are dropped and the rest is cut to 30 characters: 2
  // Chinese ones and 28 of the 40 letters. The cut counts characters, not bytes.
  add({{"action", "chat"}, {"uid", "u1"}, {"msg", "你好\n\t😀" + std::string(40, 'a')}});
  add({{"action", "chat"}, {"uid", "rival"}, {"msg", "再見"}});
  // The kick puts the uid on the ban list, so the next line from the same uid is dropped while the
  // one from "friend" gets through. The line break in the name goes as well.
  add({{"action", "kick_by_host"}, {"who", "fan"}, {"name", "小\n明"}});
  add({{"action", "barr"}, {"uid", "fan"}, {"msg", "被踢的人"}});
  add({{"action", "barr"}, {"uid", "friend"}, {"msg", "加油"}});
  add({{"action", "user_exit_game"}, {"role", "host"}});
  // A leaving player gives two signs, a line with the name and a bubble on that player's card. The
  // leaving host above gives the line alone.
  add({{"action", "user_exit_game"}, {"role", "pb"}});
  // This one shows nothing but must still be taken off the queue; otherwise the list below would
  // hold two commands.
  add({{"action", "hit"}, {"answer", 1}});
  add({{"action", "match"}});
  cluster.advance(200);
  // Collects the arguments of the noted show calls in call order, so the comparisons also check
  // the order and that no further bubble came.
  const auto shows = [&](const char* who) {
    std::vector<Json> out;
    for (const Json& c : noted(who, "show")) out.push_back(c["args"]);
    return out;
  };
  const std::string cut = "你好" + std::string(28, 'a');
  EXPECT_EQ(shows("fin.p1.chatBubble"), (std::vector<Json>{{cut, false}}));
  EXPECT_EQ(shows("fin.p2.chatBubble"), (std::vector<Json>{{"再見", false}, {"已離開", true}}));
  std::vector<std::string> lines;
  for (const Json& c : noted("fin.barr", "add")) lines.push_back(c["args"][0]);
  EXPECT_EQ(lines, (std::vector<std::string>{"小明 已經被踢出比賽", "加油", "主持人已離開比賽", "\"對手\"已離開比賽"}));
  EXPECT_TRUE(game().banUserList.at("fan"));
  cluster.with(user, [] {
    ASSERT_EQ(CMD().list().size(), 1u) << "\"match\" is left for the matchmaking overlay";
    EXPECT_EQ(CMD().list().front()->action(), "match");
  });
  // Stage mode: the user's line goes to the match log; a rival's line stays in a boss battle.
  cluster.with(user, [] { storyboard().gotoScene("home"); });
  cluster.advance(800);
  GameRecord& s = match("pve", "u1");
  s.isBossBattle = true;
  enter();
  ASSERT_TRUE(finished());
  // Without this the rival's two bubbles from the live match would still be among the noted calls.
  cluster.with(user, [] { standInLog().calls.clear(); });
  add({{"action", "chat"}, {"uid", "u1"}, {"msg", "好難"}});
  add({{"action", "chat"}, {"uid", "rival"}, {"msg", "再來"}});
  cluster.advance(100);
  EXPECT_EQ(game().pveChat["fin"], Json::array({"好難"}));
  EXPECT_EQ(shows("fin.p2.chatBubble"), (std::vector<Json>{{"再來", true}}));
}

TEST_F(ResultsScene, PrizeFlightNormalAndSlow) {
  user.installUser();
  for (const auto& [speed, wait] : std::vector<std::pair<std::string, double>>{{"", 1100}, {"slow", 1600}}) {
    SCOPED_TRACE(speed);
    GameRecord& g = match("live", "u1");
    g.prize = g.prizeReserved = "u1:item#chest_free=1";
    enter();
    ASSERT_TRUE(finished());
    Fin& f = fin();
    const double start = cluster.nowMs();
    // The time is read inside the thread, right after the flight returns, so frames that run later
    // are not counted.
    const Json done = cluster.run(user, [&] {
      // The table's empty speed flies to p1 and takes 1100 ms; "slow" flies to p2 and takes 1600
      // ms.
      f.flyPrizeToUser(speed.empty() ? "p1" : "p2", speed);
      return Json(eng::engine().nowMs());
    });
    ASSERT_TRUE(done.is_number());
    EXPECT_NEAR(done.get<double>() - start, wait, 34);
    // The flying picture is a sibling of the cards, so its position can be compared with a card's
    // without converting coordinates. Looking it up from p1 works for both targets.
    const auto flying = cluster.with(user, [&] { return finSibling(*f.p1, "prizeFlight"); });
    ASSERT_TRUE(flying);
    const auto& card = speed.empty() ? f.p1 : f.p2;
    EXPECT_NEAR(flying->x(), card->x(), 1e-6);
    EXPECT_NEAR(flying->y(), card->y(), 1e-6);
    auto content = std::dynamic_pointer_cast<eng::Group>(flying);
    ASSERT_TRUE(content && content->child(1));
    // The picture makes one full turn on the way, in opposite directions for the two cards.
    // Children are counted from 1.
    EXPECT_NEAR(content->child(1)->rotation(), speed.empty() ? 360 : -360, 1e-6);
    EXPECT_FALSE(f.groupPrize->picture) << "the picture left the display";
    cluster.with(user, [] { storyboard().gotoScene("home"); });
    cluster.advance(800);
  }
}

// The prize display opens the prize chooser for a player, but not while the rematch label shows.
TEST_F(ResultsScene, PrizeTapIgnoredWhileTheRematchLabelShows) {
  match("pvf", "u1");
  enter();
  ASSERT_TRUE(finished());
  const auto chooser = [&] { return cluster.with(user, [] { return storyboard().getScene("dialog.chestList") != nullptr; }); };
  cluster.with(user, [this] {
    fin().buttons().setLabel("lblRematch", "等待對方回應");
    fin().buttons().setVisible("lblRematch", true);
  });
  cluster.advance(300);
  cluster.tap(user, "fin.groupPrize.btnPrize");
  cluster.advance(100);
  EXPECT_FALSE(chooser()) << "ignored while the label shows";
  // The same tap is repeated with the label hidden. Its success proves that the first one failed
  // because of the label and not because it missed the button.
  cluster.with(user, [this] { fin().buttons().setVisible("lblRematch", false); });
  cluster.advance(100);
  cluster.tap(user, "fin.groupPrize.btnPrize");
  cluster.advance(100);
  EXPECT_TRUE(chooser());
}

TEST_F(ResultsScene, RuleChangeOfTheTimeOnlyGivesOneLine) {
  GameRecord& g = match("live", "u1");
  g.isHost = true;
  enter();
  ASSERT_TRUE(finished());
  cluster.with(user, [&] {
    // The round and the privacy come in the same record but give no line; only the time does, with
    // its new value of 15.
    fin().setRule(Json{{"new", {{"round", 5}, {"time", 15}, {"privacy", "public"}}}});
  });
  std::vector<Json> lines;
  for (const Json& c : noted("fin.barr", "add")) lines.push_back(c["args"]);
  EXPECT_EQ(lines, (std::vector<Json>{{"比賽規則已改變, 15秒內回答", "0", "burst"}}));
  EXPECT_EQ(game().rule.time, 15);
}

// A new room in the host's rule change brings that room's record from the room table; an unknown
// code the "tutor" room's. The room's rule property is the changed rule.
TEST_F(ResultsScene, RuleChangeOfTheRoomTakesTheRoomTableRecord) {
  GameRecord& g = match("live", "u1");
  g.isHost = true;
  enter();
  ASSERT_TRUE(finished());
  cluster.with(user, [] {
    // The rule change looks the room up in the game data, which is made here only if nothing has
    // set it yet.
    if (!globals().peek("_DS")) {
      auto ds = std::make_shared<DS>();
      data::addGameDataSets(*ds);
      globals().global("_DS", ds);
    }
  });
  for (const auto& [code, expected] : {std::pair{"moon", "moon"}, std::pair{"no_such_room", "tutor"}}) {
    // The code is captured by an init-capture because a structured binding could not be captured
    // directly before C++20.
    cluster.with(user, [&, code = code] {
      fin().setRule(Json{{"new", {{"round", 4}, {"time", 12}, {"privacy", "friends"}, {"room", code}}}});
    });
    // The rule keeps the code as it was sent, even one that the table does not know; the fallback
    // to "tutor" applies to the room's record alone.
    EXPECT_EQ(game().rule.room, code);
    ASSERT_TRUE(game().room.is_object()) << code;
    EXPECT_EQ(game().room.value("code", ""), expected) << code;
    EXPECT_TRUE(game().room.contains("bg")) << "the whole record, not the code alone";
  }
  EXPECT_EQ(game().rule.round, 4);
  EXPECT_EQ(game().rule.time, 12);
}

// A kick of the user in the middle of the sequence: the queue is cancelled before the thread
// stops, the room is left, and the sequence's screen lock is given back with the scene.
// Both outcomes' music is loaded when the scene is made; leaving plays the parts out and then waits
// 500 ms before the next scene shows.
TEST_F(ResultsScene, MadeWithBothMusicsAndLeftAfterItsPartsHavePlayedOut) {
  match("pve", "u1");
  cluster.with(user, [] {
    // The paths must be set before the scene is entered, because making the scene is what loads
    // the music. The check that neither is loaded yet shows that the loading is the scene's work.
    for (const char* music : {"fin_win", "fin_lose"}) {
      AUDIO().pathList.music[music] = std::string("audio/") + music + ".mp3";
      EXPECT_FALSE(AUDIO().audioList.contains(music)) << music;
    }
  });
  enter();
  ASSERT_TRUE(finished());
  cluster.with(user, [] {
    for (const char* music : {"fin_win", "fin_lose"}) EXPECT_TRUE(AUDIO().audioList.contains(music)) << music;
    storyboard().gotoScene("home");
  });
  const auto finExists = [&] { return cluster.with(user, [] { return storyboard().getScene("fin") != nullptr; }); };
  // 300 ms is still within the 500 ms wait, so the scene must exist here even though another one
  // has been asked for.
  cluster.advance(300);
  EXPECT_TRUE(finExists()) << "still leaving";
  ASSERT_TRUE(cluster.stepUntil([&] { return !finExists(); }, 120));
}

TEST_F(ResultsScene, KickDuringTheSequenceLeavesWithTheQueueCancelledAndTheScreenFree) {
  GameRecord& g = match("pvf", "u1");
  g.iid = "77";
  bool left = false;
  // The service only sets a flag, by reference to the test's local variable; it shows that the
  // exit reached the network layer.
  cluster.with(user, [&] { NET().addService("on_self_exit_game", [&left](NetService&, const Json&) { left = true; }); });
  enter();
  // The title is a step inside the sequence, so the kick below arrives while its thread is still
  // running and the screen is locked.
  ASSERT_TRUE(cluster.stepUntil([&] { return !noted("fin.sequence", "title").empty(); }, 400));
  cluster.with(user, [] {
    ASSERT_TRUE(uiCore().locker.isScreenLocked());
    CMD().add(Json{{"action", "kick_by_host"}, {"who", "u1"}, {"name", "玩家"}});
    // Queued behind the kick, this line must be cancelled with the rest; if it stayed open, the
    // count below would not be zero.
    CMD().add(Json{{"action", "chat"}, {"uid", "rival"}, {"msg", "later"}});
  });
  ASSERT_TRUE(cluster.stepUntil([&] { return mainScene() == "src.home"; }, 200));
  cluster.advance(600);
  cluster.with(user, [] {
    EXPECT_FALSE(uiCore().locker.isScreenLocked()) << "the sequence's lock went with the scene";
    // The waiting and the pending commands are both counted, because a command could survive in
    // either list.
    std::size_t open = 0;
    for (const CommandRef& c : CMD().list()) open += c->status != Command::Done;
    for (const CommandRef& c : CMD().pending()) open += c->status != Command::Done;
    EXPECT_EQ(open, 0u) << "the queue was cancelled";
  });
  EXPECT_FALSE(noted("fin", "leaveGame").empty());
  EXPECT_TRUE(left) << "_NET:leaveGame ran";
  // The sequence never reached its own unlock, so the free screen above is due to the scene's
  // removal.
  EXPECT_TRUE(noted("fin.sequence", "unlock").empty());
}

}  // namespace
}  // namespace morvane::testing
