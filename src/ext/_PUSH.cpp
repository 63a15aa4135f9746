/*
 * Registers one `PushService` as the global `_PUSH` and returns it.
 */
#include "src/ext/_PUSH.hpp"

#include "lib/vantleEx.hpp"

namespace morvane {

PushService& loadPush() {
  ModuleLoad loading;
  return declareGlobal("_PUSH", std::make_shared<PushService>());
}

}  // namespace morvane
