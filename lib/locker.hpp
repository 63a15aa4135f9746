// The screen locker: one counting lock for the whole app. While the count is above 0 an invisible
// full-screen blocker in front of every layer swallows touches (and the scene manager swallows keys).
//
// The count never goes below 0: an unlock too many is ignored. A forced unlock clears the count and
// starts a new generation; a ScreenLock taken before it gives nothing back when it is released, so a
// lock taken after the forced unlock is not undone by a late release from before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace morvane {

class ScreenLock;

class ScreenLocker {
 public:
  // Called with true when the count reaches exactly 1 and with false when it reaches exactly 0.
  using BlockerFn = std::function<void(bool active)>;
  explicit ScreenLocker(BlockerFn blocker = {});

  void setBlocker(BlockerFn blocker) { state_->blocker = std::move(blocker); }
  // Forced: the count becomes 1 whatever it was.
  void lockScreen(bool force = false);
  // Forced: the count becomes 0 and a new generation starts.
  void unlockScreen(bool force = false);
  bool isScreenLocked() const { return state_->count > 0; }
  int count() const { return state_->count; }
  std::uint64_t generation() const { return state_->generation; }

  // Locks once; the returned guard gives that count back exactly once.
  [[nodiscard]] ScreenLock hold();

 private:
  friend class ScreenLock;
  struct State {
    int count = 0;
    std::uint64_t generation = 0;
    BlockerFn blocker;
    void lock(bool force);
    void unlock(bool force);
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// One count of the screen lock, given back on release() or when the guard goes out of scope
// (a failing handler, a dropped task's unwind), whichever comes first; never twice, never after a
// forced unlock that came between, and never to a locker that no longer exists.
class ScreenLock {
 public:
  ScreenLock() = default;  // holds nothing
  ScreenLock(ScreenLock&& other) noexcept;
  ScreenLock& operator=(ScreenLock&& other) noexcept;
  ScreenLock(const ScreenLock&) = delete;
  ScreenLock& operator=(const ScreenLock&) = delete;
  ~ScreenLock() { release(); }

  void release();
  // True until it is released or a forced unlock makes it void.
  bool held() const;

 private:
  friend class ScreenLocker;
  ScreenLock(std::weak_ptr<ScreenLocker::State> state, std::uint64_t generation)
      : state_(std::move(state)), generation_(generation) {}
  std::weak_ptr<ScreenLocker::State> state_;
  std::uint64_t generation_ = 0;
};

}  // namespace morvane
