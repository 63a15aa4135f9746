// The friend invite form against the local server: its layout, the card choice, the invite as the
// server stores it, the friend's avatar, the two outcomes' alerts and the cards' sparkles. The form
// is written to screens/.
#include <gtest/gtest.h>

#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "server/database.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/message.hpp"
#include "src/data/avatar.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/src/dialog/room_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

// The server starts first and stops last: the client's connections close before it.
struct ServerFirst {
  // Bases are built in the order they are listed and destroyed in reverse. As a plain member of
  // InviteForm the server would be built after RoomDialogWorld and destroyed before it, so it is
  // held in a base of its own.
  test::LocalServerFixture server;
};

// Connects the form to a running server, so a test can press the button in the client and then
// look the invite up in the server's database. ServerFirst has to stay the first base.
struct InviteForm : ServerFirst, RoomDialogWorld {
  Json friendRecord{{"uid", "f9"}, {"name", "好友阿華"}, {"fbid", ""}, {"avatar", 3}, {"blacklist", false}, {"lv", 7}};

  // Both bases are complete by now, so the server can give its address and `ds` is there for the
  // session.
  InviteForm() {
    APP().url.api = server.apiBase();
    loadHttp();
    loadSession(*ds);
  }
  // The record is taken by value, because each test may hand in its own altered copy.
  ScenePtr open(Json f) { return showUp("dialog.invite", SceneParams{.data = std::move(f)}); }
  // The invites as the server keeps them: mode, status and the stored fields.
  std::vector<Json> stored() {
    // Reads the server's database file directly, so the result shows what was stored and not what
    // a reply claims.
    server::Database db(server.dataDir() + "/server.sqlite");
    std::vector<Json> out;
    // The filter looks for the friend's id in the raw JSON text, so it depends on `extra` being
    // stored without spaces after the colons. Ordering by rowid puts the newest invite last, which
    // callers rely on with back().
    for (const auto& row : db.query("SELECT mode, status, extra FROM invites WHERE extra LIKE '%\"p2\":\"f9\"%' ORDER BY rowid"))
      out.push_back(Json{{"mode", std::stoll(row.at(0).value_or("0"))},
                         {"status", row.at(1).value_or("")},
                         {"extra", Json::parse(row.at(2).value_or("{}"))}});
    return out;
  }
  // Null until an alert is up, which is what the stepUntil loops below wait for. Read the result
  // before the alert is hidden.
  const dialog::AlertOptions* alert() {
    ScenePtr a = opened("dialog.alert");
    return a ? dialog::alertOptions(*a) : nullptr;
  }
};

TEST_F(InviteForm, ShowsBothPlayersAndThreeBagsWithTheirGemPrices) {
  auto s = open(friendRecord);
  EXPECT_EQ(text(s, "content.vs"), "VS");
  EXPECT_EQ(text(s, "content.lblPrize"), "請選擇比賽獎品");
  const struct {
    const char* card;
    const char* name;
    const char* price;  // "" for none
  } cards[] = {{"card1", "免費福袋", "@ 1"}, {"card2", "小福袋", "@ 1"}, {"card3", "超級福袋", ""}};
  for (const auto& c : cards) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(text(s, std::string("content.cards.") + c.card + ".name"), c.name);
    if (*c.price) EXPECT_EQ(text(s, std::string("content.cards.") + c.card + ".price"), c.price);
    else EXPECT_EQ(part(s, std::string("content.cards.") + c.card + ".price"), nullptr);
  }
  // The first card is framed; a tap moves the frame.
  const auto frame = part(s, "content.cards.frame");
  EXPECT_DOUBLE_EQ(frame->x(), part(s, "content.cards.card1")->x());
  ASSERT_TRUE(tapPart(s, "content.cards.card3"));
  advance(100);
  // The same frame object is read again, so the tap moved the existing frame and did not draw a
  // second one.
  EXPECT_DOUBLE_EQ(frame->x(), part(s, "content.cards.card3")->x());
  // The second and third cards sparkle while the form is up; the sparkles go with it.
  EXPECT_NE(part(s, "content.cards.flare2"), nullptr);
  EXPECT_NE(part(s, "content.cards.flare3"), nullptr);
  EXPECT_EQ(part(s, "content.cards.flare1"), nullptr);
  shoot("invite-form.png");
  // Keeping a pointer lets the sparkle be examined after the form has gone. A null parent then
  // means that it was taken off the display.
  const auto flare = part(s, "content.cards.flare2");
  s->hide();
  EXPECT_TRUE(gone(s));
  EXPECT_EQ(flare->parent(), nullptr) << "deleted after leaving";
}

// Sends three invites in a row to one server, with the friend's avatar given in a different form
// each time, and compares the stored rows. An id is turned into the avatar's code whether it comes
// as number or text, and a missing one becomes "giveup".
TEST_F(InviteForm, TheInviteReachesTheServerWithTheStatusInviting) {
  struct Case {
    const char* name;
    Json avatar;
    // A bare pointer: for two cases it points into the string `third`, which must therefore
    // outlive the list.
    const char* avatarCode;
  };
  data::findAvatar(*ds, "giveup");  // loads the set
  // Works only after the lookup above has loaded the avatars. The expected code is taken from the
  // record, so the test does not depend on how the set names it.
  const std::string third = std::dynamic_pointer_cast<data::AvatarRecord>(ds->get("avatar", 3))->code;
  const std::vector<Case> cases = {{"an avatar id", 3, third.c_str()},
                                   {"an avatar id as text", "3", third.c_str()},
                                   {"no avatar", nullptr, "giveup"}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Json f = friendRecord;
    f["avatar"] = c.avatar;
    auto s = open(f);
    ASSERT_TRUE(tapPart(s, "content.cards.card2"));  // the choice is not sent
    ASSERT_TRUE(tapPart(s, "content.btnSend"));
    const dialog::AlertOptions* a = nullptr;
    // The condition also stores the alert in `a`, so the pointer is already set when the wait
    // ends.
    ASSERT_TRUE(ui.sb.stepUntil([&] { return (a = alert()) != nullptr; }, 600));
    EXPECT_EQ(a->title, "邀請已送出");
    EXPECT_EQ(a->msg, "請耐心等待");
    EXPECT_EQ(a->icon.texture, "img/head/happy.png");
    EXPECT_TRUE(gone(s));
    const auto rows = stored();
    // The rows of earlier cases remain in the database, so the count grows by one per round. A
    // press that sent two invites would fail here.
    ASSERT_EQ(rows.size(), i + 1);
    const Json& row = rows.back();
    EXPECT_EQ(row["mode"], 2);
    EXPECT_EQ(row["status"], "inviting");
    const Json& extra = row["extra"];
    EXPECT_EQ(extra["p1"], "u1");
    EXPECT_EQ(extra["p2"], "f9");
    EXPECT_EQ(extra["p1name"], "小明");
    EXPECT_EQ(extra["p2name"], "好友阿華");
    EXPECT_FALSE(extra.contains("rid") || extra.contains("p3") || extra.contains("p3name"));
    // `data` is JSON inside JSON: stored() has parsed the outer record, and this inner text needs
    // a second parse.
    ASSERT_TRUE(extra["data"].is_string()) << "sent as JSON text";
    EXPECT_EQ(Json::parse(extra["data"].get<std::string>()),
              (Json{{"reward", 1}, {"bet", 0}, {"p1name", "小明"}, {"p1fbid", ""}, {"p1avatar", "user_1"},
                    {"p2name", "好友阿華"}, {"p2fbid", ""}, {"p2avatar", c.avatarCode}}));
    // Takes the alert down, because the next round's wait would otherwise find the old one at
    // once.
    board.hideOverlay();
    ui.sb.settle();
  }
}

TEST_F(InviteForm, AFailedInviteShowsTheServersMessageWithADizzyFace) {
  // Replaces the call to the server with one that returns a ready error, so no request goes out
  // and the texts are known.
  dialog::roomDialogPorts().setInvite = [](const Json&) {
    HttpEvent e;
    e.isError = true;
    e.errorTitle = "請稍候再試";
    e.errorMsg = "連線伺服器錯誤";
    return e;
  };
  auto s = open(friendRecord);
  ASSERT_TRUE(tapPart(s, "content.btnSend"));
  const dialog::AlertOptions* a = nullptr;
  ASSERT_TRUE(ui.sb.stepUntil([&] { return (a = alert()) != nullptr; }, 600));
  EXPECT_EQ(a->title, "請稍候再試");
  EXPECT_EQ(a->msg, "連線伺服器錯誤");
  EXPECT_EQ(a->icon.texture, "img/head/dizzy.png");
  // The form closes after a failure just as it does after a success, and the alert alone tells
  // them apart.
  EXPECT_TRUE(gone(s));
  EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace morvane::testing
