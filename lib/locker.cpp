/*
 * Counts lock requests in a State that the locker owns and its guards watch through weak handles.
 * Guarded and plain calls both end in State::lock or State::unlock, the two places that switch the
 * blocker.
 */
#include "lib/locker.hpp"

namespace morvane {

ScreenLocker::ScreenLocker(BlockerFn blocker) { state_->blocker = std::move(blocker); }

void ScreenLocker::State::lock(bool force) {
  // A forced lock at count 3 sets 1 and calls the blocker with true again, so the blocker must
  // accept a repeated true.
  count = force ? 1 : count + 1;
  if (count == 1 && blocker) blocker(true);
}

void ScreenLocker::State::unlock(bool force) {
  if (force) ++generation;
  if (count == 0) return;  // nothing to give back
  count = force ? 0 : count - 1;
  if (count == 0 && blocker) blocker(false);
}

void ScreenLocker::lockScreen(bool force) { state_->lock(force); }

void ScreenLocker::unlockScreen(bool force) { state_->unlock(force); }

ScreenLock ScreenLocker::hold() {
  state_->lock(false);
  return ScreenLock(state_, state_->generation);
}

ScreenLock::ScreenLock(ScreenLock&& other) noexcept
    : state_(std::move(other.state_)), generation_(other.generation_) {
  other.state_.reset();
}

ScreenLock& ScreenLock::operator=(ScreenLock&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    generation_ = other.generation_;
    other.state_.reset();
  }
  return *this;
}

bool ScreenLock::held() const {
  const auto state = state_.lock();
  return state && state->generation == generation_;
}

void ScreenLock::release() {
  const auto state = state_.lock();
  // The handle is cleared before unlocking, so a second release, even from inside the blocker,
  // finds nothing.
  state_.reset();
  if (state && state->generation == generation_) state->unlock(false);
}

}  // namespace morvane
