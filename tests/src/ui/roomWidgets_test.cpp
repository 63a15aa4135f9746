/*
 * Drives the prize line, the gears and the round host portrait through the widget runtime, with
 * simulated frames, taps and a server whose photo answers can fail or be delayed. The widgets take
 * the match from the `_GAME` global, which holds the fixture's own record, so a test sets roles
 * and seats there before it makes a widget. Animations are checked by advancing the clock to a
 * chosen moment, and downloads by stepping until none is pending.
 */
#include <gtest/gtest.h>

#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/roomWidgets.hpp"
#include "src/ui/roundPicture.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {
namespace {

// `user` is loaded from the store inside `w`, so `w` has to be declared first: members are built
// in the order of their declaration.
struct RoomWidgets : ::testing::Test {
  WidgetWorld w;
  User& user = loadUser(*w.ds);
  std::shared_ptr<GameRecord> game = std::make_shared<GameRecord>();

  // The global and the widget modules are set up here because each test makes its widgets by path
  // and expects them to find the match.
  RoomWidgets() {
    user.reset();
    globals().global("_GAME", game);
    registerRoomWidgets();
  }
  // Seats a user in the record. Any name other than "host" and "pa" means `pb`.
  void seat(const char* which, const std::string& uid, const std::string& name) {
    if (std::string(which) == "host") {
      game->host = HostRecord{.uid = uid, .fbid = "", .name = name, .avatar = ""};
      return;
    }
    auto p = std::make_shared<PlayerRecord>();
    p->uid = uid;
    p->name = name;
    (std::string(which) == "pa" ? game->pa : game->pb) = p;
  }
  // The name is asked from the same user data as in the app, so the expected lines do not depend
  // on how the chest is called.
  std::string chestName() { return user.call("getOnlinePrizeInfo", Json::array({"u7:item#chest_free=1"}))["name"]; }
};

TEST_F(RoomWidgets, PrizeLineNamesThePrizeAndItsSponsor) {
  const std::string chest = chestName();
  struct Case {
    const char* what;
    bool host;
    std::vector<std::tuple<const char*, std::string, std::string>> seats;
    std::vector<const char*> prizes;  // set one after another, the last one checked
    bool ownLine;
    std::string line;
    bool picture;
  };
  // The text before ':' is the owner's uid, which is looked up among the seats. For
  // "u7:item#chest_free=1" a `pb` with uid u7 is named as sponsor, while a lone `pa` with uid u2
  // leaves the line without one.
  const std::vector<Case> cases = {
      {"nothing set, nothing shown", false, {}, {""}, false, "獎品", false},
      {"nothing set on the host's screen", true, {}, {""}, false, "請設定獎品", false},
      {"sponsor on a line of its own", false, {{"host", "u7", "阿明"}}, {"u7:item#chest_free=1"}, true,
       "獎品: " + chest + " \n(由\"阿明\"贊助)\n", true},
      {"sponsor on the same line", false, {{"pb", "u7", "小華"}}, {"u7:item#chest_free=1"}, false,
       "獎品: " + chest + " (由\"小華\"贊助)", true},
      {"an owner who left: the line ends with the space", false, {{"pa", "u2", "阿美"}}, {"u7:item#chest_free=1"},
       false, "獎品: " + chest + " ", true},
      {"a duel: host and pa are one user", false, {{"host", "u7", "阿明"}, {"pa", "u7", "阿明"}},
       {"u7:item#chest_free=1"}, false, "獎品: " + chest + " (由\"阿明\"贊助)", true},
      {"the last matching seat names the sponsor", false, {{"host", "u7", "舊名"}, {"pb", "u7", "新名"}},
       {"u7:item#chest_free=1"}, false, "獎品: " + chest + " (由\"新名\"贊助)", true},
      {"\"\" after a prize, host", true, {}, {"u7:item#chest_free=1", ""}, false, "請設定獎品", false},
      {"\"\" after a prize, audience", false, {}, {"u7:item#chest_free=1", ""}, false, "獎品", false},
      {"a text without ':' is no prize", false, {}, {"u7:item#chest_free=1", "item#chest_free=1"}, false, "獎品", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *game = GameRecord{};
    // The record has just been emptied in place, because `_GAME` points to this very object; a new
    // record in `game` would not reach the widgets.
    game->isHost = c.host;
    for (const auto& [which, uid, name] : c.seats) seat(which, uid, name);
    auto prize = w.make<PrizeDisplay>("ui.prize");
    ASSERT_TRUE(prize);
    EXPECT_EQ(prize->id(), "groupPrize");
    // In cases with two prizes the second must also undo the first: its text and its picture both
    // have to go.
    for (const char* p : c.prizes) prize->setPrize(p, true, c.ownLine);
    EXPECT_EQ(prize->lblPrize->text(), c.line);
    EXPECT_EQ(prize->picture != nullptr, c.picture);
    // The display has five fixed children and the picture is the sixth, so an old picture left
    // behind would show in the count.
    EXPECT_EQ(prize->childCount(), c.picture ? 6u : 5u);
    if (c.picture) {
      EXPECT_EQ(prize->child(6), prize->picture) << "on top";
    }
    prize->removeSelf();
  }
}

TEST_F(RoomWidgets, PrizePictureFadesInAndATapRunsTheHandlerOnce) {
  int taps = 0;
  // The handler is a function, which JSON cannot hold, so it travels in the typed options instead
  // of the usual `w.make` arguments.
  auto prize = std::dynamic_pointer_cast<PrizeDisplay>(
      UI({.options = {{"path", "ui.prize"}}, .typed = PrizeOptions{.onRelease = [&] { ++taps; }}, .parent = w.scene.get()}));
  ASSERT_TRUE(prize);
  // With false as the second argument the picture starts unseen and fades in.
  prize->setPrize("u7:item#chest_free=1", false, false);
  ASSERT_TRUE(prize->picture);
  EXPECT_EQ(prize->picture->alpha(), 0);
  w.sb.driver.advance(320);
  EXPECT_EQ(prize->picture->alpha(), 1);

  w.sb.driver.tap("groupPrize.btnPrize");
  w.sb.driver.advance(500);  // the button's release may come after its click delay
  // The tap handler belongs to the display as a whole, so a tap on its button must not be counted
  // twice.
  EXPECT_EQ(taps, 1);
  w.sb.driver.tap("groupPrize.lblPrize");
  w.sb.driver.advance(500);
  EXPECT_EQ(taps, 2) << "anywhere on the display, once";
}

TEST_F(RoomWidgets, GearsFadeInAndTurnWithoutPause) {
  auto gears = w.make<Gears>("ui.gear", Json{{"style", "bottom_right"}});
  ASSERT_TRUE(gears);
  EXPECT_EQ(gears->img4->x(), 100);
  EXPECT_EQ(gears->img4->y(), -100);
  EXPECT_DOUBLE_EQ(gears->img2->alpha(), 0.2);
  EXPECT_EQ(gears->img2->width(), 50);
  EXPECT_EQ(gears->alpha(), 0);

  gears->start();
  w.sb.driver.advance(500);
  // The fade is even and takes a second to reach 0.8, so half a second gives 0.4.
  EXPECT_NEAR(gears->alpha(), 0.4, 0.02);
  // Now 25 s have passed, half of a 50 s turn. Neighbouring gears turn in opposite directions,
  // hence 180 and -180.
  w.sb.driver.advance(24500);
  EXPECT_NEAR(gears->alpha(), 0.8, 1e-9);
  EXPECT_NEAR(gears->img1->rotation(), 180, 0.5);
  EXPECT_NEAR(gears->img2->rotation(), -180, 0.5);
  EXPECT_NEAR(gears->img3->rotation(), 180, 0.5);
  EXPECT_NEAR(gears->img4->rotation(), -180, 0.5);
  // At 50.1 s the first gear is 0.1 s into its second turn, about 0.7 degrees. Angles that added
  // up would read above 360 here.
  w.sb.driver.advance(25100);
  EXPECT_GE(gears->img1->rotation(), 0);
  EXPECT_LT(gears->img1->rotation(), 5) << "a new turn began from 0 at 50 s";

  gears->start(0.5);
  EXPECT_EQ(gears->alpha(), 0) << "a second start fades from 0 again";
  w.sb.driver.advance(1100);
  EXPECT_NEAR(gears->alpha(), 0.5, 1e-9);

  // By now the second fade is over, so what the gears still have running is their four turns. The
  // exact difference of 4 also shows that the second `start` left no extra turns behind.
  const std::size_t tweens = eng::tweens().activeCount();
  gears->removeSelf();
  w.sb.driver.step();
  EXPECT_EQ(eng::tweens().activeCount(), tweens - 4) << "the turns go with the gears";
}

TEST_F(RoomWidgets, RoundPortraitShowsTheHostAndTheChatMarkByRole) {
  game->isPlayer = true;
  auto lobby = w.make<RoundPicture>("ui.roundPicture", Json{{"style", "top"}, {"name", "主持人"}});
  // The role flags change between the widgets on purpose: the mark is settled when a portrait is
  // made, so `lobby` keeps the one it got as a player's.
  game->isPlayer = false;
  game->isHost = true;
  auto host = w.make<RoundPicture>("ui.roundPicture", Json{{"role", "host"}});
  auto lobbyForHost = w.make<RoundPicture>("ui.roundPicture", Json{{"style", "top"}});
  ASSERT_TRUE(lobby && host && lobbyForHost);
  EXPECT_TRUE(lobby->icon) << "a player sees the mark on the host's portrait";
  EXPECT_TRUE(host->icon) << "the host on a host portrait";
  EXPECT_FALSE(lobbyForHost->icon);
  EXPECT_EQ(lobby->role, "p1");

  EXPECT_EQ(lobby->lblRole->text(), "主持人");
  EXPECT_EQ(lobby->pic->y(), -100) << "above the frame, hidden by the mask";
  EXPECT_FALSE(lobby->pic->img());
  lobby->joined(Json{{"uid", "u7"}, {"name", "阿明"}, {"avatar", "user_2"}});
  EXPECT_EQ(lobby->lblRole->text(), "主持人:阿明");
  EXPECT_EQ(lobby->uid, "u7");
  EXPECT_NE(fileOf(lobby->pic->img()), "");
  // 250 ms is in the middle of the slide, so the picture must be between the hidden place at -100
  // and its place in the frame at 0.
  w.sb.driver.advance(250);
  EXPECT_LT(lobby->pic->y(), 0);
  EXPECT_GT(lobby->pic->y(), -100);
  w.sb.driver.advance(300);
  EXPECT_EQ(lobby->pic->y(), 0);
  lobby->left();
  EXPECT_EQ(lobby->lblRole->text(), "已離開");
  w.sb.driver.advance(550);
  EXPECT_EQ(lobby->pic->y(), -100);

  host->joined(Json{{"uid", "u8"}, {"name", "小華"}}, true);
  EXPECT_EQ(host->pic->y(), 0) << "at once";
  // The portrait is in its "left" state here, so an unchanged text proves that a null user is
  // ignored.
  lobby->joined(nullptr);
  EXPECT_EQ(lobby->lblRole->text(), "已離開") << "nothing without a user";

  // No touches: a tap on the portrait reaches nothing.
  const eng::Bounds b = lobby->contentBounds();
  EXPECT_FALSE(w.sb.driver.tap(b.centre().x, b.centre().y));
}

TEST_F(RoomWidgets, RoundPortraitPhotoThatFailsShowsTheGiveUpPicture) {
  auto portrait = w.make<RoundPicture>("ui.roundPicture");
  // The effect is set before there is a picture to put it on, and is applied when the photo
  // arrives.
  portrait->setFillEffect("filter.grayscale");
  EXPECT_FALSE(portrait->isEffectSet) << "no picture yet: remembered";
  portrait->setImg(Json{{"fbid", "100003"}});
  ASSERT_TRUE(w.stepUntil([&] { return portrait->pendingDownloads() == 0 && portrait->pic->img(); }));
  ASSERT_TRUE(portrait->pic->img()->fill().effect);
  EXPECT_EQ(portrait->pic->img()->fill().effect->name, "filter.grayscale") << "the remembered effect";
  EXPECT_TRUE(portrait->isEffectSet);

  w.server.switches().setFault("graph/picture", {.kind = server::Fault::Kind::Status500});
  portrait->setImg(Json{{"fbid", "100005"}});
  ASSERT_TRUE(w.stepUntil([&] { return portrait->pendingDownloads() == 0 && fileOf(portrait->pic->img()) == kPhotoFailedPicture; }));
  EXPECT_EQ(portrait->pic->alpha(), 1);

  // A photo still on its way when the portrait goes is cancelled.
  w.server.switches().clearFaults();
  portrait->setImg(Json{{"fbid", "100004"}});
  EXPECT_EQ(portrait->pendingDownloads(), 1u);
  portrait->removeSelf();
  EXPECT_EQ(portrait->pendingDownloads(), 0u);
}

// The host of a live room changes while the old host's photo is on its way: the photo that lands
// late is not shown over the new host's picture.
TEST_F(RoomWidgets, RoundPortraitShowsOnlyTheNewestHostsPicture) {
  // The delay keeps the first host's photo on its way while the second host joins.
  w.server.switches().setFault("graph/picture", {.kind = server::Fault::Kind::None, .delayMs = 300});
  auto portrait = w.make<RoundPicture>("ui.roundPicture");
  portrait->joined(Json{{"uid", "u1"}, {"name", "甲"}, {"fbid", "100011"}}, true);
  portrait->joined(Json{{"uid", "u2"}, {"name", "乙"}, {"avatar", "tutor"}}, true);
  // Read without waiting, since an avatar needs no download. This is the picture that has to
  // remain.
  const std::string tutor = fileOf(portrait->pic->img());
  ASSERT_NE(tutor, "");
  ASSERT_TRUE(w.stepUntil([&] { return portrait->pendingDownloads() == 0; }));
  // Half a second more gives a late photo the time to appear, if it were going to.
  w.sb.driver.advance(500);
  EXPECT_EQ(fileOf(portrait->pic->img()), tutor) << "the new host stays";
  EXPECT_EQ(portrait->lblRole->text(), "主持人:乙");
}

}  // namespace
}  // namespace morvane::testing
