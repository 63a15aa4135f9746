// The engine's demo scene, shown by `morvane` until the game's scenes exist: a gradient background,
// a rounded button that reacts to the touch, a turning image, a masked image and Chinese text.
#pragma once

#include <string>

#include "engine/display/group.hpp"

namespace eng {

// Builds the scene into `parent` (the stage), reading its images from `resourceDir`.
void buildDemoScene(Group& parent, const std::string& resourceDir);

}  // namespace eng
