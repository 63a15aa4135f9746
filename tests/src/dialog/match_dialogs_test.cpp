// The dialogs over a running match: quick chat, the live intermission, the surrender confirmation,
// the duel's wait for the other player and the connection-lost screen.
#include <gtest/gtest.h>

#include "src/data/chat.hpp"
#include "src/ext/match/round_rules.hpp"
#include "tests/src/dialog/match_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

using GiveUpDialog = MatchDialogWorld;
using ReconnectRoom = MatchDialogWorld;
using UnfinishedGame = MatchDialogWorld;

// ---------------------------------------------------------------- quick chat

struct QuickChatPanel : MatchDialogWorld {
  Json level = 1;
  QuickChatPanel() {
    userOp = [this](const std::string& op, const Json&) { return op == "chatlv" ? level : Json(); };
  }
  std::vector<std::string> rows(const ScenePtr& s) {
    std::vector<std::string> out;
    for (int i = 1; part(s, "row" + std::to_string(i)); ++i) out.push_back(text(s, "row" + std::to_string(i) + ".text"));
    return out;
  }
};

TEST_F(QuickChatPanel, ListsThePhrasesOfTheChatLevel) {
  const data::Chat chat;
  for (const auto& [lv, count, same] : std::vector<std::tuple<Json, std::size_t, int>>{
           {1, 9, 1}, {nullptr, 9, 1}, {6, 24, 6}, {7, 24, 6}}) {
    SCOPED_TRACE(lv.dump());
    level = lv;
    ScenePtr s = showUp("dialog.chat");
    const auto shown = rows(s);
    EXPECT_EQ(shown.size(), count);
    EXPECT_EQ(shown, chat.getList(same));
    EXPECT_EQ(text(s, "dialog.title"), "對話  (可上下捲動)");
    if (lv == 1) shoot("quick-chat.png");
    s->hide();
    ASSERT_TRUE(gone(s));
  }
}

TEST_F(QuickChatPanel, ARowSaysThePhraseLocallyAndToTheRoomOutsideStageMatches) {
  const std::string second = data::Chat().getList(1)[1];
  for (const char* mode : {"pvf", "pve"}) {
    SCOPED_TRACE(mode);
    calls.clear();
    g().mode = mode;
    ScenePtr s = showUp("dialog.chat");
    ASSERT_TRUE(tapPart(s, "row2"));
    advance(150);  // the view hands on a release after 100 ms
    tapPart(s, "row3");  // the panel is on its way out: one phrase per showing
    ASSERT_TRUE(gone(s));
    const Json line{{"action", "chat"}, {"uid", "7"}, {"msg", second}};
    EXPECT_EQ(callsOf("queue"), std::vector<Json>{Json::array({"queue", line})});
    Json out = line;
    out["_to"] = "others";
    EXPECT_EQ(callsOf("send"), std::string(mode) == "pve" ? std::vector<Json>{} : std::vector<Json>{Json::array({"send", out})});
    EXPECT_EQ(callsOf("user").back(), Json::array({"user", "countChat", nullptr}));
  }
}

TEST_F(QuickChatPanel, CancelCallsOnYesInPlaceOfClosing) {
  int asked = 0;
  const auto withOnYes = [&] {
    return SceneParams{.options = dialog::ChatOptions{.onYes = [&](Scene&) { ++asked; }}};
  };
  ScenePtr s = showUp("dialog.chat", withOnYes());
  ASSERT_TRUE(tapPart(s, "btnCancel"));
  advance(300);
  driver.pressKey("back");
  tapBackdrop();
  advance(300);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  s->hide();
  ASSERT_TRUE(gone(s));
  s = showUp("dialog.chat");
  ASSERT_TRUE(tapPart(s, "btnCancel"));
  EXPECT_TRUE(gone(s));
  EXPECT_TRUE(callsOf("queue").empty());
}

// ---------------------------------------------------------------- give-up

TEST_F(GiveUpDialog, YesRunsOnYesOncePerShowingAndStays) {
  int asked = 0;
  ScenePtr s = showUp("dialog.giveup", SceneParams{.options = dialog::ConfirmOptions{.onYes = [&](Scene& d) {
                                                     EXPECT_TRUE(driver.find("'" + d.id() + "'.dialog.giveup"));
                                                     ++asked;
                                                   }}});
  EXPECT_EQ(text(s, "title"), "投降?");
  EXPECT_EQ(text(s, "desc"), "立刻結束比賽");
  shoot("giveup.png");
  ASSERT_TRUE(tapPart(s, "btnYes"));
  tapPart(s, "btnYes");
  advance(500);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  EXPECT_TRUE(callsOf("giveup").empty());
}

TEST_F(GiveUpDialog, WithoutOnYesSurrendersAndCloses) {
  freshSounds();
  ScenePtr s = showUp("dialog.giveup");
  ASSERT_TRUE(tapPart(s, "btnYes"));
  tapPart(s, "btnYes");
  ASSERT_TRUE(gone(s));
  ASSERT_EQ(callsOf("giveup").size(), 1u);
  EXPECT_TRUE(callsOf("queue").empty()) << "\"fin\" waits for the claim";
  settles.at(0)();
  EXPECT_EQ(callsOf("queue"), std::vector<Json>{Json::array({"queue", Json{{"action", "fin"}}})});
  EXPECT_EQ(sounds(), std::vector<std::string>{"click_2"});
}

TEST_F(GiveUpDialog, CancelsByButtonBackdropAndBackKey) {
  const std::vector<std::function<bool(const ScenePtr&)>> ways{
      [&](const ScenePtr& s) { return tapPart(s, "btnNo"); }, [&](const ScenePtr&) { return tapBackdrop(); },
      [&](const ScenePtr&) {
        driver.pressKey("back");
        return true;
      }};
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    freshSounds();
    int asked = 0;
    ScenePtr s = showUp("dialog.giveup", SceneParams{.options = dialog::GiveUpOptions{.onYes = [&](Scene&) { ++asked; }}});
    ASSERT_TRUE(ways[i](s));
    ASSERT_TRUE(gone(s));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(sounds(), std::vector<std::string>{"click_2"});
  }
  EXPECT_TRUE(calls.empty());
}

// ---------------------------------------------------------------- connection lost

TEST_F(ReconnectRoom, ButtonAndBackKeyCallOnYesThenHide) {
  ScenePtr s = showUp("dialog.reconnectRoom");
  EXPECT_EQ(text(s, "labelTitle"), "連線中斷");
  EXPECT_EQ(text(s, "labelDesc"), "重新連線後將自動回到比賽");
  EXPECT_EQ(text(s, "btnLeave"), "離開");
  shoot("reconnect-room.png");
  ASSERT_TRUE(tapPart(s, "btnLeave"));
  ASSERT_TRUE(gone(s));
  for (bool back : {false, true}) {
    int asked = 0;
    s = showUp("dialog.reconnectRoom",
               SceneParams{.data = Json{{"title", "斷線了"}, {"btnDesc", "好"}},
                           .options = dialog::ReconnectRoomOptions{.onYes = [&](Scene&) { ++asked; }}});
    EXPECT_EQ(text(s, "labelTitle"), "斷線了");
    EXPECT_EQ(text(s, "labelDesc"), "重新連線後將自動回到比賽");
    EXPECT_EQ(text(s, "btnLeave"), "好");
    if (back) driver.pressKey("back");
    else ASSERT_TRUE(tapPart(s, "btnLeave"));
    tapPart(s, "btnLeave");
    ASSERT_TRUE(gone(s));
    EXPECT_EQ(asked, 1);
  }
}

// ---------------------------------------------------------------- unfinished match

TEST_F(UnfinishedGame, AppliesTheBookingInOrderBeforeItShows) {
  userOp = [](const std::string& op, const Json&) {
    return op == "unlock" ? Json{{"isError", true}, {"error", "network"}} : Json();
  };
  ScenePtr s = board.showOverlay("dialog.unfinishedGame", SceneParams{.data = Json{{"lose", -40}, {"comboMax", 3}}});
  advance(20);
  const std::vector<Json> applied{
      Json::array({"user", "useBuffScore", Json::array({0})}), Json::array({"user", "useBuffCoin", Json::array({0})}),
      Json::array({"user", "useBuffExp", Json::array({0})}),   Json::array({"user", "useBuffDrop", Json::array({0})}),
      Json::array({"user", "add", Json::array({Json{{"coin", -40}}})}),
      Json::array({"user", "setGame", Json::object()}),        Json::array({"user", "save", nullptr}),
      Json::array({"user", "upload", true}),                   Json::array({"user", "unlock", nullptr})};
  EXPECT_EQ(calls, applied);
  ASSERT_TRUE(ui.sb.stepUntil([&] { return s->lifecycle == SceneDef::shown; }, 120)) << "the unlock's failure is ignored";
  EXPECT_EQ(text(s, "title"), "上次未完成的比賽結果");
  EXPECT_EQ(text(s, "groupCombo.value"), "對手連續答對 3 題");
  advance(600);
  shoot("unfinished-game.png");
  ASSERT_TRUE(tapPart(s, "btnYes"));
  ASSERT_TRUE(gone(s));
  EXPECT_EQ(calls, applied) << "closing changes nothing more";
}

TEST_F(UnfinishedGame, ReadsTheBookingSafely) {
  for (const auto& [data, lose, combo] : std::vector<std::tuple<Json, double, int>>{
           {Json{{"lose", -40}, {"comboMax", 3}}, -40, 3},
           {Json{{"lose", 50}, {"comboMax", -2}}, 0, 0},
           {Json{{"lose", "-12.5"}, {"comboMax", 2.7}}, -12.5, 2},
           {Json{{"lose", "nan"}, {"comboMax", "x"}}, 0, 0},
           {Json{{"lose", "-inf"}, {"comboMax", 1e300}}, 0, 1000000},
           {nullptr, 0, 0}}) {
    SCOPED_TRACE(data.dump());
    const dialog::UnfinishedBooking b = dialog::unfinishedBooking(data);
    EXPECT_EQ(b.lose, lose);
    EXPECT_EQ(b.comboMax, combo);
  }
}

}  // namespace
}  // namespace morvane::testing
