// The developer scenes reached only by their ids: the economy simulator, the boss-win shortcut,
// the green screen, the race prototype and the scratch scenes.
#pragma once

#include <string>
#include <vector>

namespace morvane {

// The gradient names of the swatch page, row by row (five a row).
const std::vector<std::string>& colorSwatchNames();

// Registers "src.simulator", "src.fakeFin", "src.greenScreen", "src.race", "src.test.color", "src.test",
// "src.test2", "src.ext.example" and the mixin "src.ext.exampleEx".
void registerDeveloperScenes();

}  // namespace morvane
