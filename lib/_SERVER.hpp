// `_SERVER`: the game server's small calls that belong to no other module: the event and error logs
// (fire and forget), the check for a newer version in the stores, and another player's profile.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/httpEx.hpp"

namespace morvane {

struct AppVersionCheck {
  std::string result;   // "new_version" or "no_new_version"
  Json version = 0;     // the store's version with "new_version", else 0
};

// The parts of another player's record that the player card shows.
struct PlayerProfile {
  double lv = 0;
  std::vector<std::pair<double, double>> c1;  // [correct, wrong] per question category, in order
};

class ServerCalls {
 public:
  // The signed-in player's user id, sent with every log line; the player record installs it.
  // Without it (or while it gives nothing) the logs go without `uid`.
  std::function<std::optional<std::string>()> playerUid;

  // With one argument the argument is the content and the tag is "".
  void logEvent(const Json& content);
  void logEvent(const std::string& tag, const Json& content);
  void logError(const Json& content);
  void logError(const std::string& tag, const Json& content);
  // The crash report of an unhandled error: logError with the tag "crash" and the app's version, the
  // device's model, platform and platform version, the message and the stack trace.
  void logCrash(const eng::ErrorInfo& error);

  // Inside a task; waits for the slot's request. Every failure gives "no_new_version" and 0.
  AppVersionCheck checkAppVersion();

  // `onComplete` gets the HttpEvent; `data` of its JSON is the text of the player's packed record.
  std::optional<HttpStart<HttpOptions>> getPlayerProfile(const std::string& uid, HttpCallback onComplete);

 private:
  void postLog(const char* name, const char* file, const std::string& tag, const Json& content);
};

// The level and category pairs of a profile reply that succeeded; nothing when the event is a
// failure or the record cannot be read. `data` may be the record's JSON text or the record itself,
// and each pair may hold numbers or numeric texts.
std::optional<PlayerProfile> readPlayerProfile(const HttpEvent& event);

// Declares the global "_SERVER" and gives it.
ServerCalls& loadServer();
// The global "_SERVER"; raises when it was not loaded.
ServerCalls& SERVER();

}  // namespace morvane
