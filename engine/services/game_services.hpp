// The platform's game service as a fake that records every call and that tests script. Android:
// initialisation, silent or interactive sign-in, achievements by the service's ids, the achievement
// screen and cloud snapshots. iOS: initialisation, achievements by identifier with a completion
// percentage and banner, and the achievements view. Every answer reaches its callback on the loop at
// the next frame, never inside the call.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

struct GameServiceEvent {
  std::string name{};        // "init", "login", "unlockAchievement", "open", "write", "read"
  bool isError = false;
  std::string errorMessage{};
  std::string data{};        // read: the snapshot's contents
};

struct GameServiceCall {
  std::string name;                 // "init", "login", "isConnected", "unlockAchievement", "unlock", ...
  std::vector<std::string> args{};  // login: userInitiated; unlock: identifier, percent, banner; snapshots: name ...
};

// One cloud snapshot.
struct CloudSnapshot {
  std::string contents{};
  std::string description{};
};

class GameServices {
 public:
  explicit GameServices(Engine& engine);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  using Callback = std::function<void(const GameServiceEvent&)>;

  // --- both platforms
  void init(Callback cb);
  void showAchievements();

  // --- Android
  void login(bool userInitiated, Callback cb);
  bool isConnected();
  void unlockAchievement(const std::string& achievementId, Callback cb);
  // Opens the snapshot `name` (made when missing and `create`); a failure when it cannot.
  void openSnapshot(const std::string& name, bool create, Callback cb);
  // Writes the contents into the open snapshot and saves it with the description.
  void writeSnapshot(const std::string& name, const std::string& contents, const std::string& description, Callback cb);
  // Reads the open snapshot's contents into `data` of the answer.
  void readSnapshot(const std::string& name, Callback cb);

  // --- iOS
  void unlock(const std::string& identifier, double percentComplete, bool showsCompletionBanner, Callback cb);

  // --- scripting
  void setInitFails(bool on) { initFails_ = on; }
  void setLoginFails(bool on) { loginFails_ = on; }
  void setUnlockFails(bool on) { unlockFails_ = on; }
  void setSnapshotFails(bool on) { snapshotFails_ = on; }
  // The service's own connection state (a sign-in that succeeds sets it; the user may sign out).
  void setConnected(bool on) { connected_ = on; }
  std::map<std::string, CloudSnapshot>& snapshots() { return snapshots_; }

  // --- records
  const std::vector<GameServiceCall>& calls() const { return calls_; }
  int count(const std::string& name) const;
  // The achievements the service unlocked (Android ids or iOS identifiers), in order.
  const std::vector<std::string>& unlocked() const { return unlocked_; }

 private:
  void answer(Callback cb, GameServiceEvent e);
  void pump();

  Engine& engine_;
  ListenerId pump_ = 0;
  bool initFails_ = false, loginFails_ = false, unlockFails_ = false, snapshotFails_ = false;
  bool connected_ = false;
  std::map<std::string, CloudSnapshot> snapshots_;
  std::vector<std::string> open_;
  std::deque<std::function<void()>> pending_;
  std::vector<GameServiceCall> calls_;
  std::vector<std::string> unlocked_;
};

// The current engine's game service.
GameServices& gameServices();

}  // namespace eng
