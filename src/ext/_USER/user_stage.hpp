// The `user_stage` module of `_USER`: the stage and quest statuses (`getStageStatus`).
#pragma once

namespace morvane {

class User;

// Adds the module's operations to the object. A stand-in for now: it adds none, so the object runs
// without them (callers look an operation up before they call it).
void installUserStage(User& user);

}  // namespace morvane
