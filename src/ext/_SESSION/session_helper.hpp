// The `session_helper` module of `_SESSION`: the developer actions of simulator builds, run by name
// through the operation "helper" (the start-up's key hook calls it).
#pragma once

#include <optional>
#include <string>

namespace morvane {

class Session;

// Adds the operation "helper" (args: the action's name): true when the action was handled, false
// when "export_rule" cannot write its file, null for the actions that only print and for any other
// name (also the overlays and scenes this build does not have). It also adds the snapshot
// operations (session_snapshot).
void installSessionHelper(Session& session);

// The temporary notice label of `_UTIL`, or a log line while `_UTIL` is not loaded.
void showTempLabel(const std::string& text);

}  // namespace morvane
