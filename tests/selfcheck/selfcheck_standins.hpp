// What the run-list tests add to the self-check world: the game's own home scenes.
#pragma once

#include "src/home.hpp"

namespace morvane::testing {

// The start on a quiet scene records the home scenes; the scene check opens the game's own.
inline void useRealHomeScenes() { registerHomeScenes(); }

}  // namespace morvane::testing
