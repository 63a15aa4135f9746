// The `user_lottery` module of `_USER`: the loot draws.
#pragma once

namespace morvane {

class User;

// Adds the module's operations to the object. A stand-in for now: it adds none, so the object runs
// without them (callers look an operation up before they call it).
void installUserLottery(User& user);

}  // namespace morvane
