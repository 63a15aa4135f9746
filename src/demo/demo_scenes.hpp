// The demo scenes `morvane` shows until the game's own scenes exist: a welcome scene (the engine's
// showcase) that moves on by itself to a question scene with a slide effect; an answer opens a
// result overlay. Back (Escape) closes the overlay, then returns to the welcome scene.
#pragma once

#include <string>

namespace morvane::demo {

// Loads the runtime core the demo needs (configuration, helpers, scene manager, locker), registers
// the demo scenes and goes to the first one. `resourceDir` holds the demo's art.
void start(const std::string& resourceDir);

}  // namespace morvane::demo
