// The two small scenes of the start-up road after the loading scene: "login", shown when the
// account may not be used from this device right now, and "reload", the soft restart through which
// every switch of account or saved data goes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {

// The options of "reload" (a typed record in SceneParams::options; `data` keys `startup` and `keep`
// go over it).
struct ReloadOptions {
  std::string startup = "home";
  bool keepAll = false;    // `keep.all`: delete no cache file and keep the badges
  bool keepBadge = false;  // `keep._BADGE`: keep the badges (the cache files are still deleted)
  std::function<void()> onReset = {};
};

// The cache files a reload deletes inside the snapshot folder, unless `keepAll`.
const std::vector<std::string>& reloadCacheFiles();
// The modules a reload keeps loaded.
const std::vector<std::string>& reloadKeptModules();

// The reload's two steps without its waits. The unload stops the jobs' tick, removes every scene of
// the game's modules but `keep` and unloads the game's modules outside the kept list ("src." ones
// first); the load reads the texts, the session and the player record again (in `snapshot`),
// clears the badges unless `keepBadges`, preloads the resources and starts the jobs again.
void reloadRemoveAll(const Scene* keep);
void reloadReloadAll(const std::optional<std::string>& snapshot, bool keepBadges);

// Makes "src.login" and "src.reload" loadable.
void registerReloginScene();
void registerReloadScene();

}  // namespace morvane
