// The speak panel through the test driver: the tabs and phrase lists by role, phase and standing,
// the line a phrase makes, typing with its limit and counter, the ways out of typing and of the
// panel, and a panel closed while it switches. The host's and the typing panel go to screens/.
#include <gtest/gtest.h>

#include "engine/display/text_entry.hpp"
#include "engine/text/utf8.hpp"
#include "src/data/barr.hpp"
#include "src/dialog/barr.hpp"
#include "tests/src/dialog/room_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

using dialog::BarrPanel;

// Opens the speak panel over a game record that each test fills in, then checks which tabs and
// phrases it offers, what it sends and how it closes. The record decides the role and the
// standing, while the parameters of open() give the state, the mode and the starting tab. Expected
// phrases are read from the same data::Barr table, so the tests check which list is chosen and not
// its wording. Tapping a phrase or submitting typed text adds an entry to sent and closes the
// panel; switching to typing and back is animated and needs advance() before the result can be
// read.
struct SpeakPanel : RoomDialogWorld {
  data::Barr table;

  std::shared_ptr<BarrPanel> open(Json params = Json::object()) {
    return std::static_pointer_cast<BarrPanel>(showUp("dialog.barr", SceneParams{.data = std::move(params)}));
  }
  // The phrases on the grid, in order.
  std::vector<std::string> grid(const std::shared_ptr<BarrPanel>& s) {
    std::vector<std::string> out;
    for (int i = 1; i <= s->grid->childCount(); ++i) out.push_back(text(s, "dialog.grid.phrase" + std::to_string(i)));
    return out;
  }
  // Some lists sit directly under the tab key and others are split once more by standing, so
  // standing is passed just for the split ones. The text is the first element of each entry.
  std::vector<std::string> phrases(const char* role, const char* state, const char* key, const char* standing = nullptr) {
    Json node = table.table()[role][state][key];
    if (standing) node = node[standing];
    std::vector<std::string> out;
    for (const Json& e : node) out.push_back(e[0]);
    return out;
  }
  void audience() {
    g().isPlayer = g().isHost = false;
    g().pa = g().p1 = seat("pa", "阿明");
    g().pb = g().p2 = seat("pb", "小華");
  }
};

TEST_F(SpeakPanel, TabsAndPhrasesFollowRoleStateAndStanding) {
  struct Case {
    const char* name;
    std::function<void(GameRecord&)> setUp;
    Json params;
    std::vector<std::string> tabs;
    std::string active;
    std::string tap;  // a tab tapped before reading the grid ("" for none)
    std::vector<std::string> expected;
  };
  // The set-up functions fill the record they are given and run after it has been reset, so they
  // set every field their case depends on.
  const auto hostLobby = [](GameRecord& r) {
    r.mode = "live";
    r.isHost = true;
    r.pa = r.p1 = seat("pa", "阿明");
    r.pb = r.p2 = seat("pb", "小華");
  };
  // pa wrong in round 1 and right in round 2, pb wrong twice: level after one round, pa ahead after two.
  const auto intermission = [this](GameRecord& r) {
    audience();
    r.mode = "live";
    r.rule.round = 5;
    r.roundNow = 2;
    setAnswerAt(r.aa, 1, {2, 1});
    setAnswerAt(r.aa, 2, {1, 1});
    setAnswerAt(r.ab, 1, {3, 1});
    setAnswerAt(r.ab, 2, {3, 1});
  };
  // The winner is u1, the uid given to the record before each case, so the "win" lists are
  // expected whichever tab is open. The user's own seat gets no tab here; the opponent's is on the
  // right.
  const auto duelFin = [](GameRecord& r) {
    r.mode = "pvf";
    r.isPlayer = true;
    r.pa = r.p1 = seat("u1", "小明");
    r.pb = r.p2 = seat("rival", "對手");
    r.winner = "u1";
    r.loser = "rival";
  };
  const std::vector<Case> cases = {
      {"host in the lobby, left tab", hostLobby, Json{{"state", "lobby"}}, {"left", "mid", "right"}, "mid", "left",
       phrases("host", "lobby", "left")},
      {"audience next round, pa leading: left", intermission, Json{{"state", "room"}, {"mode", "next_round"}},
       {"left", "mid", "right"}, "mid", "left", phrases("audience", "room", "win")},
      {"audience next round, pa leading: right", intermission, Json{{"state", "room"}, {"mode", "next_round"}},
       {"left", "mid", "right"}, "mid", "right", phrases("audience", "room", "lose")},
      {"audience explaining counts one round fewer", intermission, Json{{"state", "room"}, {"mode", "explain"}},
       {"left", "mid", "right"}, "mid", "right", phrases("audience", "room", "draw")},
      {"duel results from the opponent's card", duelFin, Json{{"state", "fin"}, {"tag", "right"}}, {"mid", "right"}, "right", "",
       phrases("player", "fin", "right", "win")},
      {"a passed role does not change the lists", duelFin, Json{{"state", "fin"}, {"role", "host"}}, {"mid", "right"}, "mid", "",
       phrases("player", "fin", "mid", "win")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *game = GameRecord{};
    // Set again on each pass because the reset clears it, and before setUp so that the case starts
    // with the user known.
    game->uid = "u1";
    c.setUp(*game);
    auto s = open(c.params);
    EXPECT_EQ(s->tabIds, c.tabs);
    EXPECT_EQ(s->activeTabId, c.active);
    // With no tab to tap, the grid read below is the one the panel opened with, which also tests
    // the starting tab.
    if (!c.tap.empty()) {
      EXPECT_TRUE(tapPart(s, "dialog.tabs." + c.tap));
      EXPECT_EQ(s->activeTabId, c.tap);
    }
    // An exact comparison: a missing, extra or reordered phrase fails.
    EXPECT_EQ(grid(s), c.expected);
    s->hide();
    EXPECT_TRUE(gone(s));
  }
}

TEST_F(SpeakPanel, APhraseOnASeatTabQuotesThatPlayerAndCloses) {
  g().mode = "live";
  g().isHost = true;
  g().pa = g().p1 = seat("pa", "阿明");
  g().pb = g().p2 = seat("pb", "小華");
  // Opened without parameters; the phrase expected further down shows that this gives the host's
  // lobby lists.
  auto s = open();
  EXPECT_EQ(text(s, "dialog.tabs.left.label"), "阿明");
  EXPECT_EQ(text(s, "dialog.tabs.right.label"), "小華");
  shoot("speak-panel-host.png");
  ASSERT_TRUE(tapPart(s, "dialog.tabs.left"));
  // After a tap the phrases pop in from a tenth of their size.
  EXPECT_LT(part(s, "dialog.grid.phrase1")->xScale(), 0.5);
  // Goes 50 past the length of the pop, so the scale has settled at exactly 1 and the positions
  // can be read.
  advance(BarrPanel::kPopMs + 50);
  EXPECT_DOUBLE_EQ(part(s, "dialog.grid.phrase1")->xScale(), 1);
  // Two columns, odd entries left, rows 40 apart, the block centred.
  EXPECT_LT(part(s, "dialog.grid.phrase1")->x(), 0);
  EXPECT_GT(part(s, "dialog.grid.phrase2")->x(), 0);
  EXPECT_DOUBLE_EQ(part(s, "dialog.grid.phrase3")->y() - part(s, "dialog.grid.phrase1")->y(), 40);
  // Phrases 1, 3 and 5 are the left column's three rows. With rows 40 apart they stand at -40, 0
  // and 40, so the first and the last add up to 0.
  EXPECT_DOUBLE_EQ(part(s, "dialog.grid.phrase1")->y() + part(s, "dialog.grid.phrase5")->y(), 0);

  const std::string phrase = phrases("host", "lobby", "left")[0];
  ASSERT_TRUE(tapPart(s, "dialog.grid.phrase1"));
  EXPECT_TRUE(gone(s));
  ASSERT_EQ(sent.size(), 1u);
  // The line is the speaker's name, a colon, the quoted name of the tab's player and then the
  // phrase, with no space after the closing quote.
  EXPECT_EQ(sent[0].msg, "小明: \"阿明\"" + phrase);
  EXPECT_EQ(sent[0].limit, 30);
  EXPECT_EQ(sent[0].user, user);
  EXPECT_FALSE(sent[0].fields.contains("bubble")) << "preset lines fly in the default style";
}

TEST_F(SpeakPanel, ASinglePlayerTabIsInertAndAnActiveTabTappedDoesNothingMore) {
  g().mode = "live";
  g().isPlayer = true;
  g().pa = g().p1 = seat("u1", "小明");
  auto s = open(Json{{"tag", "right"}});
  EXPECT_EQ(s->tabIds, std::vector<std::string>{"mid"});
  EXPECT_EQ(s->activeTabId, "mid") << "a tag without its tab leaves mid";
  EXPECT_DOUBLE_EQ(part(s, "dialog.tabs.mid.face")->width(), 276) << "full width";
  // Kept to compare the grid with the player's lobby list; the pointer taken below is what proves
  // that no rebuild happened.
  const auto before = grid(s);
  EXPECT_EQ(before, phrases("player", "lobby", "mid"));
  const eng::DisplayPtr first = part(s, "dialog.grid.phrase1");
  EXPECT_TRUE(tapPart(s, "dialog.tabs.mid")) << "the bar takes the touch";
  EXPECT_EQ(part(s, "dialog.grid.phrase1"), first) << "the grid is not rebuilt";
  // A rebuilt or replayed grid would start again from a small scale; 1 right after the tap means
  // that no pop began.
  EXPECT_DOUBLE_EQ(first->xScale(), 1);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
}

TEST_F(SpeakPanel, TypingCutsAtTheLimitCountsAndSendsACleanLine) {
  g().mode = "pvf";
  g().isPlayer = true;
  auto s = open();
  ASSERT_TRUE(tapPart(s, "dialog.input"));
  // The lock is checked before any time passes, so it has to be set by the tap itself and not by a
  // later step of the animation.
  EXPECT_TRUE(isScreenLocked()) << "locked for the switch";
  advance(300);
  EXPECT_FALSE(isScreenLocked());
  ASSERT_TRUE(s->field);
  EXPECT_TRUE(s->field->hasFocus());
  EXPECT_EQ(s->counter->text(), "0/30");
  EXPECT_DOUBLE_EQ(s->panelBg->height(), BarrPanel::kTypingHeight);
  // The grid is faded out rather than removed, and the typing group takes its place.
  EXPECT_DOUBLE_EQ(s->grid->alpha(), 0);
  EXPECT_DOUBLE_EQ(s->typingGroup->alpha(), 1);

  // Thirty-one characters of three bytes each in UTF-8. The limit counts characters, not bytes, so
  // the first 30 stay and the final 壹 is cut.
  const std::string thirtyOne = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十壹";
  ASSERT_TRUE(driver.typeText(thirtyOne));
  EXPECT_EQ(eng::utf8::length(s->field->text()), 30u);
  EXPECT_EQ(s->field->text(), eng::utf8::sub(thirtyOne, 1, 30));
  EXPECT_EQ(s->counter->text(), "30/30");
  shoot("speak-panel-typing.png");

  // Directional overrides and emoji never reach the room.
  s->field->setText("");
  // A right-to-left override, an emoji and a directional isolate are mixed in; the line sent below
  // keeps just the three visible characters 加油！.
  ASSERT_TRUE(driver.typeText("加\u202E油\U0001F600！\u2066"));
  ASSERT_TRUE(driver.submit());
  EXPECT_TRUE(gone(s));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].msg, "小明: 加油！");
  EXPECT_FALSE(sent[0].fields.contains("bubble"));
}

TEST_F(SpeakPanel, TheWaysOutOfTypingAndOfThePanel) {
  g().mode = "live";
  // Each way out is tried twice in one pass: first while typing, where it returns to the phrases,
  // then from the phrases, where it closes the panel.
  for (const std::string how : {"btnQuit", "panel", "backdrop", "back"}) {
    SCOPED_TRACE(how);
    auto s = open();
    ASSERT_TRUE(tapPart(s, "dialog.input"));
    advance(300);
    ASSERT_TRUE(driver.typeText("你好"));
    // Cleared after the typing, so that the later check covers only the sounds of leaving.
    freshSounds();
    // The "panel" way taps the panel's own background, 5 inside its top edge, to hit none of the
    // controls.
    if (how == "btnQuit") EXPECT_TRUE(tapPart(s, "dialog.typing.btnQuit"));
    else if (how == "panel") EXPECT_TRUE(driver.tap(0, part(s, "dialog.bg")->contentBounds().yMin + 5));
    else if (how == "backdrop") EXPECT_TRUE(tapBackdrop());
    else driver.pressKey("back");
    advance(300);
    EXPECT_FALSE(s->typing);
    EXPECT_FALSE(s->field) << "the field goes with its text";
    EXPECT_EQ(s->lifecycle, SceneDef::shown);
    EXPECT_DOUBLE_EQ(s->panelBg->height(), BarrPanel::kHeight);
    EXPECT_DOUBLE_EQ(s->grid->alpha(), 1);
    EXPECT_FALSE(isScreenLocked());
    EXPECT_TRUE(sounds().empty()) << "leaving typing plays nothing";
    // Typing again starts from an empty field.
    ASSERT_TRUE(tapPart(s, "dialog.input"));
    advance(300);
    EXPECT_EQ(s->field->text(), "");
    // Submitting the empty field must neither send nor close; the back key then returns to the
    // phrases before the second half of the pass.
    driver.submit();
    EXPECT_EQ(s->lifecycle, SceneDef::shown) << "an empty line is not sent";
    driver.pressKey("back");
    advance(300);
    // Not typing: the same ways close the panel with "click_2".
    freshSounds();
    // btnQuit and the tap on the panel background belong to typing, so those two passes close the
    // panel with btnCancel instead.
    if (how == "backdrop") EXPECT_TRUE(tapBackdrop());
    else if (how == "back") driver.pressKey("back");
    else EXPECT_TRUE(tapPart(s, "dialog.btnCancel"));
    EXPECT_TRUE(gone(s));
    // Exactly one click: a close handled twice would add a second entry.
    EXPECT_EQ(sounds(), std::vector<std::string>{"click_2"});
  }
  // Checked after all four passes, so neither the abandoned 你好 nor the empty line was sent by any
  // way out.
  EXPECT_TRUE(sent.empty());
}

// The room scenes hide the panel when the match moves on, also while it switches to typing.
TEST_F(SpeakPanel, APanelClosedMidSwitchLeavesTheScreenUnlocked) {
  g().mode = "live";
  // The three moments lie at the start of the switch and within the 300 that the other tests allow
  // for it.
  for (double after : {0.0, 50.0, 200.0}) {
    SCOPED_TRACE(after);
    auto s = open();
    ASSERT_TRUE(tapPart(s, "dialog.input"));
    advance(after);
    // Closed from outside through the storyboard, as a room scene would, so none of the panel's
    // own buttons can do the unlocking.
    board.hideOverlay("dialog.barr");
    EXPECT_TRUE(gone(s));
    // Lets the rest of the interrupted switch run out first; a step that still fired after the
    // close could lock the screen or take the focus again.
    advance(300);
    EXPECT_FALSE(isScreenLocked());
    EXPECT_EQ(eng::textInput().focused(), nullptr) << "no field is left with the keyboard";
  }
}

}  // namespace
}  // namespace morvane::testing
