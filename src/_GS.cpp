/*
 * Puts the platform's game service behind flags that callers poll: `init` and `loadData` set
 * `isWaiting`, and a later callback fills `event` and clears the flag. `init` has to succeed
 * first; outside iOS it goes on to a sign-in. After that `checkConnected` guards unlocking, the
 * achievement list, saving and loading. The callbacks hold a weak pointer to `alive_` and return
 * if the service was destroyed before the answer came.
 */
#include "src/_GS.hpp"

#include "engine/core/device.hpp"
#include "engine/core/timer.hpp"
#include "engine/services/game_services.hpp"
#include "lib/_APP.hpp"
#include "lib/cipher.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

void logEvent(const std::string& what, const eng::GameServiceEvent& e) {
  if (!logEnabled()) return;
  logText("[_GS] " + what + ": " + (e.isError ? "error " + e.errorMessage : std::string("ok")));
}

Json eventJson(const eng::GameServiceEvent& e) {
  Json j{{"name", e.name}, {"isError", e.isError}};
  if (e.isError) j["errorMessage"] = e.errorMessage;
  return j;
}

}  // namespace

const std::vector<std::string>& achievementKeys() {
  static const std::vector<std::string> keys = {
      "ans_5",   "ans_6",    "ans_7",    "ans_8",    "ans_9",    "ans_10",   "skill_6",  "skill_12", "skill_18",
      "skill_24", "skill_30", "skill_36", "coll_10",  "coll_25",  "coll_50",  "coll_75",  "coll_100", "coll_125",
      "coll_150", "coll_175", "coll_200", "win_20",   "win_100",  "win_200",  "win_300",  "win_500",  "win_800",
      "iap"};
  return keys;
}

std::map<std::string, std::string> achievementIdsFromSettings(const Json& settings) {
  std::map<std::string, std::string> ids;
  const auto it = settings.find("gameServiceAchievements");
  if (it == settings.end() || !it->is_object()) return ids;
  // Walks the known keys, not the settings, so an unlisted key is ignored. With {"ans_5": "x1",
  // "ans_6": "", "other": "y"} the result holds only ans_5; a missing, empty or non-string id
  // looks the same to `_unlockAchievement`: no entry.
  for (const std::string& key : achievementKeys())
    if (auto v = it->find(key); v != it->end() && v->is_string() && !v->get<std::string>().empty())
      ids[key] = v->get<std::string>();
  return ids;
}

GameService::GameService() = default;
GameService::~GameService() { *alive_ = false; }

bool GameService::simulator() const { return eng::device().isSimulator(); }
bool GameService::ios() const { return eng::device().isIos(); }

void GameService::init() {
  isWaiting = true;
  isInit = false;
  isConnected = false;
  // Reset before the request, so that an error left from an earlier call is not read as the answer
  // to this one.
  event = Json{{"isError", false}};
  if (simulator()) {
    isInit = true;
    isWaiting = false;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  eng::gameServices().init([this, alive](const eng::GameServiceEvent& e) {
    if (alive.expired()) return;
    event = eventJson(e);
    logEvent("init", e);
    if (e.isError) {
      isWaiting = false;
      return;
    }
    // On iOS the answer to the initialisation already counts as the connection, so no login
    // follows and the wait ends here.
    if (ios()) {
      isInit = true;
      isConnected = true;
      isWaiting = false;
      return;
    }
    if (isInit) return;  // the first answer only
    isInit = true;
    loginGoogle();
  });
}

void GameService::loginGoogle() {
  // One silent try per start.
  if (signInTried_) return;
  signInTried_ = true;
  std::weak_ptr<bool> alive = alive_;
  eng::gameServices().login(false, [this, alive](const eng::GameServiceEvent& e) {
    if (alive.expired()) return;
    event = eventJson(e);
    logEvent("login", e);
    if (!e.isError) isConnected = eng::gameServices().isConnected();
    // Cleared after a failed login too: whoever waits for `init` goes on and learns from
    // `isConnected` whether the sign-in worked.
    isWaiting = false;
  });
}

bool GameService::checkConnected() {
  if (!isInit || simulator()) return false;
  // Outside iOS the state is asked again on each call, so a connection lost after the login is
  // noticed. On iOS the value set by `init` stands.
  if (!ios()) isConnected = eng::gameServices().isConnected();
  return isConnected;
}

// `onDone` is not called when there is no connection, or on Android when the key has no id, so a
// caller must not depend on it to continue.
void GameService::_unlockAchievement(const std::string& key, std::function<void()> onDone) {
  if (!checkConnected()) return;
  std::weak_ptr<bool> alive = alive_;
  const bool onIos = ios();
  // After the calling step: a one-shot engine timer, unscaled.
  eng::after(1, [this, alive, key, onIos, onDone = std::move(onDone)](const eng::TimerEvent&) {
    if (alive.expired()) return;
    auto answered = [alive, key, onDone](const eng::GameServiceEvent& e) {
      if (alive.expired()) return;
      logEvent("unlock " + key, e);
      if (onDone) onDone();
    };
    if (onIos) {
      eng::gameServices().unlock(key, 100, true, answered);
      return;
    }
    const auto id = achievementIds.find(key);
    if (id == achievementIds.end()) {
      if (logEnabled()) logText("[_GS] unlock: no id for " + key);
      return;
    }
    eng::gameServices().unlockAchievement(id->second, answered);
  });
}

void GameService::showAchievementList() {
  if (!checkConnected()) return;
  eng::gameServices().showAchievements();
}

// Does not touch `isWaiting` or `event`: the caller gets no result, and a failed open or write
// shows only in the log. The write is nested in the answer to the open because the snapshot has to
// be open first.
void GameService::saveData(const std::string& name, const Json& value, bool encrypt) {
  if (!checkConnected()) return;
  std::string text = value.dump();
  if (encrypt) text = opensslEncode(std::string_view(text)).value_or("");
  if (ios()) return;
  std::weak_ptr<bool> alive = alive_;
  eng::gameServices().openSnapshot(name, true, [alive, name, text](const eng::GameServiceEvent& e) {
    if (alive.expired()) return;
    if (e.isError) {
      logEvent("saveData open " + name, e);
      return;
    }
    eng::gameServices().writeSnapshot(name, text, "Save slot: " + name, [alive, name](const eng::GameServiceEvent& w) {
      if (!alive.expired() && w.isError) logEvent("saveData write " + name, w);
    });
  });
}

// `data` is not always there afterwards: without a connection `event` has only isError true, and
// on iOS only isError false. `encrypt` must match the value used when saving.
void GameService::loadData(const std::string& name, const Json& def, bool encrypt) {
  isWaiting = true;
  event = Json{{"isError", false}};
  if (!checkConnected()) {
    event = Json{{"isError", true}};
    isWaiting = false;
    return;
  }
  if (ios()) {
    isWaiting = false;
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  eng::gameServices().openSnapshot(name, false, [this, alive, name, def, encrypt](const eng::GameServiceEvent& e) {
    if (alive.expired()) return;
    if (e.isError) {
      logEvent("loadData open " + name, e);
      // A snapshot that cannot be opened yields the default while isError stays false, so the
      // caller handles it like a normal load.
      event["data"] = def;
      isWaiting = false;
      return;
    }
    eng::gameServices().readSnapshot(name, [this, alive, def, encrypt](const eng::GameServiceEvent& r) {
      if (alive.expired()) return;
      std::optional<std::string> text;
      if (!r.isError) text = r.data;
      if (text && encrypt && !text->empty()) text = opensslDecode(std::string_view(*text));
      // A failed read, a failed decode, text that is not JSON and a stored null all end as the
      // default.
      Json value = text ? parseJson(*text) : Json();
      event["data"] = value.is_discarded() || value.is_null() ? def : value;
      isWaiting = false;
    });
  });
}

GameService& loadGS() {
  ModuleLoad loading;
  auto gs = std::make_shared<GameService>();
  // The ids are filled in before the object becomes the global, so no user of `_GS` sees an empty
  // table that is filled later.
  gs->achievementIds = achievementIdsFromSettings(readSettings());
  return declareGlobal("_GS", std::move(gs));
}

GameService& GS() { return singleton<GameService>("_GS"); }

GameService* findGS() {
  const std::any* v = globals().peek("_GS");
  // The pointer form of any_cast gives null for a wrong type and does not throw, so this lookup
  // can be used where the service is optional.
  const auto* p = v ? std::any_cast<std::shared_ptr<GameService>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
