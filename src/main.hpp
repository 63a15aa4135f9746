// The entry script: what the engine runs first, once per process. It sets up the screen and audio,
// builds the configuration, records deep links, shows the launch image for a normal start, loads
// the helper layer and the platform services, and loads the initialisation script (`src/_INIT`).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base.hpp"

namespace morvane {

struct AppConfig;

struct MainOptions {
  // The settings the configuration is built from; the settings file of the run when absent.
  std::optional<Json> settings = {};
  // Applied to the configuration right after it is built (tests choose the first scene or speed).
  std::function<void(AppConfig&)> configure = {};
};

// The longest deep link kept, in bytes.
inline constexpr std::size_t kMaxDeepLinkBytes = 2048;
// A deep link is outside input: kept only when it is non-empty, valid UTF-8 and at most 2048 bytes.
bool acceptDeepLink(std::string_view url);

// The ms after which the initialisation script runs when the first scene is "loading" (an engine
// timer, not scaled by the speed factor).
inline constexpr double kInitDelayMs = 300;

// Runs the entry script on the current engine.
void runMain(const MainOptions& options = {});

// Makes the start-up's own modules loadable (the loading scene, the status bar, the message dialogs
// and option pickers, the ad networks and gift dialogs).
void registerStartUpModules();

}  // namespace morvane
