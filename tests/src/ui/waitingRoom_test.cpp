/*
 * Builds the button layer, the seats and the user counter of the waiting room one at a time in a
 * small test scene, for both the lobby and the box kind. The widgets read the local role, the
 * prize and the room code from one shared game record, which the tests change directly. Results
 * are read from four places: the widgets themselves, the list of opened dialogs, the calls the
 * seats make to their holder, and the shares and commands sent out. The fixture loads user,
 * session and commands and sets the game record before any widget is made.
 */
#include <gtest/gtest.h>

#include "engine/services/native.hpp"
#include "lib/_CMD.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/lobby/waitingRoom.hpp"
#include "src/ui/picture.hpp"
#include "tests/src/ui/recording_dialogs.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {
namespace {

// The scene part that holds the seats: it notes what the seats call.
struct SeatHolder : eng::Group, SeatOwner {
  std::vector<std::string> calls;
  void speak() override { calls.push_back("speak"); }
  // Uid and name go into one string, so a test can compare both the order and the arguments of the
  // calls.
  void kick(const std::string& uid, const std::string& name) override { calls.push_back("kick " + uid + " " + name); }
};

struct WaitingRoomWidgets : ::testing::Test {
  WidgetWorld w;
  std::shared_ptr<GameRecord> game = std::make_shared<GameRecord>();
  std::vector<OpenedDialog> opened;
  std::shared_ptr<SeatHolder> holder = std::make_shared<SeatHolder>();

  WaitingRoomWidgets() {
    loadUser(*w.ds).reset();
    loadSession(*w.ds);
    loadCmd();
    // The global and the fixture share this one record, so a change made by a test reaches widgets
    // that are already built.
    globals().global("_GAME", game);
    // This is the local user: a seat joined by "me" is the player's own seat.
    game->uid = "me";
    registerWaitingRoomWidgets();
    for (const char* name : {"dialog.chestList", "dialog.confirm", "dialog.barr", "dialog.liveConfig"})
      recordDialog(name);
    holder->setId("holder");
    // The seats are made inside the holder, and their tap paths start with its id, so it has to be
    // in the scene first.
    w.scene->insert(holder);
  }
  void recordDialog(const std::string& name) {
    // The module is registered with "src." in front, but the list keeps the plain name, which is
    // what the tests compare.
    registerSceneModule("src." + name, [this, name] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("beforeEnter", [this, name](Scene&, const SceneParams& p) { opened.push_back({name, p.data}); });
      return scene;
    });
  }
  // Sets all three flags each time, so that a role from an earlier step cannot linger. An unknown
  // word would clear them all.
  void as(const char* role) {
    game->isHost = std::string(role) == "host";
    game->isPlayer = std::string(role) == "player";
    game->isAudience = std::string(role) == "audience";
  }
  std::shared_ptr<WaitingButtons> layer(const char* kind, Json options = Json::object()) {
    // The fixed id is the first part of tap paths such as "buttons.btnStart", so only one such
    // layer should be present at a time.
    options["id"] = "buttons";
    return w.make<WaitingButtons>(std::string("ui.") + kind + ".buttons", options);
  }
  std::shared_ptr<Seat> seat(const char* kind, const char* role, const char* id = "seat") {
    return w.make<Seat>(std::string("ui.") + kind + ".picture", Json{{"role", role}, {"id", id}}, holder.get());
  }
  // The name is the uid with 阿 in front, so "u2" is called 阿u2 in the expected kicks.
  static Json user(const std::string& uid, const Json& fbid = "") {
    return Json{{"uid", uid}, {"name", "阿" + uid}, {"fbid", fbid}, {"avatar", "1"}};
  }
  // Several tests ignore the result, because a tap without effect is just what they check. The 50
  // ms let the handlers run.
  bool tapSeat(const char* id = "seat") {
    const bool hit = w.sb.driver.tap(std::string("holder.") + id);
    w.sb.driver.advance(50);
    return hit;
  }
  std::size_t shares() const { return eng::native().shares().size(); }
};

TEST_F(WaitingRoomWidgets, TheCodeIsSizedByItsLength) {
  struct Case {
    Json iid;
    std::string shown;
    double size, spacing;
  };
  // Four digits get the largest type and each further digit a smaller one, from 86 down to 46 at
  // eight; three digits look like eight. A code that is absent or empty is shown as 0000 and sized
  // as four digits.
  const Case cases[] = {{"123", "123", 46, 2},       {"1234", "1234", 86, 5},      {"12345", "12345", 72, 3},
                        {"123456", "123456", 66, 1}, {"1234567", "1234567", 56, 2}, {"12345678", "12345678", 46, 2},
                        {nullptr, "0000", 86, 5},    {"", "0000", 86, 5}};
  as("host");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Json options = Json::object();
    // A null in the table means that the option is left out altogether, not that null is passed
    // on.
    if (!c.iid.is_null()) options["iid"] = c.iid;
    auto l = layer("lobby", options);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->iid->text(), c.shown);
    EXPECT_EQ(codeLook(c.shown.size()).size, c.size);
    EXPECT_EQ(codeLook(c.shown.size()).spacing, c.spacing);
    // The caption keeps 22 below the lower half of the code, so it moves with the type size: for
    // 86 the distance is 43 + 22 = 65.
    EXPECT_NEAR(l->caption->y() - l->iid->y(), c.size / 2 + 22, 1e-9);
    l->removeSelf();
  }
}

TEST_F(WaitingRoomWidgets, StartOpensTheChooserWithoutAPrizeAndQueuesOnePrepWithOne) {
  as("host");
  auto l = layer("lobby", Json{{"iid", "100001"}});
  ASSERT_TRUE(l->btnStart);
  l->showBtnStart();
  w.sb.driver.advance(600);
  EXPECT_EQ(l->btnStart->alpha(), 1);

  ASSERT_TRUE(w.sb.driver.tap("buttons.btnStart"));
  w.sb.driver.advance(100);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "dialog.chestList");
  EXPECT_FALSE(l->btnStart->isFocus()) << "back to its normal look";
  EXPECT_EQ(l->btnStart->alpha(), 1);
  // Without a prize the tap may only open the chooser. A command queued here would start the game
  // before a prize is chosen.
  EXPECT_TRUE(CMD().pending().empty());
  EXPECT_TRUE(w.played("click_3"));

  // The same button now takes the other path, as the game record holds a prize: it disappears and
  // queues "prep", and no second dialog opens.
  game->prize = "me:item#chest_free=1";
  // The chooser has to close first, as the next tap is meant for the button beneath it.
  storyboard().hideOverlay();
  w.sb.driver.advance(600);
  l->btnStart->reset();
  ASSERT_TRUE(w.sb.driver.tap("buttons.btnStart"));
  w.sb.driver.advance(100);
  EXPECT_EQ(l->btnStart->alpha(), 0);
  ASSERT_EQ(CMD().pending().size(), 1u);
  EXPECT_EQ(CMD().pending()[0]->action(), "prep");
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WaitingRoomWidgets, HostAndOthersGetTheirOwnParts) {
  struct Case {
    const char* kind;
    const char* role;
    bool start, toolBar, waitLine;
    std::string lblStart;
  };
  // Start button and tools belong to the host in both kinds. Everyone else gets the waiting line
  // in the lobby but only a text in the box, where the host has a text as well.
  const Case cases[] = {
      {"lobby", "host", true, true, false, ""},
      {"lobby", "player", false, false, true, ""},
      {"lobby", "audience", false, false, true, ""},
      {"box", "host", true, true, false, "請等待對手加入比賽"},
      {"box", "player", false, false, false, "請等待主辦人啟動比賽"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.role);
    as(c.role);
    auto l = layer(c.kind);
    EXPECT_EQ(l->btnStart != nullptr, c.start);
    EXPECT_EQ(l->toolBar != nullptr, c.toolBar);
    EXPECT_EQ(l->waitLine != nullptr, c.waitLine);
    // A layer without this label counts as having an empty text, so the lobby rows need no case of
    // their own.
    EXPECT_EQ(l->lblStart ? l->lblStart->text() : "", c.lblStart);
    EXPECT_DOUBLE_EQ(l->iid->alpha(), std::string(c.kind) == "box" ? 0.4 : 0.5);
    if (l->btnStart) {
      EXPECT_EQ(l->btnStart->opt.width, std::string(c.kind) == "box" ? 160 : 140);
    }
    // The box's text label is child 3 and an empty label child 2.
    const bool box = std::string(c.kind) == "box";
    EXPECT_EQ(l->btnRight->label->text(), "發言");
    EXPECT_EQ(l->btnRight->child(box ? 3 : 2), l->btnRight->label);
    EXPECT_EQ(l->btnLeft->lit->text(), box ? "" : "離開");
    // Text and start button share one place and take turns: showing the button fades the text out,
    // and hiding it brings the text back.
    if (l->bgStart) {
      l->showBtnStart();
      w.sb.driver.advance(600);
      EXPECT_EQ(l->lblStart->alpha(), 0);
      l->hideBtnStart();
      w.sb.driver.advance(600);
      EXPECT_EQ(l->lblStart->alpha(), 1);
    }
    // The next case uses the same id, so the old layer must go before it is built.
    l->removeSelf();
  }
}

TEST_F(WaitingRoomWidgets, SideTabsSlideInAndOpenTheirDialogs) {
  as("player");
  auto l = layer("lobby");
  // Taken before show(), so the later comparison proves that the tab came in from further right.
  const double outside = l->btnRight->x();
  l->show();
  w.sb.driver.advance(600);
  EXPECT_LT(l->btnRight->x(), outside);
  // At rest the tabs are the screen width less 96 apart, for example 224 on a width of 320.
  EXPECT_NEAR(l->btnRight->x() - l->btnLeft->x(), W() - 96, 1e-6);

  ASSERT_TRUE(w.sb.driver.tap("buttons.btnRight"));
  w.sb.driver.advance(100);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "dialog.barr");
  EXPECT_EQ(opened[0].data, (Json{{"state", "lobby"}, {"role", "player"}}));
  // The tap is over, so the tab must be back at its resting opacity even though a dialog has
  // opened.
  EXPECT_DOUBLE_EQ(l->btnRight->image->alpha(), SideTab::kRestAlpha);
  storyboard().hideOverlay();
  w.sb.driver.advance(600);
  EXPECT_EQ(localSpeakRole(), "player");

  // The leave tab asks with the role's text (the real dialog kit's options are typed).
  ASSERT_TRUE(w.sb.driver.tap("buttons.btnLeft"));
  w.sb.driver.advance(100);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].name, "dialog.confirm");
}

TEST_F(WaitingRoomWidgets, InviteToolRestsAtItsOwnOpacityAfterARelease) {
  as("host");
  game->iid = "100001";
  auto l = layer("lobby", Json{{"iid", "100001"}});
  const std::size_t before = shares();
  ASSERT_TRUE(w.sb.driver.tap("buttons.toolBar.invite.area"));
  w.sb.driver.advance(50);
  EXPECT_EQ(shares(), before + 1);
  // Each tool has its own resting opacity, 0.7 for the invitation and 0.5 for the settings, so a
  // release that used one value for all would fail here.
  EXPECT_DOUBLE_EQ(w.sb.driver.get("buttons.toolBar.invite.icon")->alpha(), 0.7);
  EXPECT_DOUBLE_EQ(w.sb.driver.get("buttons.toolBar.invite.label")->alpha(), 0.7);
  EXPECT_FALSE(l->diamond->isVisible());
  ASSERT_TRUE(w.sb.driver.tap("buttons.toolBar.config.area"));
  w.sb.driver.advance(50);
  EXPECT_DOUBLE_EQ(w.sb.driver.get("buttons.toolBar.config.icon")->alpha(), 0.5);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "dialog.liveConfig");
}

TEST_F(WaitingRoomWidgets, MarksFollowTheLocalRole) {
  struct Case {
    const char* role;
    const char* seat;
    bool filled;
    std::string mark;  // "chat", "kick" or ""
  };
  // The player's own seat is p1, so a player sees the chat mark there and none on p2. The host
  // gets the kick mark on either filled seat and the chat mark on the host seat, and the audience
  // sees no marks.
  const Case cases[] = {
      {"player", "p1", false, "chat"}, {"player", "p2", true, ""},    {"host", "p1", true, "kick"},
      {"host", "p2", true, "kick"},    {"host", "host", false, "chat"}, {"audience", "p1", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.seat);
    as(c.role);
    auto s = seat("lobby", c.seat);
    if (c.filled) s->joined(user("u2"), true);
    // No icon reads as an empty mark; otherwise the flag alone tells kick from chat, since both
    // use the same icon member.
    EXPECT_EQ(s->icon == nullptr ? "" : s->isKickMark ? "kick" : "chat", c.mark);
    if (c.mark == "kick") {
      EXPECT_EQ(s->icon->width(), 18);
      s->left();
      EXPECT_FALSE(s->icon) << "a departed user's seat carries no mark";
    }
    s->removeSelf();
  }
  as("host");
  auto box = seat("box", "p2");
  box->joined(user("u2"), true);
  ASSERT_TRUE(box->icon);
  // The mark is a little smaller in the box, 16 wide against 18 in the lobby.
  EXPECT_EQ(box->icon->width(), 16);
}

TEST_F(WaitingRoomWidgets, SeatTapsSpeakKickOrInvite) {
  game->iid = "100001";
  // A never-filled seat invites for every role; once its user left, it does not.
  for (const char* role : {"host", "player", "audience"}) {
    SCOPED_TRACE(role);
    as(role);
    auto s = seat("lobby", "p2");
    const std::size_t before = shares();
    tapSeat();
    EXPECT_EQ(shares(), before + 1);
    s->joined(user("u2"), true);
    // A seat that was left is not the same as a new one, because it keeps the uid of its last
    // user; the next tap must therefore not invite again.
    s->left();
    tapSeat();
    EXPECT_EQ(shares(), before + 1);
    s->removeSelf();
  }
  EXPECT_TRUE(holder->calls.empty()) << "the departed user's seat does nothing in the lobby";

  // The box: the host kicks a departed user too; the own seat speaks.
  as("host");
  auto own = seat("box", "p1", "own");
  own->joined(user("me"), true);
  auto other = seat("box", "p2", "other");
  other->joined(user("u2"), true);
  other->left();
  tapSeat("other");
  tapSeat("own");
  // The list follows the order of the taps, and the name in the kick shows that the seat still
  // knew the user who had left.
  EXPECT_EQ(holder->calls, (std::vector<std::string>{"kick u2 阿u2", "speak"}));

  // The lobby host kicks a filled marked seat; a player speaks from the own seat only.
  holder->calls.clear();
  // The roles p1 and p2 are used again below, so the earlier seats are removed first.
  other->removeSelf();
  own->removeSelf();
  auto marked = seat("lobby", "p2", "marked");
  marked->joined(user("u3"), true);
  tapSeat("marked");
  as("player");
  auto mine = seat("lobby", "p1", "mine");
  mine->joined(user("me"), true);
  tapSeat("mine");
  // This seat was built and marked for the host, but the role is now player. The tap must add no
  // third call, so the role at the time of the tap decides, not the one at creation.
  tapSeat("marked");
  EXPECT_EQ(holder->calls, (std::vector<std::string>{"kick u3 阿u3", "speak"}));
}

TEST_F(WaitingRoomWidgets, TheRightSeatMirrorsAUserWithoutASocialId) {
  struct Case {
    const char* kind;
    Json fbid;
    bool mirrored;
  };
  // The kinds differ over a social id of 0: the lobby mirrors only when the id is missing or
  // empty, while the box also treats "0" and the number 0 as none.
  const Case cases[] = {{"lobby", "", true},       {"lobby", nullptr, true}, {"lobby", "0", false},
                        {"lobby", "100001", false}, {"box", "", true},        {"box", "0", true},
                        {"box", 0, true},           {"box", "100001", false}};
  as("audience");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.fbid.dump());
    auto s = seat(c.kind, "p2");
    Json u = user("u2");
    // A null in the table removes the key, so this case tests a user without the field and not one
    // with a null in it.
    if (c.fbid.is_null()) u.erase("fbid");
    else u["fbid"] = c.fbid;
    s->joined(u, true);
    // A user with a social id waits for the photo; the avatar image shows at once.
    const eng::DisplayPtr image = s->pic->pic->img();
    // A negative horizontal scale means mirrored. A missing image counts as not mirrored, so only
    // the rows that expect true prove that an image is there.
    EXPECT_EQ(image && image->xScale() < 0, c.mirrored);
    s->removeSelf();
  }
}

TEST_F(WaitingRoomWidgets, SeatImageSlidesInAndOut) {
  as("audience");
  auto s = seat("lobby", "p1");
  // An empty seat keeps its picture 100 to the left of its place. Joining slides it to 0 and
  // leaving slides it back, each halfway at 250 ms and finished after 550 ms.
  EXPECT_EQ(s->pic->pic->x(), -100);
  s->joined(user("u2"));
  w.sb.driver.advance(250);
  EXPECT_GT(s->pic->pic->x(), -100);
  EXPECT_LT(s->pic->pic->x(), 0);
  w.sb.driver.advance(300);
  EXPECT_EQ(s->pic->pic->x(), 0);
  s->left();
  w.sb.driver.advance(550);
  EXPECT_EQ(s->pic->pic->x(), -100);
  EXPECT_EQ(s->uid, "u2") << "the departed user is kept";
  EXPECT_EQ(s->pic->nameLabel->label->text(), "已離開");
}

TEST_F(WaitingRoomWidgets, CounterPopsAndSettles) {
  auto c = w.make<OnlineUserCounter>("ui.lobby.onlineUser");
  ASSERT_TRUE(c);
  c->show(0);
  EXPECT_EQ(c->label->text(), "0");
  c->show(3);
  EXPECT_EQ(c->label->text(), "3");
  // The checks fall at 250, 450, 700 and 950 ms after show(): fully grown, still held, shrinking,
  // and settled at normal size with an opacity of 0.8.
  w.sb.driver.advance(250);
  EXPECT_NEAR(c->xScale(), 1.7, 1e-6);
  EXPECT_NEAR(c->alpha(), 1, 1e-6);
  w.sb.driver.advance(200);
  EXPECT_NEAR(c->xScale(), 1.7, 1e-6) << "held 250 ms";
  w.sb.driver.advance(250);
  EXPECT_LT(c->xScale(), 1.7);
  EXPECT_GT(c->xScale(), 1);
  w.sb.driver.advance(250);
  EXPECT_NEAR(c->xScale(), 1, 1e-6);
  EXPECT_NEAR(c->alpha(), 0.8, 1e-6);
  // With true the number changes without the pop, so the scale is still 1 right after the call.
  c->show(5, true);
  EXPECT_EQ(c->label->text(), "5");
  EXPECT_NEAR(c->xScale(), 1, 1e-6);
  c->show(6);
  w.sb.driver.advance(100);
  // Removed 100 ms into a pop. No check follows: the test passes if the frames after the removal
  // run without trouble.
  c->removeSelf();
  w.sb.driver.advance(1000);  // the pop's tweens are gone with it
}

}  // namespace
}  // namespace morvane::testing
