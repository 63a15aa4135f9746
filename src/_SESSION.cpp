/*
 * Keeps the player's identity, the switches and the match engine, and runs operations that other
 * modules add by name. loadSession registers those modules, wires the callbacks, mixes the
 * operations in and publishes the session as a global. load comes after that, since it uses the
 * callbacks and may run an operation: it reads the file, passes the switches on, then prepares the
 * rules, the user and the language. save writes back the fields that load reads.
 */
#include "src/_SESSION.hpp"

#include "engine/core/device.hpp"
#include "lib/_APP.hpp"
#include "lib/audioEx.hpp"
#include "src/_GS.hpp"
#include "lib/dialogs.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/game_record_net.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_SESSION/session_helper.hpp"
#include "src/ext/_SESSION/session_invite.hpp"
#include "src/ext/_SESSION/session_login.hpp"
#include "src/ext/live/live.hpp"
#include "src/ext/pve/pve.hpp"
#include "src/ext/pvf/duel_screens.hpp"
#include "src/ext/pvf/pvf.hpp"
#include "src/ext/_SESSION/session_quiz.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_SESSION";
constexpr const char* kFile = "_SESSION.es";

// The modules mixed in, in this order.
constexpr const char* kMixins[] = {"ext._SESSION.session_login", "ext._SESSION.session_quiz",
                                   "ext._SESSION.session_helper", "ext._SESSION.session_invite",
                                   "ext._SESSION.session_game"};

// Lets a saved switch be a number as well as a boolean: 0 is off, other numbers are on. Null is
// off, and any other type counts as on.
bool truthy(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  return !v.is_null();
}

}  // namespace

// Keeps only the address of ds, which must therefore outlive the session; load passes it to
// loadUser.
Session::Session(DS& ds) : ds_(&ds) {}

Session::~Session() = default;

// Throws instead of returning null, so callers need no check but must not ask before setMatch has
// installed an engine.
SessionGame& Session::match() const {
  if (!match_) throw ProgrammingError(kTag, "the match engine is not installed");
  return *match_;
}

// Replacing the engine destroys the previous one, so a reference obtained earlier from match()
// must not be used afterwards.
void Session::setMatch(std::unique_ptr<SessionGame> engine) { match_ = std::move(engine); }

Json Session::defaultSwitches() {
  return Json{{"sound", true}, {"music", true}, {"vibrate", true}, {"push", true},
              {"chat", true},  {"ad", true},    {"home_v2", true}};
}

// The contains test must come first, because reading a missing key of a const Json is undefined.
// An unknown switch counts as off.
bool Session::isSwitchOn(const std::string& name) const { return sys.contains(name) && truthy(sys[name]); }

void Session::load() {
  declareGlobal("_TMP", std::make_shared<Json>(Json::object()));

  const eng::Device& device = eng::device();
  model = device.model();
  os = device.platformName();
  osVersion = device.platformVersion();

  // When no object comes back, as on a first run, the block below is skipped and the identity and
  // switches keep the values they had.
  const Json saved = fileLayer().loadData(kFile, nullptr, "doc", true, true);
  if (saved.is_object()) {
    // A missing field or one that is not a string gives empty text, so a damaged file cannot make
    // load throw here.
    const auto textOf = [&](const char* name) {
      const auto it = saved.find(name);
      return it != saved.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    uid = textOf("uid");
    did = textOf("did");
    isLogin = saved.contains("isLogin") ? toNumber(saved["isLogin"]).value_or(0) : 0;
    // Defaults go in first and the saved switches are laid over them. A file holding only "music":
    // false leaves the other six on, and a switch added in a later build takes its default for
    // existing players.
    sys = defaultSwitches();
    if (const auto s = saved.find("sys"); s != saved.end() && s->is_object()) sys.update(*s);
    // Cleared first, so a file without "test" does not leave an earlier value standing.
    test.reset();
    if (const auto t = saved.find("test"); t != saved.end() && !t->is_null()) test = *t;
    env = textOf("env");
  }

  // The switches are passed on outside the block above, so the services are set even when nothing
  // was saved.
  setVibrateEnabled(isSwitchOn("vibrate"));
  if (setAudioEnabled) {
    setAudioEnabled("sound", isSwitchOn("sound"));
    setAudioEnabled("music", isSwitchOn("music"));
  }
  if (initLiveConfig) initLiveConfig();
  data::loadRule();

  // Reuses a user that is already declared, so references to it stay valid; otherwise one is
  // created on this session's data store.
  User& user = globals().peek("_USER") ? USER() : loadUser(*ds_);
  user.load();
  // Only a non-empty string changes the language; without one the current language stays.
  const Json lang = user.data().attrs.get("lang");
  if (lang.is_string() && !lang.get_ref<const std::string&>().empty()) setLanguage(lang.get<std::string>());

  // Runs after the rules and the user are loaded, so the operation can rely on both.
  if (has("initGame")) call("initGame");
  // The start-up loads the room layer before the session: it now reads this session's player,
  // device id and match record.
  if (globals().peek("_NET")) bindRoomLayer(NET());
}

void Session::save() {
  // Stamps the file with the current environment. After the next load, env tells which environment
  // wrote the file, which may not be the one now running.
  env = APP().env;
  Json file{{"uid", uid}, {"did", did}, {"isLogin", numberJson(isLogin)}};
  if (test) file["test"] = *test;
  file["env"] = env;
  file["sys"] = sys;
  fileLayer().saveData(kFile, file, "doc", true, true);
}

// An unknown name throws, so callers unsure whether an operation was mixed in ask has() first, as
// load does.
Json Session::call(const std::string& name, const Json& args) {
  const auto it = operations_.find(name);
  if (it == operations_.end()) throw ProgrammingError(kTag, "no operation " + name);
  // Runs a copy, so an operation that replaces its own entry in operations_ does not destroy the
  // function being executed.
  const Operation op = it->second;
  return op(*this, args);
}

void registerSessionModules() {
  const std::pair<const char*, void (*)(Session&)> modules[] = {
      {"src.ext._SESSION.session_login", installSessionLogin},
      {"src.ext._SESSION.session_quiz", installSessionQuiz},
      {"src.ext._SESSION.session_helper", installSessionHelper},
      {"src.ext._SESSION.session_invite", installSessionInvite},
      {"src.ext._SESSION.session_game", installSessionGame},
  };
  for (const auto& [path, install] : modules)
    registerModule(path, [install] { return std::any(std::function<void(Session&)>(install)); });
}

// Modules are registered before the mixins that need them, and the session is declared global
// last, so code that finds it sees every operation and callback in place.
Session& loadSession(DS& ds) {
  ModuleLoad loading;
  registerSessionModules();
  pve::registerPveModules();
  pvf::registerDuelScreenModules();
  live::registerLiveModules();
  pvf::registerPvfModules();
  auto session = std::make_shared<Session>(ds);
  // Uses the live configuration if one is already loaded and loads it otherwise; the choice is
  // made when load calls this, not here.
  session->initLiveConfig = [] { (findLiveConfig() ? *findLiveConfig() : loadLiveConfig()).init(); };
  // Achievements of a finished match go to the game service when it is loaded.
  session->unlockAchievement = [](const std::string& name) {
    if (GameService* gs = findGS()) gs->_unlockAchievement(name);
  };
  // The saved switches reach the audio service when it is loaded (start-up loads it first).
  session->setAudioEnabled = [](const std::string& channel, bool on) {
    if (globals().peek("_AUDIO")) AUDIO().setEnabled(channel, on);
  };
  for (const char* path : kMixins) mixin(*session, path);
  return declareGlobal("_SESSION", std::move(session));
}

Session& SESSION() { return singleton<Session>("_SESSION"); }

// Gives null instead of throwing when no session is declared. The pointer does not own the
// session, so look it up again rather than storing it.
Session* findSession() {
  const std::any* v = globals().peek("_SESSION");
  if (!v) return nullptr;
  const auto* p = std::any_cast<std::shared_ptr<Session>>(v);
  return p ? p->get() : nullptr;
}

}  // namespace morvane
