// The `user_server` module of `_USER`: syncs the player record with the game server: upload, backup and the server locks.
#pragma once

namespace morvane {

class User;

// Adds the module's operations to the object. A stand-in for now: it adds none, so the object runs
// without them (callers look an operation up before they call it).
void installUserServer(User& user);

}  // namespace morvane
