// From home through the profile to the settings and the redeem service, as a player goes, on the
// virtual clock, a restored record brought up through the start-up's reload back home.
#include <gtest/gtest.h>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/display/text_entry.hpp"
#include "engine/services/native.hpp"
#include "lib/_SERVER.hpp"
#include "lib/fileSystem.hpp"
#include "server/database.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/profile.hpp"
#include "src/intro.hpp"
#include "src/login.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/hexagon.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

// Runs the settings, redeem and mail restore flows against the world's own server. The fixture
// points the API at that server and registers the real dialogs, settings screens and reload scene.
// Both tests open the home scene, go through openSettings, and then read the outcome from the
// native alerts, the status bar and the player record. Sign-in or the uid must be in place before
// home opens, and each wait goes through until, which settles HTTP as well as stepping frames.
struct SettingsFlow : HomeWorld {
  // Uses the same data store as user; the base HomeWorld is built first, so w is ready here.
  Session& session = loadSession(*w.ds);

  SettingsFlow() {
    APP().env = "local";
    APP().url.api = w.server.apiBase();
    loadServer();
    registerHexagonModule();
    dialog::registerSystemDialogs();
    dialog::registerProfileDialog();
    dialog::registerSettingsScreens();
    // The reload keeps the snapshot folder through the game's file layer, which the start-up declares.
    declareGlobal("_FILE", std::make_shared<FILE>());
    registerReloadScene();
  }
  // Checks before each frame and once more after the last, so a condition met by the final step
  // still counts.
  bool until(const std::function<bool()>& done, int frames = 2400) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      eng::net::http().settle(APP().expire.http);
      driver().step();
    }
    return done();
  }
  bool shown(const std::string& name) {
    ScenePtr s = w.sb.board.getScene(name);
    return s && s->lifecycle == SceneDef::shown;
  }
  // Home, the profile tile, then "設定".
  void openSettings() {
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(driver().tap("'ui.tile.profile'"));
    ASSERT_TRUE(until([&] { return shown("dialog.profile"); }));
    ASSERT_TRUE(driver().tap("'src.dialog.profile'.groupBtn.btnSetting"));
    ASSERT_TRUE(until([&] { return shown("dialog.system.system"); }));
    EXPECT_TRUE(until([&] { return !w.sb.board.getScene("dialog.profile"); })) << "the settings replace the profile";
  }
  // from is the number of alerts before the action, so it is also the index of the first new one:
  // with 2 shown before, it waits for a third and reads entry 2. The remaining alerts are then
  // pressed away.
  std::string alertAfter(std::size_t from) {
    if (!until([&] { return eng::native().shownAlerts().size() > from; })) return "<no alert>";
    const std::string m = eng::native().shownAlerts()[from].message;
    while (eng::native().pressAlertButton(1)) {
    }
    return m;
  }
  // Each early exit returns its own marker text, so a failed comparison names the step that broke.
  std::string redeem(const std::string& code) {
    const std::string dialog = "'src.dialog.system.redeem'.dialog";
    if (!driver().tap("'src.dialog.system.system'.content.groupBtn.btnRedeem")) return "<no button>";
    if (!until([&] { return driver().find(dialog + ".field") != nullptr; })) return "<no field>";
    std::dynamic_pointer_cast<eng::TextEntry>(driver().find(dialog + ".field"))->setText("");
    driver().typeText(code);
    const std::size_t from = eng::native().shownAlerts().size();
    driver().tap(dialog + ".btnYes");
    const std::string m = alertAfter(from);
    // The dialog may still be open after the alert. It is closed and waited out, so the next call
    // finds the settings screen on top.
    if (shown("dialog.system.redeem")) driver().tap(dialog + ".btnNo");
    until([&] { return !w.sb.board.getScene("dialog.system.redeem"); });
    return m;
  }
};

TEST(Flow, SettingsRedeem) {
  SettingsFlow f;
  bool signedIn = false;
  SYNC([&] {
    // The body can suspend on the server, so signedIn is polled below. The data is synced only
    // when the sign-in neither errors nor fails.
    const SignResult r = f.session.signinGuest();
    signedIn = !r.isError && !r.isFailed && !syncAllData(r.serverData).isError;
  });
  ASSERT_TRUE(f.until([&] { return signedIn; }));
  f.v2 = false;
  f.open();
  f.openSettings();
  EXPECT_EQ(f.redeem("welcome100"), "兌換成功\n金幣: +100\n寶石: +5");
  std::shared_ptr<StatusBar> bar = findStatusBar();
  ASSERT_TRUE(bar);
  // The code adds 100 coins and 5 gems, so 300 and 5 mean the guest began with 200 and 0. The
  // labels are polled, as they may lag behind the record.
  EXPECT_TRUE(f.until([&] { return bar->groupCoin->text->text() == "300" && bar->groupGem->text->text() == "5"; }))
      << bar->groupCoin->text->text() << " / " << bar->groupGem->text->text();
  // A second use is refused and leaves the coins at 300.
  EXPECT_EQ(f.redeem("welcome100"), "兌換碼已經領取");
  EXPECT_EQ(f.user.data().coin(), 300);
}

TEST(Flow, InboxRestore) {
  SettingsFlow f;
  eng::device().setSimulator(false);
  eng::device().setSimulatedOs("ios");
  f.session.uid = "1";
  f.session.did = "1";
  f.user.data().attrs.set("uid", "1");
  f.user.save();
  f.v2 = false;
  f.open();
  f.openSettings();
  ASSERT_TRUE(f.driver().tap("'src.dialog.system.system'.content.groupBtn.btnMail"));
  const std::string row = "'src.dialog.system.mail'.content.scrollView.row2";
  ASSERT_TRUE(f.until([&] { return f.shown("dialog.system.mail") && f.driver().find(row + ".title") != nullptr; }));
  auto title = std::dynamic_pointer_cast<eng::Text>(f.driver().find(row + ".title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "新訊息：帳號資料還原");
  const std::size_t from = eng::native().shownAlerts().size();
  f.driver().advance(300);  // the list wakes once the inbox has come in
  ASSERT_TRUE(f.driver().tap(row));
  EXPECT_EQ(f.alertAfter(from), "資料還原成功");
  // The reload brings the restored record up and goes home.
  ASSERT_TRUE(f.until([&] { return f.w.sb.board.getScene("reload") != nullptr; }));
  // Looks the bar up on every call instead of holding one across the reload.
  const auto lvShown = [] {
    std::shared_ptr<StatusBar> bar = findStatusBar();
    return bar ? bar->groupLv->text->text() : "<no status bar>";
  };
  EXPECT_TRUE(f.until([&] {
    const auto& order = f.w.sb.board.displayOrder;
    return !order.empty() && order.front() != "src.reload" && f.home() && f.home()->lifecycle == SceneDef::shown &&
           lvShown() == "LV:9";
  }));
  EXPECT_EQ(lvShown(), "LV:9");
  EXPECT_EQ(f.user.data().coin(), 12000);
  EXPECT_EQ(f.user.data().attrs.get("uid"), "1");
  // Opens the server's own database file to see the backup row directly, not through the API.
  server::Database db(f.w.server.dataDir() + "/server.sqlite");
  const auto rows = db.query("SELECT src, userdata FROM backups WHERE uid = ?", {std::int64_t{1}});
  ASSERT_EQ(rows.size(), 1u) << "the record before the restore is kept";
  EXPECT_EQ(rows[0].at(0).value_or(""), "redeem");
  EXPECT_EQ(rows[0].at(1).value_or("").find("\"lv\":9"), std::string::npos) << "the backup is the record before";
}

}  // namespace
}  // namespace morvane::testing
