// The `user_game` module of `_USER`: applies match outcomes to the player record and keeps the stage progress operations.
#pragma once

namespace morvane {

class User;

// Adds the module's operations to the object. A stand-in for now: it adds none, so the object runs
// without them (callers look an operation up before they call it).
void installUserGame(User& user);

}  // namespace morvane
