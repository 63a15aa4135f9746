// A guest on a fresh device restores the cloud record of the social account from the friends
// screen, as a player goes, on the virtual clock, through the start-up's reload back home.
#include <gtest/gtest.h>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "lib/_SERVER.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"
#include "server/database.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/dialog/message.hpp"
#include "src/friendList.hpp"
#include "src/intro.hpp"
#include "src/login.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

constexpr double kNow = 1700000000;

TEST(Flow, FriendsFacebookRestore) {
  HomeWorld f;
  Session& session = loadSession(*f.w.ds);
  APP().env = "local";
  APP().url.api = f.w.server.apiBase();
  loadServer();
  f.w.sb.rt.engine.wall().set(kNow);
  eng::device().setDeviceId("fresh-device-9");
  APP().facebook["simulatorAccessToken"] = "dev-token-100001";  // the simulator signs in as person 100001
  FACEBOOK().init();
  dialog::registerMessageDialogs();  // the real confirmation over the recording one
  dialog::registerLoginFacebookDialog();
  registerFriendListScene();
  // The reload keeps the snapshot folder through the game's file layer, which the start-up declares.
  declareGlobal("_FILE", std::make_shared<FILE>());
  registerReloadScene();
  const auto until = [&](const std::function<bool()>& done, int frames = 2400) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      eng::net::http().settle(APP().expire.http);
      f.w.sb.driver.step();
    }
    return done();
  };

  // A guest: a new account for this device with a record of its own.
  f.user.data().setCoin(42);
  bool signedIn = false;
  SYNC([&] {
    const SignResult r = session.signinGuest();
    signedIn = !r.isError && !r.isFailed && !syncAllData(r.serverData).isError;
  });
  ASSERT_TRUE(until([&] { return signedIn; }));
  const std::string guest = session.uid;
  ASSERT_FALSE(guest.empty());

  f.open();
  ASSERT_TRUE(f.driver().tap("'ui.tile.v2.friendList'"));
  ASSERT_TRUE(until([&] { return f.w.sb.board.getScene("friendList") && f.driver().find("'src.friendList'.btnLogin") &&
                                 f.driver().find("'src.friendList'.btnLogin")->isVisible(); }));
  ASSERT_TRUE(f.driver().tap("'src.friendList'.btnLogin"));
  const std::string card = "'src.dialog.loginFacebook'.choice.cardCloud";
  ASSERT_TRUE(until([&] { return f.driver().find(card + ".lblLv") != nullptr; }));
  auto lv = std::dynamic_pointer_cast<eng::Text>(f.driver().find(card + ".lblLv"));
  ASSERT_TRUE(lv);
  EXPECT_EQ(lv->text(), "等級:12");
  ASSERT_TRUE(until([&] { return f.driver().tap(card + ".btnUse"); }));
  ASSERT_TRUE(until([&] {
    ScenePtr c = f.w.sb.board.getScene("dialog.confirm");
    return c && c->lifecycle == SceneDef::shown;
  }));
  ASSERT_TRUE(f.driver().tap("'src.dialog.confirm'.btnYes"));
  // The reload brings the restored record up and goes home.
  ASSERT_TRUE(until([&] { return f.w.sb.board.getScene("reload") != nullptr; }));
  ASSERT_TRUE(until([&] {
    const auto& order = f.w.sb.board.displayOrder;
    return !order.empty() && order.front() != "src.reload" && f.home() && f.home()->lifecycle == SceneDef::shown;
  }));

  std::shared_ptr<StatusBar> bar = findStatusBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->groupLv->text->text(), "LV:12");
  EXPECT_EQ(session.uid, "5");
  server::Database db(f.w.server.dataDir() + "/server.sqlite");
  const auto rows = db.query("SELECT src, userdata FROM backups WHERE uid = ?", {static_cast<std::int64_t>(std::stoll(guest))});
  ASSERT_EQ(rows.size(), 1u) << "the guest's record is kept";
  EXPECT_EQ(rows[0].at(0).value_or(""), "facebook");
  EXPECT_NE(rows[0].at(1).value_or("").find("\"coin\":\"42\""), std::string::npos);
}

}  // namespace
}  // namespace morvane::testing
