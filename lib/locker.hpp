// The screen locker: one counting lock for the whole app. While the count is above 0 an invisible
// full-screen blocker in front of every layer swallows touches (and the scene manager swallows keys).
// The count is not clamped: an unlock too many takes it below 0, and the matching lock only brings it
// back to 0.
#pragma once

#include <functional>

namespace morvane {

class ScreenLocker {
 public:
  // Called with true when the count reaches exactly 1 and with false when it reaches exactly 0.
  using BlockerFn = std::function<void(bool active)>;
  explicit ScreenLocker(BlockerFn blocker = {}) : blocker_(std::move(blocker)) {}

  void setBlocker(BlockerFn blocker) { blocker_ = std::move(blocker); }
  void lockScreen(bool force = false);
  void unlockScreen(bool force = false);
  bool isScreenLocked() const { return count_ > 0; }
  int count() const { return count_; }

 private:
  void show(bool active) {
    if (blocker_) blocker_(active);
  }
  int count_ = 0;
  BlockerFn blocker_;
};

}  // namespace morvane
