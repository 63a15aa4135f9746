// The `user_skill` module of `_USER`: the knowledge cards' levels and costs.
#pragma once

namespace morvane {

class User;

// Adds the module's operations to the object. A stand-in for now: it adds none, so the object runs
// without them (callers look an operation up before they call it).
void installUserSkill(User& user);

}  // namespace morvane
