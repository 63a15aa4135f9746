// The `session_invite` module of `_SESSION`: invite codes.
#pragma once

namespace morvane {

class Session;

// Adds the module's operations to the session. A stand-in for now: it adds none.
void installSessionInvite(Session& session);

}  // namespace morvane
