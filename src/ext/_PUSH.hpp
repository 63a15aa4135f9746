// `_PUSH`: the push-notification service. The game sends and receives no push notifications, so
// both operations do nothing; the global exists for code that expects it.
#pragma once

#include "lib/base.hpp"

namespace morvane {

struct PushService {
  void init() {}
  void onNotification(const Json&) {}
};

// Declares the global "_PUSH" and gives it.
PushService& loadPush();

}  // namespace morvane
