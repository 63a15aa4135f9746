// The friend list scene against the local server's friend rows and its Graph stand-in: the social
// person 100008 (250 friends, 200001 to 200250) is the player, account 100; the test gives the
// server an account for each friend it needs. The player card and the sign-in dialog are recording
// scenes until they are built.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_SERVER.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"
#include "server/database.hpp"
#include "server/options.hpp"
#include "src/_R.hpp"
#include "src/_USER.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "src/friendList.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {
namespace {

// One shape serves three places: an account row in the server's database, a row of the cached list
// and a row of the week's snapshot.
struct Friend {
  int uid;
  std::string fbid;
  std::string name;
  double lv, stage, collection;
};

struct FriendListSceneTest : ::testing::Test {
  WidgetWorld w;
  // Built from the world's data sets, so it must stay below the world: members are initialised in
  // the order of their declaration.
  User& user = loadUser(*w.ds);
  std::vector<std::string> opened;     // the recording scenes, as each was entered
  std::vector<Json> shownWith;         // their data records
  dialog::LoginFacebookOptions login;  // what the sign-in dialog was given
  double now = 0;

  FriendListSceneTest() {
    APP().url.api = w.server.apiBase();
    loadServer();
    // The clock is fixed because the trends depend on the calendar week. Wednesday the 30th leaves
    // Monday the 28th and the days after it in the same week, so a snapshot made a minute ago is a
    // current one.
    now = w.sb.rt.engine.wall().fromLocal({.year = 2026, .month = 12, .day = 30, .hour = 15});  // a Wednesday
    w.sb.rt.engine.wall().set(now);
    registerStatusBarModule();
    loadStatusBar();
    Json fonts{{"bitmapFont", {"number", "mono"}}};
    w.r.preloadAll(fonts);
    user.reset();
    auto& r = user.data();
    r.attrs.set("uid", "100");
    r.attrs.set("fbid", "100008");
    r.setLv(30);
    r.stat["stage"] = 44;
    // The server's row gives the player stage 1 while the local record says 44. The ranking test
    // expects the player second, right behind a 45, so the list must show 44 and not 1.
    addAccounts({{100, "100008", "我", 30, 1, 0}});
    for (const char* name : {"home", "reload"}) record(name, false);
    record("dialog.showPlayer", true);
    record("dialog.loginFacebook", true);
    registerFriendListScene();
  }

  void record(const std::string& name, bool overlay) {
    // Puts a bare scene in place of the real module. It notes its name, its data and, for the
    // sign-in dialog, the callbacks it was given, so that a test can call them itself.
    registerSceneModule("src." + name, [this, name, overlay] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("beforeEnter", [this, name](Scene&, const SceneParams& p) {
        opened.push_back(name);
        shownWith.push_back(p.data);
        // The pointer form of the cast gives null when the options hold another type, so the other
        // scenes leave the last sign-in options as they were.
        if (const auto* o = std::any_cast<dialog::LoginFacebookOptions>(&p.options)) login = *o;
      });
      // The player card wakes the friends' list when it closes, as the real one does.
      if (name == "dialog.showPlayer")
        scene->on("beforeExit", [](Scene&) {
          if (auto f = std::dynamic_pointer_cast<FriendListScene>(storyboard().getScene("friendList"))) f->wakeList();
        });
      (void)overlay;
      return scene;
    });
  }

  // Writes straight into the server's database file. REPLACE lets a test give an account again
  // with other values instead of failing on a duplicate uid.
  void addAccounts(const std::vector<Friend>& friends) {
    server::Database db((std::filesystem::path(w.server.dataDir()) / "server.sqlite").string());
    for (const Friend& f : friends)
      db.exec("INSERT OR REPLACE INTO accounts(uid, fbid, name, lv, stage, collection) VALUES(?, ?, ?, ?, ?, ?)",
              {static_cast<std::int64_t>(f.uid), f.fbid, f.name, f.lv, f.stage, f.collection});
  }
  static Json rowOf(const Friend& f) {
    return Json{{"uid", f.uid}, {"fbid", f.fbid}, {"name", f.name}, {"lv", f.lv}, {"stage", f.stage},
                {"collection", f.collection}, {"win", 0}, {"play", 0}};
  }
  // The week's snapshot, taken this week, as the service keeps it in memory.
  void snapshot(const std::vector<Friend>& rows) {
    Json list = Json::array();
    for (const Friend& f : rows) list.push_back(rowOf(f));
    FRIENDLIST().rankList = list;
    // A minute old and in the same week as the fixed clock, so the service still ranks against it.
    FRIENDLIST().lastRankListTime = now - 60;
  }
  // A list the service holds in memory as fresh.
  void cached(const std::vector<Friend>& rows) {
    Json list = Json::array();
    for (const Friend& f : rows) list.push_back(rowOf(f));
    FRIENDLIST().friendList = list;
    // Stamped with the present time, so that the scene draws this list instead of fetching one.
    FRIENDLIST().lastFriendListTime = now;
  }
  void signIn() {
    FACEBOOK().init();
    // The token names the social person 100008 and stays valid for a day after the fixed clock.
    FACEBOOK().setAccessToken(AccessToken{.token = "dev-token-100008", .expiration = now + 86400});
  }

  std::shared_ptr<FriendListScene> scene() {
    return std::dynamic_pointer_cast<FriendListScene>(w.sb.board.getScene("friendList"));
  }
  // Waits only until the scene is shown; its list may still be on the way, so tests that read rows
  // call listShown as well.
  std::shared_ptr<FriendListScene> open() {
    w.sb.board.gotoScene("friendList");
    w.stepUntil([&] { return scene() && scene()->lifecycle == SceneDef::shown; });
    return scene();
  }
  // Frames (each after the transfers in flight) until the open tab's list is there and drawn.
  bool listShown() {
    // A sleeping scroll view is one whose rows are not ready for use, so awake means drawn. Up to
    // 600 frames are allowed for the transfers.
    return w.stepUntil([&] {
      auto s = scene();
      return s && s->activeScrollView && !s->activeScrollView->isSleeping;
    }, 600);
  }
  std::vector<std::shared_ptr<eng::Group>> rows() {
    std::vector<std::shared_ptr<eng::Group>> out;
    auto s = scene();
    if (!s || !s->activeScrollView) return out;
    const eng::Group& items = *s->activeScrollView->groupItem;
    // Children are counted from 1. Only groups whose id begins with "row_" are taken, so other
    // parts of the list do not shift the indices that the tests use.
    for (int i = 1; i <= items.childCount(); ++i)
      if (auto g = std::dynamic_pointer_cast<eng::Group>(items.child(i)); g && g->id().rfind("row_", 0) == 0)
        out.push_back(g);
    return out;
  }
  // Gives "" for a part that is missing and "?" for one that is there but is no text, so a test
  // that expects "" also proves that nothing else stands in that place.
  static std::string textIn(eng::Group& row, const char* id) {
    auto content = std::dynamic_pointer_cast<eng::Group>(field(row, "content"));
    eng::DisplayPtr part = content ? field(*content, id) : nullptr;
    if (auto* l = dynamic_cast<eng::Text*>(part.get())) return l->text();
    if (auto* b = dynamic_cast<eng::BitmapText*>(part.get())) return b->text();
    return part ? "?" : "";
  }
  static eng::DisplayPtr partIn(eng::Group& row, const char* id) {
    auto content = std::dynamic_pointer_cast<eng::Group>(field(row, "content"));
    return content ? field(*content, id) : nullptr;
  }
};

TEST_F(FriendListSceneTest, SignedOutShowsOnlyTheSignInButtonAndTheThreeSignInOutcomes) {
  auto s = open();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->btnLogin->isVisible());
  EXPECT_FALSE(s->tab->isVisible());
  EXPECT_FALSE(s->activeScrollView);
  EXPECT_EQ(w.requestsFor("friend/get_list.php"), 0);

  // An error: the button comes back with the dialog's message under the spinner.
  ASSERT_TRUE(w.sb.driver.tap("btnLogin"));
  w.sb.settle();
  ASSERT_EQ(opened.back(), "dialog.loginFacebook");
  EXPECT_EQ(shownWith.back().value("shouldCheckSyncData", false), true);
  ScenePtr dlg = w.sb.board.getScene("dialog.loginFacebook");
  ASSERT_TRUE(dlg && login.onBefore && login.onError && login.onSuccess && login.onRecoverySuccess &&
              login.onOverwriteSuccess);
  // Filled so that the clearing can be seen: without a list in the cache, the null check after
  // onBefore would hold for any code.
  FRIENDLIST().friendList = Json::array({rowOf({100, "100008", "我", 30, 44, 0})});
  login.onBefore(*dlg);
  EXPECT_FALSE(s->btnLogin->isVisible());
  EXPECT_TRUE(FRIENDLIST().friendList.is_null()) << "the friend caches are cleared before the login";
  // The test plays the dialog's part: the failure is put into the dialog's data, where the
  // callback reads the message for the spinner.
  dlg->opt.data["event"] = {{"isError", true}, {"error", "login_cancelled"}, {"errorMsg", "登入已取消"}};
  login.onError(*dlg);
  w.sb.settle();
  EXPECT_TRUE(s->btnLogin->isVisible());
  EXPECT_EQ(s->btnLogin->alpha(), 1);
  EXPECT_EQ(s->loading->msg->text(), "登入已取消");
  EXPECT_NE(w.sb.board.getScene("dialog.loginFacebook"), dlg) << "the dialog hid (and went)";

  // Success: the list is fetched with "載入好友列表" and shown.
  signIn();
  user.data().attrs.set("fbid", "100008");
  w.sb.driver.tap("btnLogin");
  w.sb.settle();
  dlg = w.sb.board.getScene("dialog.loginFacebook");
  ASSERT_TRUE(dlg);
  // The token and the fbid were set just before, since this callback goes straight on to fetch the
  // list.
  login.onSuccess(*dlg);
  w.step();
  EXPECT_EQ(s->loading->msg->text(), "載入好友列表");
  ASSERT_TRUE(listShown());
  EXPECT_EQ(w.requestsFor("friend/get_list.php"), 1);
  // The setup gives an account to the player alone, so none of the social friends adds a row.
  EXPECT_EQ(rows().size(), 1u);

  // A restore of the cloud record reloads the app.
  s->loginFacebook();
  w.sb.settle();
  dlg = w.sb.board.getScene("dialog.loginFacebook");
  ASSERT_TRUE(dlg);
  login.onRecoverySuccess(*dlg);
  w.sb.settle();
  EXPECT_EQ(opened.back(), "reload");
}

TEST_F(FriendListSceneTest, FetchedRowsAreRankedWithTrendsAgainstTheSnapshotAndTiesByUid) {
  signIn();
  // Now: A, the player, B, X, Y, C (Y and C tie; Y has the smaller uid). The snapshot had X first,
  // then A, B and C; neither the player nor Y.
  addAccounts({{300, "200001", "A", 10, 45, 0}, {301, "200002", "B", 10, 30, 0}, {302, "200003", "X", 10, 25, 0},
               {304, "200004", "C", 10, 20, 0}, {303, "200005", "Y", 10, 20, 0}});
  // The old order is X, A, B, C. The expected marks place the two newcomers behind it, Y fifth and
  // the player sixth. So A goes from 2 to 1 (gain 1), the player from 6 to 2 (gain 4), X from 1 to
  // 4 (loss 3) and C from 4 to 6 (loss 2), while B stays third and Y fifth without a mark.
  snapshot({{300, "200001", "A", 10, 40, 0}, {301, "200002", "B", 10, 30, 0}, {302, "200003", "X", 10, 50, 0},
            {304, "200004", "C", 10, 20, 0}});
  auto s = open();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->loading->msg->text(), "連線中");
  ASSERT_TRUE(listShown());
  w.sb.driver.advance(300);
  EXPECT_TRUE(s->tab->isVisible());
  EXPECT_EQ(s->tab->activeValue, "stage");
  const struct {
    const char* name;
    const char* trend;  // "" for no mark
    bool gain;
  } expect[] = {{"A", "1", true}, {"我", "4", true}, {"B", "", true}, {"X", "3", false}, {"Y", "", true}, {"C", "2", false}};
  const auto list = rows();
  ASSERT_EQ(list.size(), std::size(expect));
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expect[i].name);
    eng::Group& row = *list[i];
    EXPECT_EQ(textIn(row, "name"), expect[i].name);
    // The first three ranks have a medal and a bare number; from the fourth on there is no medal
    // and a point follows the number.
    EXPECT_EQ(textIn(row, "rank"), i < 3 ? std::to_string(i + 1) : std::to_string(i + 1) + ".");
    EXPECT_EQ(static_cast<bool>(partIn(row, "medal")), i < 3);
    EXPECT_EQ(textIn(row, "trend"), expect[i].trend);
    // Rows without a change have no arrow and skip this check; the mark's text above already tells
    // them apart.
    if (eng::DisplayPtr arrow = partIn(row, "trendArrow")) {
      EXPECT_EQ(arrow->yScale() < 0, !expect[i].gain) << "a loss turns the arrow upside down";
    }
  }
}

TEST_F(FriendListSceneTest, ValueColumnsPerTabAndStagesOutsideTheTable) {
  signIn();
  // Each row is one case of the stage column: 0 and 1 both show the name of stage 2, while 99 lies
  // beyond the table and 2.5 is no whole stage, so these two show nothing.
  cached({{100, "100008", "我", 30, 44, 0}, {300, "200001", "零", 12, 0, 7}, {301, "200002", "一", 11, 1, 0},
          {302, "200003", "遠", 10, 99, 0}, {303, "200004", "半", 9, 2.5, 0}});
  auto s = open();
  ASSERT_TRUE(listShown());
  // The name must not be empty, or the two comparisons with it could pass on rows that show no
  // stage at all.
  const std::string second = friendStageName(2);
  ASSERT_FALSE(second.empty());
  std::map<std::string, std::string> byName;
  for (const auto& row : rows()) byName[textIn(*row, "name")] = textIn(*row, "value");
  EXPECT_EQ(byName["零"], second);
  EXPECT_EQ(byName["一"], second);
  EXPECT_EQ(byName["遠"], "") << "no stage 99";
  EXPECT_EQ(byName["半"], "") << "not a whole stage";
  EXPECT_EQ(byName["我"], friendStageName(44));

  ASSERT_TRUE(w.sb.driver.tap("tab.lv"));
  w.sb.settle();
  ASSERT_EQ(rows().size(), 5u);
  // Changing the tab ranks the same rows anew: by level the player's 30 comes first and the 12
  // second.
  EXPECT_EQ(textIn(*rows()[0], "name"), "我");
  EXPECT_EQ(textIn(*rows()[1], "value"), "等級: 12");
  ASSERT_TRUE(w.sb.driver.tap("tab.collection"));
  w.sb.settle();
  EXPECT_EQ(textIn(*rows()[0], "value"), "收集品: 7");
  // The chosen tab is kept outside the scene, which is how a later visit can open on it.
  EXPECT_EQ(TMP()["friendList.tab.value"], "collection");
}

TEST_F(FriendListSceneTest, ReopeningShowsTheRememberedTabAtTheOwnRow) {
  signIn();
  // All 250 friends play; the social client asks for the first 200 of them. The player is 151st
  // by level.
  std::vector<Friend> friends;
  // The division is one of integers, so the first 150 friends have levels from 60 down to 45, all
  // above the player's 30, and the others have 20, below it. That puts the player at place 151,
  // index 150.
  for (int i = 1; i <= 250; ++i)
    friends.push_back({1000 + i, std::to_string(200000 + i), "友" + std::to_string(i), i <= 150 ? 60.0 - i / 10 : 20, 10, 0});
  addAccounts(friends);
  open();
  ASSERT_TRUE(listShown());
  // 200 friends and the player; the last 50 friends were never asked for.
  ASSERT_EQ(rows().size(), 201u);
  w.sb.settle();  // the tab bar faded in
  ASSERT_TRUE(w.sb.driver.tap("tab.lv"));
  w.sb.settle();
  // The scene has to be gone before the second visit, so that the tab and the place come from what
  // was remembered and not from a scene still alive.
  w.sb.board.gotoScene("home");
  w.sb.settle();
  ASSERT_FALSE(scene()) << "removed once left";

  auto s = open();
  ASSERT_TRUE(listShown());
  EXPECT_EQ(s->tab->activeValue, "lv");
  ASSERT_TRUE(s->activeScrollView);
  EXPECT_EQ(s->activeScrollView->id(), "scrollView_lv");
  const auto list = rows();
  ASSERT_EQ(textIn(*list[150], "name"), "我");
  // A row's y is its centre, so half the height is taken off to get its top edge. The list must
  // stop one row gap above that edge, and the scroll value is negative because the content moves
  // up.
  const double top = list[150]->y() - FriendListScene::kRowH / 2;
  EXPECT_NEAR(s->activeScrollView->getScrollXY().second, -(top - FriendListScene::kRowGap), 1);
  EXPECT_EQ(w.requestsFor("friend/get_list.php"), 1) << "the second visit took the cached list";
}

TEST_F(FriendListSceneTest, AMondaySnapshotOfLastWeekGivesWayAndNoRowShowsATrend) {
  signIn();
  cached({{100, "100008", "我", 30, 44, 0}, {300, "200001", "A", 10, 45, 0}});
  snapshot({{300, "200001", "A", 10, 1, 0}});
  // One second into Monday, the first moment of a new week.
  w.sb.rt.engine.wall().set(w.sb.rt.engine.wall().fromLocal({.year = 2026, .month = 12, .day = 28, .hour = 0}) + 1);
  // Sunday at 23:00 is only an hour and a second before the clock, yet it belongs to the week
  // before. The week's border decides here, not the snapshot's age.
  FRIENDLIST().lastRankListTime = w.sb.rt.engine.wall().fromLocal({.year = 2026, .month = 12, .day = 27, .hour = 23});
  // The helper stamped the list with Wednesday's time, which lies ahead of the clock just set, so
  // the stamp is moved to the new present.
  FRIENDLIST().lastFriendListTime = w.sb.rt.engine.wall().now();
  open();
  ASSERT_TRUE(listShown());
  ASSERT_EQ(rows().size(), 2u);
  for (const auto& row : rows()) EXPECT_EQ(textIn(*row, "trend"), "");
}

TEST_F(FriendListSceneTest, PicturesAreStaggeredPerRowAndLeavingCancelsThemAll) {
  signIn();
  // The same friend twice (a server reply may list one twice): each row keeps its own load.
  cached({{100, "100008", "我", 30, 44, 0}, {300, "200001", "A", 10, 45, 0}, {300, "200001", "A", 10, 45, 0},
          {301, "200002", "B", 10, 43, 0}});
  // Two seconds is far longer than the test needs to draw the rows and leave, so all four
  // downloads are still open when the scene goes.
  w.server.switches().setFault("graph/picture", {.kind = server::Fault::Kind::None, .delayMs = 2000});
  // Frames without waiting for the transfers: the photos stay under way.
  w.sb.board.gotoScene("friendList");
  ASSERT_TRUE(w.sb.stepUntil([&] { return scene() && !rows().empty(); }));
  auto s = scene();
  ASSERT_EQ(rows().size(), 4u);
  // The loads are kept by row and not by friend: the friend listed twice accounts for two of the
  // four.
  ASSERT_EQ(s->pictureLoads.size(), 4u) << "one load per drawn row";
  EXPECT_EQ(s->counterDelay, 3) << "rows drawn at once wait 0, 50, 100, 150 ms";
  // The photos are asked for one after another, 50 ms apart (to the frame).
  std::vector<double> askedAt;
  // The request count is compared before and after each frame, which gives every request the time
  // of the frame that sent it.
  for (int frame = 0; frame < 20 && askedAt.size() < 4; ++frame) {
    const int before = w.requestsFor("/picture");
    w.sb.driver.step();
    for (int n = before; n < w.requestsFor("/picture"); ++n) askedAt.push_back(w.sb.rt.engine.nowMs());
  }
  ASSERT_EQ(askedAt.size(), 4u) << "the listed-twice friend is asked for by each row";
  // Requests can only start on a frame, so a gap of 50 ms may be off by up to one frame; the half
  // millisecond covers rounding.
  for (std::size_t i = 1; i < askedAt.size(); ++i) EXPECT_NEAR(askedAt[i] - askedAt[i - 1], 50, eng::kFrameMs + 0.5) << i;
  EXPECT_NEAR(askedAt[3] - askedAt[0], 150, eng::kFrameMs + 0.5);

  // Leaving cancels every download under way; none lands afterwards.
  const auto kept = rows();
  w.sb.board.gotoScene("home");
  w.sb.driver.advance(50);
  EXPECT_TRUE(s->pictureLoads.empty());
  // Frames that wait for the transfers still in flight: a download left running would land its
  // file in the photo cache now.
  for (int i = 0; i < 5; ++i) w.step();
  // Still four, so no delayed load started after the scene was left.
  EXPECT_EQ(w.requestsFor("/picture"), 4);
  for (const auto& row : kept) EXPECT_FALSE(partIn(*row, "picture"));
  // The cache is checked on disk as well, because a download that went on would leave its file
  // there even with its row gone.
  for (const char* fbid : {"200001", "200002", "100008"}) {
    const PicPathInfo info = FACEBOOK().getPicPathInfo(fbid);
    ASSERT_TRUE(info.path);
    const auto file = fileLayer().getPath(*info.path, info.dir);
    EXPECT_FALSE(file && std::filesystem::exists(*file)) << fbid << ": every download was cancelled";
  }
}

TEST_F(FriendListSceneTest, PicturesLandInTheirOwnRowsAndATapOpensThePlayerCard) {
  signIn();
  cached({{100, "100008", "我", 30, 44, 0}, {300, "200001", "A", 10, 45, 0}, {300, "200001", "A", 10, 45, 0}});
  auto s = open();
  // All three rows are needed: if loads were shared by friend, one of the two A rows could stay
  // without its picture.
  ASSERT_TRUE(w.stepUntil([&] {
    const auto list = rows();
    return list.size() == 3u && partIn(*list[0], "picture") && partIn(*list[1], "picture") && partIn(*list[2], "picture");
  }, 600)) << "both rows of the listed-twice friend get a picture";
  for (const char* fbid : {"200001", "100008"}) {
    const PicPathInfo info = FACEBOOK().getPicPathInfo(fbid);
    const auto file = info.path ? fileLayer().getPath(*info.path, info.dir) : std::nullopt;
    EXPECT_TRUE(file && std::filesystem::exists(*file)) << fbid << ": the photo cache holds it";
  }
  ASSERT_TRUE(listShown());
  EXPECT_TRUE(s->pictureLoads.size() <= 3u);

  // Both A rows, with stage 45, stand before the player's 44, so the second row is uid 300.
  w.sb.driver.tap("scrollView_stage.row_2");
  w.sb.settle();
  ASSERT_FALSE(opened.empty());
  ASSERT_EQ(opened.back(), "dialog.showPlayer");
  EXPECT_EQ(shownWith.back().value("uid", 0), 300);
  EXPECT_TRUE(s->activeScrollView->isSleeping);
  // Closing the card runs the recording scene's beforeExit, which wakes the list; until then it
  // sleeps under the overlay.
  w.sb.board.hideOverlay();
  w.sb.settle();
  EXPECT_FALSE(s->activeScrollView->isSleeping) << "the card woke the list";
}

TEST_F(FriendListSceneTest, BackButtonAndBackKeyGoHome) {
  // The two ways out run in one test because leaving removes the scene, so the second pass opens a
  // new one.
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "back key" : "button");
    open();
    if (key)
      w.sb.driver.pressKey("back");
    else
      ASSERT_TRUE(w.sb.driver.tap("btnBack"));
    w.sb.settle();
    EXPECT_EQ(opened.back(), "home");
    EXPECT_FALSE(scene());
  }
}

TEST_F(FriendListSceneTest, Screenshot) {
  eng::device().setBackgroundColor(0.145, 0.145, 0.192);
  eng::Renderer renderer;
  // The hooks go in before the scene is opened, so that what it builds is known to this renderer.
  renderer.installHooks();
  signIn();
  user.data().stat["stage"] = 11;
  cached({{100, "100008", "我", 30, 11, 0}, {300, "200001", "林小華", 42, 12, 12}, {301, "200002", "陳大文", 12, 9, 3},
          {302, "200003", "王美玲", 25, 7, 8}, {303, "200004", "張志明", 8, 5, 1}, {304, "200005", "李佳穎", 19, 1, 0}});
  // The numbers are chosen to show both directions in the picture: 王美玲 falls from 1 to 4 and 林小華
  // rises from 2 to 1, while 陳大文 stays third without a mark.
  snapshot({{300, "200001", "林小華", 42, 10, 12}, {301, "200002", "陳大文", 12, 9, 3}, {302, "200003", "王美玲", 25, 14, 8},
            {303, "200004", "張志明", 8, 5, 1}, {304, "200005", "李佳穎", 19, 1, 0}});
  open();
  ASSERT_TRUE(listShown());
  // The last row asks for its photo last, so its picture is the one to wait for. The result is not
  // checked: if the picture never comes, the screenshot is taken without it.
  w.stepUntil([&] { return !rows().empty() && partIn(*rows().back(), "picture"); }, 600);
  w.sb.driver.advance(500);
  if (auto bar = findStatusBar()) bar->update(true);
  renderer.render(eng::stage(), true);
  const std::filesystem::path dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);
  // Only the writing of the file is checked; the image is compared with nothing.
  ASSERT_TRUE(renderer.screenshot((dir / "friend-list.png").string()));
}

}  // namespace
}  // namespace morvane::testing
