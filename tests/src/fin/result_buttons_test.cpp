// The results' button bar on the real scene: its rows by mode and case, the rematch button's hook,
// the connection labels and the leave button's confirmation.
#include <gtest/gtest.h>

#include "lib/_NET.hpp"
#include "src/ui/fin/buttons.hpp"
#include "tests/src/fin/fin_fixture.hpp"

namespace morvane::testing {
namespace {

// Drives the real results scene through its unlock sequence and compares the finished button bar
// with tables of expected rows, labels and dialogs. Each case writes the match record first, then
// enters the scene, waits for the unlock and only then reads or taps the bar. The helpers turn the
// bar into plain strings, so a mismatch prints readably. Client, connection and match engine are
// shared by the cases of one test, so cases that loop go back home before the next record is set.
struct ResultButtons : FinFixture {
  ::morvane::ResultButtons& bar() { return *fin().buttonBar; }
  // id:text:width, left to right (a hidden button too).
  std::vector<std::string> row() {
    // The x position is kept beside each string so that the sort gives screen order, whatever
    // order the container yields; the cast drops any fraction of the width.
    std::vector<std::pair<double, std::string>> out;
    for (const auto& [id, b] : bar().buttons)
      out.emplace_back(b->x(), id + ":" + b->getText() + ":" + std::to_string(static_cast<int>(b->buttonWidth())));
    std::sort(out.begin(), out.end());
    std::vector<std::string> ids;
    for (auto& [x, s] : out) ids.push_back(s);
    return ids;
  }
  // An absent label and a fully transparent one both read as "", so "no label" has a single
  // expected value.
  std::string label() { return bar().lblRematch && bar().lblRematch->alpha() > 0 ? bar().lblRematch->text() : ""; }
  void leave() {
    // Goes through the storyboard, not the bar's own button, so no confirmation can hold it up;
    // the advance then gives the scene change time to play out.
    cluster.with(user, [] { storyboard().gotoScene("home"); });
    cluster.advance(900);
  }
};

TEST_F(ResultButtons, RowsByModeAndCase) {
  struct Row {
    const char* name;
    std::function<void(GameRecord&)> set;
    std::vector<std::string> row;
  };
  const std::vector<Row> rows{
      {"tutorial", [](GameRecord& g) { g.isTutor = true; }, {"btnNew:教學完成:200"}},
      {"boss beaten", [](GameRecord& g) { g.isBossBattle = g.isBossLose = true; }, {"btnRematch:關主已擊敗:200"}},
      {"boss battle", [](GameRecord& g) { g.isBossBattle = true; }, {"btnRematch:再次挑戰:80", "btnStage:回到關卡:80", "btnHome:回到首頁:80"}},
      {"random opponent", [](GameRecord&) {}, {"btnNew:找新對手:80", "btnStage:回到關卡:80", "btnHome:回到首頁:80"}},
      {"duel host", [](GameRecord& g) { g.mode = "pvf", g.isHost = true; },
       {"btnRematch:再來一場:100", "btnConfig:設定:60", "btnBarr:發言:60", "btnStage:離開:60"}},
      {"duel guest", [](GameRecord& g) { g.mode = "pvf", g.role = "pb"; }, {"btnRematch:再來一場:90", "btnBarr:發言:90", "btnStage:離開:90"}},
      {"live audience", [](GameRecord& g) { g.mode = "live", g.isPlayer = false, g.role = std::nullopt; },
       {"btnBarr:發言:120", "btnStage:離開:120"}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every case starts from a complete fresh record, so flags such as isBossBattle can't leak
    // into the next one; `set` has to run before the scene is entered.
    GameRecord& g = match("pve", "u1");
    r.set(g);
    enter();
    ASSERT_TRUE(finished());
    EXPECT_EQ(row(), r.row);
    // The expected height is worked out from the bar's own lift for this mode and screen shape, so
    // this checks placement, not the lift values.
    EXPECT_NEAR(bar().y(), cluster.with(user, [&] { return BOTTOM(::morvane::ResultButtons::lift(g.mode, IS_WIDE_SCREEN()), "safe"); }), 1e-6);
    leave();
  }
}

TEST_F(ResultButtons, RematchRunsThePlugInsHook) {
  match("pvf", "u1");
  enter();
  cluster.with(user, [this] {
    storyboard().loadScene("fin");
    // The hook goes on the scene instance that is already entered, before the sequence is waited
    // for and the button tapped.
    fin().setHook("btnRematch", [] { noteCall("probe", "btnRematch"); });
  });
  ASSERT_TRUE(finished());
  // Connected or not, the cluster client's label decides whether the button is there: take it as shown.
  cluster.with(user, [this] { bar().setVisible("btnRematch", true); });
  ASSERT_TRUE(cluster.tap(user, "fin.buttons.btnRematch"));
  cluster.advance(50);
  EXPECT_EQ(noted("probe", "btnRematch").size(), 1u);
}

TEST_F(ResultButtons, ConnectionLabels) {
  struct Row {
    const char* name;
    const char* mode;
    const char* winner;
    const char* reason;
    bool connected, player;
    const char* label;
    bool bubble;  // "已離開" on p2's card
  };
  // The loser decides the "dc" wording: with winner "u1" the rival dropped, giving "對手已斷線" and the
  // bubble; with winner "rival" the user's own "已斷線" shows and no bubble.
  for (const Row& r : {Row{"offline", "pvf", "u1", "", false, true, "已斷線", false},
                       Row{"the rival dropped", "pvf", "u1", "dc", true, true, "對手已斷線", true},
                       Row{"the user dropped", "pvf", "rival", "dc", true, true, "已斷線", false},
                       Row{"connected", "live", "u1", "", true, true, "", false},
                       Row{"audience offline", "live", "u1", "", false, false, "已斷線", false}}) {
    SCOPED_TRACE(r.name);
    GameRecord& g = match(r.mode, r.winner, r.reason);
    g.isPlayer = r.player;
    if (!r.player) g.role = std::nullopt;
    const bool online = cluster.with(user, [] { return NET().isConnected(); });
    // The connection carries over from the previous row, so it is switched only when it differs.
    if (online != r.connected)
      cluster.run(user, [&] { return r.connected ? NET().tessel().connect("u1") : NET().tessel().disconnect(); });
    ASSERT_EQ(cluster.with(user, [] { return NET().isConnected(); }), r.connected);
    cluster.with(user, [] { standInLog().calls.clear(); });
    enter();
    ASSERT_TRUE(finished());
    EXPECT_EQ(label(), r.label);
    const bool button = bar().buttons.contains("btnRematch");
    // The audience has no rematch button at all, while a player's button exists but is hidden
    // whenever a label is shown.
    EXPECT_EQ(button, r.player);
    if (button) {
      EXPECT_EQ(bar().buttons.at("btnRematch")->isVisible(), std::string(r.label).empty());
    }
    bool left = false;
    // Both arguments must match; other bubbles on the card don't count.
    for (const Json& c : noted("fin.p2.chatBubble", "show")) left |= c["args"] == Json::array({"已離開", false});
    EXPECT_EQ(left, r.bubble);
    leave();
  }
}

TEST_F(ResultButtons, LeaveAsksWithTheSeriesAndTheAudienceLeavesAtOnce) {
  // The series lives on the match engine, so match() replacing the record below leaves it in
  // place; total 3 and u1 2 become "3戰 2勝".
  cluster.with(user, [this] { user.matchEngine->series() = Json{{"total", 3}, {"u1", 2}, {"rival", 1}}; });
  match("pvf", "u1");
  enter();
  ASSERT_TRUE(finished());
  ASSERT_TRUE(cluster.tap(user, "fin.buttons.btnStage"));
  cluster.advance(50);
  const Json confirm = cluster.openDialog(user, "dialog.confirm");
  ASSERT_TRUE(confirm.is_object()) << "a player is asked";
  EXPECT_EQ(confirm.value("title", ""), "離開對戰?");
  EXPECT_EQ(confirm.value("msg", ""), "戰績：3戰 2勝");
  // Leaves with the dialog still unanswered, so the second half starts from home.
  leave();

  GameRecord& g = match("live", "u1");
  g.isPlayer = false;
  g.role = std::nullopt;
  enter();
  ASSERT_TRUE(finished());
  ASSERT_TRUE(cluster.tap(user, "fin.buttons.btnStage"));
  cluster.advance(50);
  EXPECT_TRUE(cluster.openDialog(user, "dialog.confirm").is_null()) << "no confirmation";
  // The same button now has to reach home by itself, since nothing else here changes the scene.
  ASSERT_TRUE(cluster.stepUntil([&] { return mainScene() == "src.home"; }, 100));
  cluster.with(user, [this] { EXPECT_FALSE(fin().threadRunning()); });
}

}  // namespace
}  // namespace morvane::testing
