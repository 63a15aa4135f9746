// `_SESSION`: this device's session: who is signed in under which device id, the system switches,
// and what lives only for the run (the rematch series, banned invite codes, the match record). Its
// `load` brings the game state up; sign-in (src/ext/_SESSION/session_login) and the other modules
// under src/ext/_SESSION/ are mixed in after its own operations.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lib/_DS.hpp"
#include "lib/httpEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

class SessionGame;

// The result of the recovery check and of the sign-in calls: on a failure the HTTP event itself,
// else `result` and a copy of the reply's data.
struct SignResult : HttpEvent {
  std::string result;
  Json serverData = nullptr;
  bool canRecovery = false;
  bool canRecoveryFB = false;
};

// What `getQuiz` takes; an absent option keeps the rule's value. `qid` and `qlv` are texts or lists
// (joined with ",").
struct QuizOptions {
  std::optional<std::string> qdb{}, mode{};
  Json qid = nullptr, qlv = nullptr;
  std::optional<int> round{}, time{};
};

// What `loadJar` gives: on success `isError` false and the jar (four lists of question ids, one per
// level); on a failure the request's event or the format failure.
struct JarResult : HttpEvent {
  Json jar = nullptr;
};

// What `getErrorMessage` gives for an alert.
struct ErrorMessage {
  Json icon;  // {texture, wh}
  std::string title;
  std::string message;
};

class Session {
 public:
  // An operation added by a mixed-in module, on free-form data.
  using Operation = std::function<Json(Session&, const Json& args)>;

  explicit Session(DS& ds);
  ~Session();

  // Saved in "_SESSION.es".
  std::string uid;
  std::string did;
  double isLogin = 0;
  std::optional<Json> test;  // carried from the saved file, never set by the game
  std::string env;
  Json sys = defaultSwitches();
  // Filled at every load.
  std::string model, os, osVersion;
  // Only for the run.
  Json series = Json{{"total", 0}};
  Json banInviteList = Json::object();
  // The current match record, also `_GAME`; the match engine replaces it at every `initGame`.
  std::shared_ptr<GameRecord> game;

  // Services of other subsystems that `load` calls when they are installed: the audio channels and
  // the room settings.
  std::function<void(const std::string& channel, bool on)> setAudioEnabled;
  std::function<void()> initLiveConfig;
  // Unlocks the platform achievement of that name (the game service); nothing while none is installed.
  std::function<void(const std::string& name)> unlockAchievement;

  // Brings the game state up: scratch table, session file, switches, room settings, rule table,
  // player record, text language, a fresh match record.
  void load();
  // Sets `env` to the build's tag and writes the session file.
  void save();
  static Json defaultSwitches();
  bool isSwitchOn(const std::string& name) const;

  // Sign-in and account linking (src/ext/_SESSION/session_login).
  void setTestDid(const std::string& did);
  std::string getDeviceId() const;
  static ErrorMessage getErrorMessage(const Json& record);
  static ErrorMessage getErrorMessage(const ResultRecord& record);
  SignResult checkRecovery();
  SignResult signinGuest(std::optional<std::string> did = std::nullopt);
  SignResult signinDevice(std::optional<std::string> did = std::nullopt);
  SignResult signinFacebook(const Json& profile, std::optional<std::string> did = std::nullopt);
  SignResult login(std::optional<std::string> uid = std::nullopt, std::optional<std::string> did = std::nullopt);
  // `btoken`: the profile's business token, which lets the server hand the bound record to a device
  // that is not bound to the account yet.
  SignResult checkFacebook(const Json& fbid, const std::string& btoken = "");
  HttpEvent linkFacebook(const Json& profile, bool overwrite);
  // A refused reply (bad `uid` or `userdata`) gives the error and changes nothing.
  ResultRecord restoreFromRedeem(const Json& reply);
  HttpEvent lockUser();
  HttpEvent unlockUser();

  // Invite codes (src/ext/_SESSION/session_invite). Each waits on the HTTP slot and gives its event;
  // every request carries the room password of `_LIVE_CONFIG`.
  HttpEvent setInvite(const Json& fields);
  HttpEvent getInvite(const std::string& iid);
  HttpEvent acceptInvite(const std::string& iid, const Json& rid);
  HttpEvent rejectInvite(const std::string& iid);
  // Shares the current match's invite link; nothing without a digits-only code.
  void shareInvite();

  // Question fetching (src/ext/_SESSION/session_quiz). Inside a task: each waits on the HTTP slot.
  // Fetches the current match's questions (and in stage mode the opponent) into the match record and
  // gives that record with `isError`, `errorTitle` and `errorMsg` set. An unknown mode raises.
  std::shared_ptr<GameRecord> getQuiz(const QuizOptions& options = {});
  // The bank's saved jar, else the downloaded one (saved on success).
  JarResult loadJar(const std::string& qdb);
  // Draws `count` ids (one per round, levels from the list, "*" or none for all four) out of the jar,
  // saves it and gives them joined with ","; nothing without a jar.
  std::optional<std::string> getReservedIdFromJar(const std::string& qdb, int count, const Json& levels, Json* jar);
  // Downloads each logo into the logo cache; name to local path (in the temporary folder) of each obtained.
  Json downloadQuizLogo(const std::string& qdb, const Json& names);
  // Chat rows keyed by their time: four elements give {time, win, draw, lose}, two {time, msg}.
  static Json formatChat(const Json& rows);

  void define(const std::string& name, Operation op) { operations_[name] = std::move(op); }
  bool has(const std::string& name) const { return operations_.contains(name); }
  Json call(const std::string& name, const Json& args = nullptr);

  DS& ds() const { return *ds_; }

  // The match engine (src/ext/_SESSION/session_game) on `game` and `series`; raises before it is
  // installed.
  SessionGame& match() const;
  void setMatch(std::unique_ptr<SessionGame> engine);

 private:
  DS* ds_;
  std::map<std::string, Operation> operations_;
  std::unique_ptr<SessionGame> match_;
};

// A record decoded from a reply's `userdata`: the JSON text of an object; nothing otherwise.
std::optional<Json> recordFromReply(const Json& userdata);
// The error of a reply whose record cannot be used ("伺服器回應格式錯誤"), on the reply's event.
HttpEvent invalidReply(HttpEvent event);

// Makes the five modules under src/ext/_SESSION/ loadable by their paths.
void registerSessionModules();
// Builds `_SESSION` on the data sets: the five modules mixed in, the global "_SESSION" declared.
Session& loadSession(DS& ds);
// The global "_SESSION"; raises when it was not loaded.
Session& SESSION();
// The session when it is loaded, else null.
Session* findSession();

}  // namespace morvane
