/*
 * Records calls, changes the scripted service state inside them and delays only the answers. Calls
 * that take a callback work out their result at once and hand it to answer(), which queues it;
 * pump(), registered with the engine, delivers the queue. The connection or a snapshot can
 * therefore change before the callback hears of it. A snapshot has to be opened by name before it
 * can be read or written.
 */
#include "engine/services/game_services.hpp"

#include <algorithm>

#include <cmath>
#include <string>

namespace eng {

GameServices::GameServices(Engine& engine) : engine_(engine) {
  // The lambda holds a bare this, so the destructor has to remove the pump.
  pump_ = engine_.addPump([this] { pump(); });
}

GameServices::~GameServices() { engine_.removePump(pump_); }

void GameServices::init(Callback cb) {
  calls_.push_back({"init"});
  // The failure switch is read now; flipping it before the next frame does not alter an answer
  // already queued.
  answer(std::move(cb), {.name = "init", .isError = initFails_, .errorMessage = initFails_ ? "init failed" : ""});
}

void GameServices::showAchievements() { calls_.push_back({"showAchievements"}); }

void GameServices::login(bool userInitiated, Callback cb) {
  calls_.push_back({"login", {userInitiated ? "true" : "false"}});
  // A failed sign-in leaves an earlier connection standing.
  if (!loginFails_) connected_ = true;
  answer(std::move(cb), {.name = "login", .isError = loginFails_, .errorMessage = loginFails_ ? "sign-in failed" : ""});
}

bool GameServices::isConnected() {
  calls_.push_back({"isConnected"});
  return connected_;
}

void GameServices::unlockAchievement(const std::string& achievementId, Callback cb) {
  calls_.push_back({"unlockAchievement", {achievementId}});
  if (!unlockFails_) unlocked_.push_back(achievementId);
  answer(std::move(cb), {.name = "unlockAchievement", .isError = unlockFails_,
                         .errorMessage = unlockFails_ ? "unlock failed" : ""});
}

void GameServices::unlock(const std::string& identifier, double percentComplete, bool showsCompletionBanner,
                          Callback cb) {
  // The percentage is recorded rounded to a whole number: 33.3 becomes "33" and 99.5 becomes
  // "100".
  calls_.push_back({"unlock", {identifier, std::to_string(std::lround(percentComplete)), showsCompletionBanner ? "true" : "false"}});
  if (!unlockFails_) unlocked_.push_back(identifier);
  // Answers under the same event name as unlockAchievement, though the call is recorded as
  // "unlock".
  answer(std::move(cb), {.name = "unlockAchievement", .isError = unlockFails_,
                         .errorMessage = unlockFails_ ? "unlock failed" : ""});
}

void GameServices::openSnapshot(const std::string& name, bool create, Callback cb) {
  calls_.push_back({"openSnapshot", {name, create ? "true" : "false"}});
  const bool exists = snapshots_.contains(name);
  // Unless failures are scripted, an existing snapshot opens whatever create says, and a missing
  // one only with create true.
  const bool ok = !snapshotFails_ && (exists || create);
  if (ok) {
    if (!exists) snapshots_[name] = {};
    open_.push_back(name);
  }
  answer(std::move(cb), {.name = "open", .isError = !ok, .errorMessage = ok ? "" : "snapshot not opened"});
}

void GameServices::writeSnapshot(const std::string& name, const std::string& contents, const std::string& description,
                                 Callback cb) {
  calls_.push_back({"writeSnapshot", {name, contents, description}});
  // Being stored is not enough, the name must have been opened; it stays open after the write.
  const bool ok = !snapshotFails_ && std::find(open_.begin(), open_.end(), name) != open_.end();
  if (ok) snapshots_[name] = {contents, description};
  answer(std::move(cb), {.name = "write", .isError = !ok, .errorMessage = ok ? "" : "snapshot not open"});
}

void GameServices::readSnapshot(const std::string& name, Callback cb) {
  calls_.push_back({"readSnapshot", {name}});
  const bool ok = !snapshotFails_ && std::find(open_.begin(), open_.end(), name) != open_.end();
  // Contents are copied now, so a write before the next frame does not change this answer. The
  // lookup runs only on success, so a failed read adds no empty entry to the map.
  answer(std::move(cb), {.name = "read", .isError = !ok, .errorMessage = ok ? "" : "snapshot not open",
                         .data = ok ? snapshots_[name].contents : ""});
}

int GameServices::count(const std::string& name) const {
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [&](const GameServiceCall& c) { return c.name == name; }));
}

void GameServices::answer(Callback cb, GameServiceEvent e) {
  pending_.push_back([cb = std::move(cb), e = std::move(e)] {
    if (cb) cb(e);
  });
}

void GameServices::pump() {
  std::deque<std::function<void()>> now;
  // A callback may call the service again: its answer lands in the emptied pending_ and waits for
  // the next pump, and the deque being looped over is not changed.
  now.swap(pending_);
  for (auto& fn : now) engine_.guard(fn, "game service callback");
}

GameServices& gameServices() { return engine().service<GameServices>(); }

}  // namespace eng
