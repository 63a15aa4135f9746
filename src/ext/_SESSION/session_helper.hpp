// The `session_helper` module of `_SESSION`: the developer helpers.
#pragma once

namespace morvane {

class Session;

// Adds the module's operations to the session. A stand-in for now: it adds none.
void installSessionHelper(Session& session);

}  // namespace morvane
