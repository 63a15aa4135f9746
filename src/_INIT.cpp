/*
 * Brings the program from loaded libraries to its first scene. runInitScript sets up the
 * listeners, the scene manager's hooks and the fonts, loads the shared modules, and leaves the
 * rest to a task that ends in gotoFirstScene. The hooks stay active after that: key events go
 * through developerKey and scene names through startUpSceneId. Both look the session up on each
 * call and cope with there being none yet.
 */
#include "src/_INIT.hpp"

#include <map>

#include "engine/core/device.hpp"
#include "engine/input/memory_warning.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_APP.hpp"
#include "lib/_CMD.hpp"
#include "lib/_DEF.hpp"
#include "lib/_NET.hpp"
#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_helper.hpp"
#include "src/ext/_THEME.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/test_match.hpp"
#include "src/loading.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "[_INIT]";

// Decides whether a helper's result consumes the key: null, false and 0 do not, while a string,
// array or object does, even an empty one.
bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return !v.is_null();
}

// The key hook turns developerKey's "nothing" into false, so an unhandled key and a refused one
// look the same to the scene manager.
void installHooks() {
  Storyboard& board = storyboard();
  board.onAndroidBack = [](const eng::KeyEvent&) { return true; };
  board.onKey = [](const eng::KeyEvent& e) { return developerKey(e).value_or(false); };
  board.onGetSceneId = startUpSceneId;
}

void setDesktopFonts() {
  const std::string& platform = eng::device().platformName();
  // A Mac host gets the fallback font only while OS() reports android; a Windows host gets it
  // whatever OS() reports.
  if (platform == "Win" || (platform == "Mac OS X" && OS() == "android"))
    setFont({.normal = "Droid Sans Fallback", .bold = "Droid Sans Fallback"});
}

void loadSharedModules() {
  loadDef();
  loadCmd();
  declareGlobal("_JSON", std::make_shared<JsonCodec>());
  loadUtil();
  globals().global("_DS");  // declared by the helper layer
  loadNet();
  loadServer();
  loadTheme();
  registerModeTestScenes();  // test builds only
  eng::Fx::setDebug(false);
  eng::Fx::startUpdates();
}

// The module is looked up under the path getSceneId gives, which may differ from the name, while
// gotoScene still receives the name. With no such module the task ends with a log line and no
// scene change.
void gotoFirstScene() {
  const std::string& startup = APP().startup;
  Storyboard& board = storyboard();
  const auto ids = board.getSceneId(startup);
  if (!ids || !hasModule(ids->path)) {
    ps(kTag, "no scene module for the first scene:", startup);
    return;
  }
  board.gotoScene(startup);
}

// Writes the identity to the user record and the session together so the two agree; did takes the
// uid as well. The session fields reach its file only at the next Session::save.
void switchAccount(const TestAccount& account) {
  User& user = USER();
  user.set("uid", account.uid);
  user.set("fbid", account.fbid);
  user.set("name", account.name);
  Session& session = SESSION();
  session.uid = account.uid;
  session.did = account.uid;
  ps("set user as uid:" + account.uid);
  showTempLabel("uid=" + account.uid);
}

}  // namespace

std::optional<Json> JsonCodec::decode(std::string_view text) const {
  // The false argument makes the parser return a discarded value instead of throwing. The text
  // "null" is valid JSON, so it gives a Json null rather than nothing.
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return v;
}

std::optional<std::string> developerAction(const std::string& key) {
  static const std::map<std::string, std::string> table = {  // a constant table, not state
      {"h", "show_help"},    {"p", "show_particle_info"}, {"v", "show_r"},         {"i", "show_info"},
      {"s", "show_stat"},    {"g", "show_game"},          {"k", "show_screen_locker"},
      {"w", "save_snapshot"}, {"l", "load_snapshot"},     {"r", "reset_user"},     {"u", "upload_user"},
      {"o", "show_cowork"},  {"a", "simulator"},          {"t", "release_check"},  {"x", "export_rule"},
  };
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<TestAccount> testAccount(const std::string& key) {
  const AppConfig& app = APP();
  if (key == "1") return TestAccount{app.uid_1, app.fbid_1, app.name_1};
  if (key == "2") return TestAccount{app.uid_2, app.fbid_2, app.name_2};
  if (key == "3") return TestAccount{app.uid_3, app.fbid_3, app.name_3};
  if (key == "4") return TestAccount{app.uid_4, app.fbid_4, app.name_4};
  return std::nullopt;
}

std::optional<bool> developerKey(const eng::KeyEvent& event) {
  if (!IS_SIMULATOR()) return false;
  if (event.phase != "down") return std::nullopt;
  if (const auto action = developerAction(event.keyName)) {
    Session* session = findSession();
    // Session::call throws for an unknown operation, so has() is asked first.
    if (!session || !session->has("helper")) return std::nullopt;
    const Json result = session->call("helper", *action);
    // A null result means the action has no opinion and gives nothing; an explicit false is passed
    // on as false.
    if (result.is_null()) return std::nullopt;
    return truthy(result);
  }
  if (const auto account = testAccount(event.keyName)) {
    // switchAccount writes to both the user and the session, so both must exist, and the user must
    // already hold a record.
    if (!findSession() || !globals().peek("_USER") || !USER().hasRecord()) return std::nullopt;
    switchAccount(*account);
    return true;
  }
  return std::nullopt;
}

// Only "src.home" is ever redirected: with the switch home_v2 on, the first field keeps the old
// name and the second becomes "src.home_v2". Without a session, or with the switch off, both
// fields are the name passed in.
SceneId startUpSceneId(const std::string& name) {
  if (name == "src.home") {
    const Session* session = findSession();
    if (session && session->isSwitchOn("home_v2")) return {"src.home", "src.home_v2"};
  }
  return {name, name};
}

void runInitScript() {
  eng::memoryWarnings().onWarning([] {});
  eng::engine().onUnhandledError([](const eng::ErrorInfo& error) {
    // The listener is installed before the shared modules load, so an error may arrive while
    // _SERVER is still undeclared; such an error is not logged here.
    if (globals().peek("_SERVER")) SERVER().logCrash(error);
  });
  installHooks();
  setDesktopFonts();
  loadSharedModules();
  SYNC([] {
    loadFacebook().init();
    const AppConfig& app = APP();
    if (app.isShowScreenLocker.value_or(false))
      if (auto& blocker = uiCore().blocker) blocker->setAlpha(0.5);
    if (app.startup != "loading") runStartUpDuties();
    gotoFirstScene();
  }, "_INIT");
}

}  // namespace morvane
