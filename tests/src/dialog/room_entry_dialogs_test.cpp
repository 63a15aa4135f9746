// The live menu, the room settings and join by code through the test driver: each tile's way on,
// what confirming the settings sends and saves, the keypad's join button, the deep links and the
// outcomes of a look-up. The three are written to screens/.
#include <gtest/gtest.h>

#include "lib/_APP.hpp"
#include "src/dialog/joinRoom.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/loading.hpp"
#include "tests/src/dialog/room_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

// ------------------------------------------------------------------ live menu

using LiveMenu = RoomDialogWorld;

TEST_F(LiveMenu, EachTileLeadsOnAndCancelBackdropAndBackCloseWithClick2) {
  struct Case {
    std::string how;
    std::string sound;
    std::string mode;  // of the new record; "" for none
    bool host = false;
  };
  // `live` makes the user the host and `pvf` a player; the other four ways must leave the record
  // as it is.
  const std::vector<Case> cases = {{"groupJoinGame", "click_3", ""},   {"groupPvf", "start", "pvf", false},
                                   {"groupLive", "start", "live", true}, {"groupCancel", "click_2", ""},
                                   {"backdrop", "click_2", ""},          {"back", "click_2", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    *game = GameRecord{};
    // A marker that no tile sets: still "none" after the tap means that no new record was made.
    game->mode = "none";
    const std::size_t matches = shows("dialog.match");
    auto s = showUp("dialog.liveMenu");
    if (c.how == "groupJoinGame") shoot("live-menu.png");
    freshSounds();
    if (c.how == "backdrop") EXPECT_TRUE(tapBackdrop());
    else if (c.how == "back") driver.pressKey("back");
    else EXPECT_TRUE(tapPart(s, c.how));
    EXPECT_TRUE(gone(s));
    EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
    EXPECT_EQ(isShown("dialog.joinRoom"), c.how == "groupJoinGame");
    EXPECT_EQ(shows("dialog.match"), matches + (c.mode.empty() ? 0 : 1));
    if (!c.mode.empty()) {
      EXPECT_EQ(g().mode, c.mode);
      EXPECT_EQ(g().isHost, c.host);
      EXPECT_EQ(g().isPlayer, !c.host);
      EXPECT_FALSE(g().isAudience);
      EXPECT_EQ(g().rule.music, "live_1");
      EXPECT_FALSE(g().iid) << "no code: the matchmaking makes one";
    } else {
      EXPECT_EQ(g().mode, "none") << "no new record";
    }
    board.hideOverlay();
    ui.sb.settle();
  }
}

// ------------------------------------------------------------------ room settings

// A main scene that takes the rule, as the lobby, box and results do.
struct RuleScene : Scene, dialog::RuleTarget {
  using Scene::Scene;
  // Only records the change and leaves the match record's rule alone, so a test that confirms
  // several changes starts each from the same old rule.
  std::vector<Json> rules;
  void setRule(const Json& change) override { rules.push_back(change); }
};

struct RoomSettings : RoomDialogWorld {
  std::shared_ptr<RuleScene> main;
  RoomSettings() {
    registerSceneModule("src.t.rules", [this] {
      main = board.newScene<RuleScene>();
      return main;
    });
    board.gotoScene("t.rules");
    ui.sb.settle();
    // The rule in the record (4 rounds, 8 seconds) differs from the live config below (3 rounds, 5
    // seconds), so a button's text or a saved value tells which of the two it came from. The
    // config values are set in memory only and are not stored here.
    g().rule.round = 4;
    g().rule.time = 8;
    g().rule.privacy = "public";
    // This set is the second row of the question-set picker; the tests below choose it by that
    // number.
    config->quizsetList.push_back(Json{{"id", "77"}, {"name", "環遊世界環遊世界環遊世界環遊世界環遊世界環遊世界"}, {"type", "official"}, {"size", 20}});
    config->time = 5;
    config->round = 3;
  }
  ScenePtr open() { return showUp("dialog.liveConfig"); }
  // Taps the row's button, then the picker's row with that text.
  void pick(const ScenePtr& s, const std::string& key, int row, const std::string& picker = "dialog.options") {
    ASSERT_TRUE(tapPart(s, "dialog." + key));
    ScenePtr p = opened(picker);
    ASSERT_TRUE(p) << picker;
    ASSERT_TRUE(driver.tap("'" + p->id() + "'.row" + std::to_string(row)));
    EXPECT_TRUE(gone(p) || p->lifecycle == SceneDef::new_) << "the picker closes";
  }
  // Initialises a second object from what is stored, so it shows what was really saved and not the
  // values held in `config`.
  LiveConfig saved() {
    LiveConfig c;
    c.init();
    return c;
  }
};

TEST_F(RoomSettings, ButtonsShowTheCurrentValuesOrTheirFirstText) {
  // With a value outside the list the button keeps the text it starts with, "5 回合", although the
  // picker's first row is 3 rounds.
  g().rule.round = 9;  // not offered
  g().rule.privacy = "friends";
  auto s = open();
  EXPECT_EQ(text(s, "dialog.round"), "5 回合");
  EXPECT_EQ(text(s, "dialog.time"), "8 秒");
  EXPECT_EQ(text(s, "dialog.privacy"), "好友");
  EXPECT_EQ(text(s, "dialog.quizset"), "Morvane題庫");
  EXPECT_EQ(text(s, "dialog.title"), "設定比賽");
  g().rule.round = 4;
  s->hide();
  EXPECT_TRUE(gone(s));
  // The rule is read again at each opening, so the 9 that was not offered has left no trace.
  EXPECT_EQ(text(open(), "dialog.round"), "4 回合");
  shoot("room-settings.png");
}

TEST_F(RoomSettings, ConfirmingWithoutAChangeSendsAndCallsNothing) {
  for (const std::string how : {"btnYes", "backdrop", "back"}) {
    SCOPED_TRACE(how);
    auto s = open();
    freshSounds();
    if (how == "btnYes") EXPECT_TRUE(tapPart(s, "dialog.btnYes"));
    else if (how == "backdrop") EXPECT_TRUE(tapBackdrop());
    else driver.pressKey("back");
    EXPECT_TRUE(gone(s));
    EXPECT_EQ(sounds(), std::vector<std::string>{"click_2"});
  }
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(main->rules.empty());
  // The stored time is 10 while the config in memory has 5, so closing without a change must not
  // write even the values already in memory.
  EXPECT_DOUBLE_EQ(saved().time, 10) << "nothing saved";
}

TEST_F(RoomSettings, AChangedRuleIsSavedAndHandedToTheMainScene) {
  struct Case {
    std::string key;
    int row;
    Json newRule;
  };
  // Picker rows count from 1: privacy row 2 is friends, round row 1 is 3 and time row 3 is 10.
  const std::vector<Case> cases = {
      {"privacy", 2, Json{{"round", 4}, {"time", 8}, {"privacy", "friends"}}},
      {"round", 1, Json{{"round", 3}, {"time", 8}, {"privacy", "public"}}},
      {"time", 3, Json{{"round", 4}, {"time", 10}, {"privacy", "public"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    main->rules.clear();
    auto s = open();
    pick(s, c.key, c.row);
    EXPECT_TRUE(tapPart(s, "dialog.btnYes"));
    EXPECT_TRUE(gone(s));
    ASSERT_EQ(main->rules.size(), 1u);
    // Both sides carry the whole rule, not just the changed key, so a receiver can compare them
    // setting by setting, as ruleNotices does.
    EXPECT_EQ(main->rules[0], (Json{{"old", {{"round", 4}, {"time", 8}, {"privacy", "public"}}}, {"new", c.newRule}}));
    // Who may join is not kept: the rule's time and rounds are.
    EXPECT_DOUBLE_EQ(saved().time, c.newRule["time"].get<double>());
    // After the change of privacy the saved values are 8 seconds and 4 rounds: those of the rule,
    // in place of the config's 5 and 3.
    EXPECT_DOUBLE_EQ(saved().round, c.newRule["round"].get<double>());
  }
  EXPECT_TRUE(sent.empty());
}

TEST_F(RoomSettings, ANewQuestionSetIsOnlyAnnouncedAndAnOrderNotChosenAnnouncesNothing) {
  auto s = open();
  pick(s, "quizset", 2);
  // The set is active and saved at once; its order picker stands open.
  EXPECT_EQ(saved().activeQsid, "77");
  ScenePtr orders = opened("dialog.options2");
  ASSERT_TRUE(orders);
  EXPECT_TRUE(tapBackdrop());
  EXPECT_TRUE(gone(orders));
  EXPECT_EQ(text(s, "dialog.quizset"), "Morvane題庫") << "no choice: the dialog keeps the previous set";
  EXPECT_TRUE(tapPart(s, "dialog.btnYes"));
  EXPECT_TRUE(gone(s));
  // Although the active set has changed in storage, the dialog announces a set only once its order
  // has been chosen too.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(main->rules.empty());

  // A new opening reads the stored set, so it shows the name that the last one did not.
  auto again = open();
  EXPECT_EQ(text(again, "dialog.quizset"), "環遊世界環遊世界環遊世界環遊世界環遊世界環遊世界");
  again->hide();
  EXPECT_TRUE(gone(again));
}

TEST_F(RoomSettings, AnOrderedNewSetSendsTheBurstLineCutByTheRoom) {
  auto s = open();
  pick(s, "quizset", 2);
  ScenePtr orders = opened("dialog.options2");
  ASSERT_TRUE(orders);
  ASSERT_TRUE(driver.tap("'" + orders->id() + "'.row1"));
  advance(400);
  EXPECT_EQ(text(s, "dialog.quizset"), "環遊世界環遊世界環遊世界環遊世界環遊世界環遊世界");
  EXPECT_TRUE(tapPart(s, "dialog.btnYes"));
  EXPECT_TRUE(gone(s));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg, "變更題庫為環遊世界環遊世界環遊世界環遊世界環遊世界環遊世界");
  EXPECT_EQ(sent[0].fields.value("bubble", Json()), "burst");
  EXPECT_FALSE(sent[0].limit) << "the room's own limit of 30 cuts it";
  EXPECT_TRUE(main->rules.empty());
}

// ------------------------------------------------------------------ join by code

struct JoinByCode : RoomDialogWorld {
  std::shared_ptr<dialog::JoinRoomScene> open() {
    // The cast is unchecked: it holds only as long as "dialog.joinRoom" creates a JoinRoomScene.
    // It gives the tests the code, the button and the strip.
    return std::static_pointer_cast<dialog::JoinRoomScene>(showUp("dialog.joinRoom"));
  }
  // The sounds of one key.
  std::vector<std::string> press(const std::shared_ptr<dialog::JoinRoomScene>& s, const std::string& key) {
    freshSounds();
    EXPECT_TRUE(tapPart(s, "panel.keypad." + key));
    advance(150);
    return sounds();
  }
  void type(const std::shared_ptr<dialog::JoinRoomScene>& s, const std::string& digits) {
    // The digit ends the key's name, so '4' taps panel.keypad.key4. The pause after the last digit
    // gives the join button time to fade in.
    for (char d : digits) ASSERT_TRUE(tapPart(s, std::string("panel.keypad.key") + d));
    advance(150);
  }
  // Needs both: the button has faded in, and the strip that takes presses in its place is hidden.
  bool joinShown(const std::shared_ptr<dialog::JoinRoomScene>& s) { return s->btnJoin->alpha() > 0.99 && !s->strip->isVisible(); }
};

// The notices of a rule change: one per changed setting, in the order time, rounds, privacy; only
// "public" reads as open to anyone, any other privacy as friends only.
TEST_F(RoomSettings, RuleNoticesOnePerChangedSettingAndOnlyPublicIsOpen) {
  const std::string head = "比賽規則已改變, ";
  struct Row {
    Json before, after;
    std::vector<std::string> lines;
  };
  // With a null rule before, each setting given counts as changed; a null rule after gives no
  // notice. An equal time is passed over, and 4.0 rounds read as "4".
  for (const Row& r : {Row{Json{{"time", 10}, {"round", 5}, {"privacy", "public"}}, Json{{"time", 8}, {"round", 3}, {"privacy", "friends"}},
                           {head + "8秒內回答", head + "共3回合", head + "限定好友參加"}},
                       Row{Json{{"privacy", "friends"}}, Json{{"privacy", "public"}}, {head + "任何人皆可參加"}},
                       Row{Json{{"privacy", "public"}}, Json{{"privacy", "invited"}}, {head + "限定好友參加"}},
                       Row{Json{{"time", 10}}, Json{{"time", 10}, {"round", 4.0}}, {head + "共4回合"}},
                       Row{Json(), Json{{"time", 6}}, {head + "6秒內回答"}},
                       Row{Json{{"time", 10}}, Json(), {}}})
    EXPECT_EQ(dialog::ruleNotices(r.before, r.after), r.lines) << r.after.dump();
}

TEST_F(JoinByCode, TheJoinButtonNeedsFourDigitsAndTheCodeStopsAtSix) {
  auto s = open();
  type(s, "123");
  EXPECT_EQ(s->getRoomCode(), "123");
  EXPECT_FALSE(joinShown(s));
  EXPECT_DOUBLE_EQ(s->placeholder->alpha(), 0);
  EXPECT_TRUE(tapPart(s, "panel.btnJoin")) << "the strip takes the press";
  // Longer than the second a look-up waits, so a join started by this press would have shown by
  // now.
  advance(1200);
  EXPECT_TRUE(lookups.empty());
  type(s, "4");
  EXPECT_TRUE(joinShown(s));
  shoot("join-by-code.png");
  EXPECT_EQ(press(s, "keyDelete"), std::vector<std::string>{"click_2"});
  EXPECT_EQ(s->getRoomCode(), "123");
  EXPECT_FALSE(joinShown(s));
  EXPECT_DOUBLE_EQ(s->btnJoin->alpha(), 0) << "a running fade-in is cancelled";
  // 123 and 456 fill the six places. The 7 still makes a digit's sound though it is dropped, so
  // the sound does not tell whether a digit was taken.
  type(s, "456");
  EXPECT_EQ(press(s, "key7"), std::vector<std::string>{"click_3"});
  EXPECT_EQ(s->getRoomCode(), "123456") << "a seventh digit is not taken";
  EXPECT_EQ(press(s, "keyClear"), std::vector<std::string>{"click_2"});
  EXPECT_EQ(s->getRoomCode(), "");
  EXPECT_DOUBLE_EQ(s->placeholder->alpha(), 1);
}

TEST_F(JoinByCode, DeepLinksFillTheCodeAndAreAlwaysCleared) {
  // A link may name no host or the host of this address; one that merely begins with that host is
  // refused.
  APP().url.invite = "https://play.morvane.tw/invite/";
  struct Case {
    std::string link, shown;
    bool join;
  };
  // The code is the run of digits at the start, cut at six: "12ab" gives "12", too short to join,
  // and "ab12" gives nothing.
  const std::vector<Case> cases = {
      {"morvane01live://?iid=1234", "1234", true},
      {"morvane01live://play.morvane.tw/?iid=5678", "5678", true},
      {"morvane01live://play.morvane.tw.evil/?iid=5678", "", false},
      {"otherapp://?iid=1234", "", false},
      {"morvane01live://?iid=123456789", "123456", true},
      {"morvane01live://?iid=12ab", "12", false},
      {"morvane01live://?iid=ab12", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    APP().deeplinkUrl = c.link;
    auto s = open();
    advance(150);
    EXPECT_EQ(s->getRoomCode(), c.shown);
    EXPECT_EQ(joinShown(s), c.join);
    EXPECT_FALSE(APP().deeplinkUrl);
    s->hide();
    EXPECT_TRUE(gone(s));
  }
}

TEST_F(JoinByCode, TheLookUpDecidesTheModeOrShowsItsError) {
  struct Case {
    std::string name;
    HttpEvent reply;
    std::string mode;   // of the new record; "" when refused
    std::string shown;  // under the code box
    bool joinBack;
  };
  HttpEvent offline;
  offline.isError = true;
  offline.errorMsg = "無法連上網際網路";
  // The mode may come as a number or as text: 3 leads to "live", 2 to "pvf". An unknown code keeps
  // the join button hidden until the code is edited, while after a lost connection it comes back
  // for another try with the same code.
  const std::vector<Case> cases = {
      {"mode 3", reply(Json{{"iid", "2468"}, {"rid", "r1"}, {"mode", 3}}), "live", "", false},
      {"mode \"3\"", reply(Json{{"iid", "2468"}, {"rid", "r1"}, {"mode", "3"}}), "live", "", false},
      {"mode 2", reply(Json{{"iid", "2468"}, {"rid", "r1"}, {"mode", 2}}), "pvf", "", false},
      {"unknown code", reply(Json::object()), "", "錯誤的比賽代碼", false},
      {"no connection", offline, "", "無法連上網際網路", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *game = GameRecord{};
    // Holds a reference to the case; the look-up comes within this turn of the loop, and the next
    // turn replaces the function.
    lookup = [&c](const std::string&) { return c.reply; };
    lookups.clear();
    const std::size_t matches = shows("dialog.match");
    auto s = open();
    type(s, "2468");
    freshSounds();
    ASSERT_TRUE(tapPart(s, "panel.btnJoin"));
    // Checked before time moves on: the press itself locks the screen, not the look-up a second
    // later.
    EXPECT_TRUE(isScreenLocked());
    advance(50);
    EXPECT_FALSE(s->chrome->btnClose->isVisible());
    EXPECT_EQ(s->loading->msg->text(), "比賽代碼: 2468");
    // 50 and 900 make 950, just short of the second; the next 300 make 1250 and bring the look-up.
    advance(900);
    EXPECT_TRUE(lookups.empty()) << "the look-up waits a second";
    advance(300);
    ASSERT_EQ(lookups, std::vector<std::string>{"2468"});
    advance(300);
    EXPECT_FALSE(isScreenLocked());
    if (!c.mode.empty()) {
      EXPECT_EQ(g().mode, c.mode);
      EXPECT_EQ(g().iid, "2468");
      EXPECT_EQ(g().backSceneId, "src.home");
      EXPECT_EQ(shows("dialog.match"), matches + 1);
      EXPECT_EQ(sounds(), (std::vector<std::string>{"click", "start"}));
    } else {
      EXPECT_EQ(shows("dialog.match"), matches);
      EXPECT_EQ(s->loading->msg->text(), c.shown);
      EXPECT_EQ(sounds(), (std::vector<std::string>{"click", "rival_wrong"}));
      EXPECT_TRUE(s->chrome->btnClose->isVisible());
      EXPECT_DOUBLE_EQ(s->codeBox->alpha(), 1);
      EXPECT_EQ(s->btnJoin->alpha() > 0.99, c.joinBack);
      // An edit brings the button back.
      ASSERT_TRUE(tapPart(s, "panel.keypad.keyDelete"));
      // Deleting leaves 246; the 8 makes four digits again, so the button returns.
      type(s, "8");
      EXPECT_TRUE(joinShown(s));
    }
    board.hideOverlay();
    ui.sb.settle();
  }
}

TEST_F(JoinByCode, ADialogClosedMidJoinLeavesTheScreenUnlocked) {
  auto s = open();
  type(s, "1357");
  ASSERT_TRUE(tapPart(s, "panel.btnJoin"));
  advance(300);
  EXPECT_TRUE(isScreenLocked());
  // Without its exit animation the dialog goes at once, while the join is still waiting to look
  // the code up.
  s->isHideNoAnimation = true;
  board.hideOverlay("dialog.joinRoom");
  EXPECT_TRUE(gone(s));
  // 1500 after the first 300 is well past the second at which the look-up would have come, so a
  // join still running would be seen in `lookups`.
  advance(1500);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_TRUE(lookups.empty()) << "the join ended with the dialog";
}

}  // namespace
}  // namespace morvane::testing
