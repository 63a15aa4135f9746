#include "lib/locker.hpp"

namespace morvane {

void ScreenLocker::lockScreen(bool force) {
  count_ = force ? 1 : count_ + 1;
  if (count_ == 1) show(true);
}

void ScreenLocker::unlockScreen(bool force) {
  count_ = force ? 0 : count_ - 1;
  if (count_ == 0) show(false);
}

}  // namespace morvane
