// `_GS`: the platform's game service. On Android the service signs in silently, unlocks
// achievements by the ids the service assigned to this app (build settings) and keeps cloud
// snapshots; on iOS it unlocks achievements by their keys. In the simulator it is initialised at once
// and never connected, so unlocks and the list do nothing there.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "lib/base.hpp"

namespace morvane {

// The achievement keys, in the order of the build settings' table.
const std::vector<std::string>& achievementKeys();

class GameService {
 public:
  GameService();
  GameService(const GameService&) = delete;
  GameService& operator=(const GameService&) = delete;
  ~GameService();

  bool isInit = false;
  bool isConnected = false;
  bool isWaiting = false;
  // The last event of the platform ({isError: false} at first); `loadData` adds `data`.
  Json event = Json{{"isError", false}};
  // Android: achievement key to the service's id; a key without an id is never sent.
  std::map<std::string, std::string> achievementIds;

  // Initialises the service and, on Android, signs in silently once; returns at once.
  void init();
  void loginGoogle();
  bool checkConnected();
  // On the next frame; `onDone` runs when the platform has answered, whatever the answer.
  void _unlockAchievement(const std::string& key, std::function<void()> onDone = nullptr);
  void showAchievementList();
  void saveData(const std::string& name, const Json& value, bool encrypt);
  // The caller waits while `isWaiting`; the value is in `data` of `event`.
  void loadData(const std::string& name, const Json& def, bool encrypt);

 private:
  bool simulator() const;
  bool ios() const;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool signInTried_ = false;
};

// The Android achievement ids of the build settings ("gameServiceAchievements": key to id).
std::map<std::string, std::string> achievementIdsFromSettings(const Json& settings);

// Declares the global "_GS" (its ids from the settings of this run) and gives it.
GameService& loadGS();
// The global "_GS"; raises when it was not loaded.
GameService& GS();
// The game service when it is loaded, else null.
GameService* findGS();

}  // namespace morvane
