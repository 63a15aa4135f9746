// The `user_resource` module of `_USER`: the resource accounting, levels, buffs, prizes and collection series.
#pragma once

namespace morvane {

class User;

// Adds the module's operations to the object. A stand-in for now: it adds none, so the object runs
// without them (callers look an operation up before they call it).
void installUserResource(User& user);

}  // namespace morvane
