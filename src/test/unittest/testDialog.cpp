// "src.test.unittest.testDialog" and "src.test.unittest.testDialog2": dialogs opened one by one as
// overlays, each closed through the control a user would press (or hidden), and waited on until it
// is gone.
#include "engine/driver/driver.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/uiEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/stage.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// Thirty characters, ten numerals three times over, to fill titles and messages with long text.
const char* const kT30 = "零一二三四五六七八九零一二三四五六七八九零一二三四五六七八九";

// Returns only once the scene has reported "shown", so callers can press or hide at once.
ScenePtr open(const std::string& id, SceneParams params = {}) {
  ScenePtr scene = storyboard().showOverlay(id, std::move(params));
  assert_(scene != nullptr, id + " opens");
  scene->wait("shown");
  return scene;
}

// Presses the control at the id path inside the dialog, as a release would.
void press(Scene& scene, const std::string& path) {
  eng::DisplayPtr control = eng::findByPath(scene, path);
  auto* button = dynamic_cast<BaseButton*>(control.get());
  // A cast of a null pointer gives null, so a control that is not found and one that is no button
  // both fail here.
  assert_(button != nullptr, scene.id() + ": " + path + " is a button");
  button->trigger();
}

// One row: opens the dialog, closes it by the control (none: hides it, after `waitMs`), waits until
// it is gone.
void openAndClose(const std::string& id, const std::string& control, SceneParams params = {}, double waitMs = 0) {
  ScenePtr scene = open(id, std::move(params));
  if (waitMs > 0) WAIT(waitMs);
  if (control.empty())
    scene->hide();
  else
    press(*scene, control);
  // Waiting for "dead", not just for the hiding to start, keeps the next row from opening over a
  // dialog still on its way out; the local pointer keeps the scene alive to be waited on.
  scene->wait("dead");
}

SelfCheck row(std::string id, std::string control, SceneParams params = {}, double waitMs = 0) {
  // Captures copies, because the function runs after the factory that built it has returned. Each
  // run hands on its own copy of params, so openAndClose can move from it.
  return [=](SelfTestModule&) {
    openAndClose(id, control, params, waitMs);
    TEST_SUCCESS();
  };
}

SceneParams titled(const std::string& title, const std::string& msg) {
  return {.data = Json{{"title", title}, {"msg", msg}}};
}
// The texts go through _() when this is called, so call it from a running check, after init has
// set the language, not while the module is built.
SceneParams thanks() { return titled(_("感謝您的支持"), _("金幣:") + "123"); }

// The alert or the confirmation: closed by its button, then its second id, then again by hiding
// every overlay.
void messageRow(const std::string& id, const std::string& secondClose) {
  openAndClose("dialog." + id, "dialog.btnYes", thanks());
  // An empty secondClose, as the alert passes, makes openAndClose hide the dialog instead of
  // pressing a control.
  openAndClose("dialog." + id + "2", secondClose, titled(kT30, kT30));
  ScenePtr again = open("dialog." + id, thanks());
  storyboard().hideOverlay();
  again->wait("dead");
  TEST_SUCCESS();
}

void test_show_boss(SelfTestModule&) {
  const auto rows = data::stages(USER().ds());
  // Both facts are needed before rows[1] and quest.front() may be read.
  assert_(rows.size() >= 2 && !rows[1]->quest.empty(), "the second stage has quests");
  openAndClose("dialog.showBoss", "", {.data = Json{{"stage", rows[1]->code}, {"quest", rows[1]->quest.front()->id}}},
               300);
  TEST_SUCCESS();
}

// The strongbox rows also forget the grid module, so the next use builds it afresh.
SelfCheck safeRow(std::string id, std::string control) {
  return [=](SelfTestModule&) {
    openAndClose(id, control);
    // Comes after openAndClose has seen the dialog "dead", so the grid module is not dropped while
    // the dialog still shows.
    releaseUI("ui.safeList");
    TEST_SUCCESS();
  };
}

}  // namespace

// Belongs in a module's init, ahead of the first dialog: the texts built by thanks() depend on the
// language chosen here.
void prepareScreenChecks(const std::string& font, bool levelupSound) {
  SESSION().load();
  setLanguage("zh_tw");
  R().preloadBitmapFont("title");
  R().preloadBitmapFont(font);
  if (levelupSound) AUDIO().load("sound", "levelup", std::string("audio/levelup.mp3"));
}

std::shared_ptr<SelfTestModule> makeTestDialog() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testDialog");
  m->isTextBoxVisible = false;
  m->init = [](SelfTestModule&) { prepareScreenChecks("mono", false); };
  m->cleanup = [](SelfTestModule&) {};
  const std::string close = "fullscreenDialog.btnClose";
  // These parameters are built now, before init has run; kT30 is used as it stands, without _(),
  // so the language does not matter yet.
  m->check("test_collect", row("dialog.collect", "dialog.btnYes", titled(kT30, kT30)));
  m->check("test_giveup", row("dialog.giveup", "dialog.btnNo"));
  m->check("test_show_boss", test_show_boss);
  m->check("test_alert", [](SelfTestModule&) { messageRow("alert", ""); });
  m->check("test_confirm", [](SelfTestModule&) { messageRow("confirm", "dialog.btnNo"); });
  m->check("test_profile", row("dialog.profile", close));
  m->check("test_system", row("dialog.system.system", close));
  m->check("test_redeem", row("dialog.system.redeem", "dialog.btnNo"));
  m->check("test_shop", row("dialog.shop", close));
  m->check("test_shop_vendor", row("dialog.shopVendor", "dialog.btnClose"));
  m->check("test_avatar_list", row("dialog.avatarList", close));
  m->check("test_item_list", row("dialog.itemList", close));
  // No control to press: the dialog is shown for 300 ms, then hidden.
  m->check("test_webView", row("dialog.webView", "", {}, 300));
  m->check("test_beat_boss", row("dialog.beatBoss", "", {}, 300));
  m->check("test_safe_list", safeRow("dialog.safeList", close));
  m->check("test_safe_vendor", safeRow("dialog.safeVendor", "dialog.btnClose"));
  return m;
}

std::shared_ptr<SelfTestModule> makeTestDialog2() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testDialog2");
  m->isTextBoxVisible = false;
  m->init = [](SelfTestModule&) { prepareScreenChecks("droid", true); };
  m->cleanup = [](SelfTestModule&) {};
  m->check("test_chat", row("dialog.chat", "dialog.btnCancel"));
  // This button's path starts at the scene itself, not at a "dialog" part.
  m->check("test_reconnectRoom", row("dialog.reconnectRoom", "btnLeave"));
  m->check("test_unfinishedGame", row("dialog.unfinishedGame", "dialog.btnYes"));
  m->check("test_levelup", row("dialog.levelup", ""));
  // Gets an empty object as its data, not the default parameters the rows around it use.
  m->check("test_show_player", row("dialog.showPlayer", "dialog.btnClose", {.data = Json::object()}));
  m->check("test_sync_join_room", row("dialog.joinRoom", "fullscreenDialog.btnClose"));
  m->check("test_sync_account", row("dialog.loginFacebook", ""));
  return m;
}

}  // namespace morvane::unittest
