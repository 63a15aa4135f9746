/*
 * Builds the developer scenes whose buttons open other test scenes or turn the device into a test
 * account and start matchmaking. A role button hands a TestRole to playRole, which checks the
 * current player record first, then writes the role's identity into user and session, starts the
 * match record, adds the bot if there is one and shows the dialog. Registration depends on the
 * build settings alone, while opening a scene also checks the API base.
 */
#include "src/ext/test_match.hpp"

#include "engine/core/device.hpp"
#include "lib/_APP.hpp"
#include "lib/_BOT.hpp"
#include "lib/_NET.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/ext/live/bot_live.hpp"
#include "src/ext/pvf/bot_pvf_p1.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "[test_match]";
constexpr double kTitleTop = 40, kFirstButton = 110, kButtonGap = 56;

// An empty uid is no test account, even if one of the configured uids is empty too.
bool isTestUid(const std::string& uid) {
  const AppConfig& app = APP();
  return !uid.empty() && (uid == app.uid_1 || uid == app.uid_2 || uid == app.uid_3 || uid == app.uid_4);
}

void switchSounds() {
  Session& session = SESSION();
  session.sys["music"] = false;
  session.sys["sound"] = true;
  // The session settings are written in either case; the audio service is switched only if it
  // already exists.
  if (AudioService* audio = findAUDIO()) {
    audio->setEnabled("music", false);
    audio->setEnabled("sound", true);
  }
}

// Optional fields that the role leaves unset keep the value the record had before, so a role
// without coins plays with the purse of the previous one. The session's uid and did both take the
// role's uid.
void becomeUser(const TestRole& role) {
  User& user = USER();
  user.set("uid", role.uid);
  user.set("name", role.name);
  if (role.fbid) user.set("fbid", *role.fbid);
  // A code without an avatar row leaves the current avatar in place.
  if (role.avatar)
    if (auto row = data::findAvatar(user.ds(), *role.avatar)) user.data().avatar = row;
  if (role.coins) user.set("coin", *role.coins);
  Session& session = SESSION();
  session.uid = role.uid;
  session.did = role.uid;
}

}  // namespace

TestRole testRoomOpener(const std::string& mode, const std::string& avatar, const std::string& bot) {
  TestRole role{.uid = APP().uid_1, .name = "參賽者", .avatar = avatar, .quiet = true, .bot = bot};
  role.game.mode = mode;
  role.game.room = "tutor";
  role.game.music = "live_1";
  role.game.rlv = 3;
  role.game.rule = Json{{"round", 2}, {"time", 5}, {"bet", 0}};
  role.game.isAudience = false;
  role.game.iid = APP().iid;
  return role;
}

bool testScenesBuilt() {
  const AppConfig& app = APP();
  // An unset test flag counts as false, so a build has to opt in and name one of the two
  // environments.
  return app.test.value_or(false) && (app.env == "local" || app.env == "dev");
}

bool testScenesAllowed() { return testScenesBuilt() && !APP().isProductionUrl(APP().url.api); }

bool holdsTestAccount() {
  // Without a user object or a loaded record there is no account to overwrite. The peek comes
  // first so that USER() is called only when the object is there.
  if (!globals().peek("_USER") || !USER().hasRecord()) return true;
  const Json uid = USER().data().attrs.get("uid");
  // The uid may be stored as text or as a number; dump turns the number 12 into "12" so that it
  // compares with the configured strings. Other JSON types give an empty text, which counts as no
  // account.
  const std::string text = uid.is_string() ? uid.get<std::string>() : uid.is_number() ? uid.dump() : "";
  return text.empty() || isTestUid(text);
}

ScenePtr makeTestScene(const std::optional<std::string>& title, std::vector<TestButton> buttons) {
  if (!testScenesAllowed()) throw ProgrammingError(kTag, "test scenes are not for this build or server");
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  scene->on("onCreate", [title, buttons = std::move(buttons)](Scene& s) {
    loadUiKit();
    // A room layer that is already loaded is kept.
    if (!globals().peek("_NET")) loadNet();
    const eng::Device& device = eng::device();
    // Vertical positions count from the middle of the screen: with a content height of 480 the top
    // is -240, the title sits at -200, the first button at -130 and the second at -74.
    const double top = -device.actualContentHeight() / 2;
    auto bg = std::make_shared<eng::Rect>(device.actualContentWidth() + 4, device.actualContentHeight() + 4);
    bg->setId("bg");
    bg->setFillColor({0.08, 0.09, 0.13, 1});
    s.insert(bg);
    if (title) LABEL({.text = *title, .fontSize = 22.0, .set = {.y = top + kTitleTop, .id = "title", .parent = &s}});
    double y = top + kFirstButton;
    for (const TestButton& b : buttons) {
      // The handler holds its own copy of the press function; an empty one makes the tap do
      // nothing.
      auto button = ROUND_BUTTON({.onRelease = [press = b.press](eng::TouchEvent&) {
                                    if (press) press();
                                  },
                                  .width = 160,
                                  .height = 40,
                                  .text = b.label,
                                  .fontSize = 16.0,
                                  .bg = ColorValue{1, 1, 1, 0.2},
                                  .set = {.y = y, .id = b.id}});
      s.insert(button);
      y += kButtonGap;
    }
  });
  return scene;
}

void playRole(TestRole role) {
  if (!holdsTestAccount()) {
    ps(kTag, "the player record holds an account that is not a test account: nothing changed");
    return;
  }
  // Holds a copy of the role because the task below may run it after playRole has returned. The
  // identity is written before the match record and the dialog, so both start with the role's user
  // in place.
  const auto start = [role] {
    if (role.quiet) switchSounds();
    becomeUser(role);
    SESSION().match().initGame(role.game);
    if (role.bot) BOT().add("host", makeBot(*role.bot, "test_1"));
    storyboard().showOverlay("dialog.match");
  };
  // Without a bot no invite has to be reset, so the role starts at once in the caller.
  if (!role.bot) return start();
  SYNC(
      [start] {
        // The matchmaking then opens a new room under the test code.
        const HttpEvent e = SESSION().setInvite(Json{{"iid", APP().iid}, {"rid", 0}});
        // A failed reset is only logged; the role starts all the same.
        if (e.isError || e.isFailed) ps(kTag, "setInvite failed:", e.error);
        start();
      },
      "test_match:role");
}

void registerModeTestScenes() {
  // The menu's own path marks the whole set as registered, which makes a second call do nothing.
  if (!testScenesBuilt() || hasModule("src.ext.test_match")) return;
  live::registerLiveBots();
  pvf::registerPvfBot();
  registerSceneModule("src.ext.test_match", [] {
    // Capturing the bare pointer is enough, since the scene paths are string literals that live as
    // long as the program.
    const auto open = [](const char* scene) { return [scene] { storyboard().gotoScene(scene); }; };
    return makeTestScene(std::nullopt, {{"btnPVE", "PVE", open("src.ext.pve.test")},
                                        {"btnPVF", "PVF", open("src.ext.pvf.test")},
                                        {"btnLIVE", "LIVE", open("src.ext.live.test")}});
  });
  registerPveTestScene();
  registerPvfTestScene();
  registerLiveTestScene();
}

}  // namespace morvane
