// `src/_INIT`: the initialisation script the entry script loads last. It installs the memory-warning
// and crash listeners, the scene manager's hooks (back key, developer keys, scene-id redirect), the
// fonts of desktop hosts and the shared modules, then runs the task that initialises the social
// network client, does the start-up duties unless the first scene is "loading", and goes to the first
// scene.
#pragma once

#include <optional>
#include <string>

#include "engine/input/input.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {

// `_JSON`: the platform's JSON codec.
struct JsonCodec {
  std::string encode(const Json& value) const { return value.dump(); }
  // Nothing for a text that is not JSON.
  std::optional<Json> decode(std::string_view text) const;
};

// The developer key table: key name to the action of `helper` of `_SESSION`; nothing for another key.
std::optional<std::string> developerAction(const std::string& key);

// One of the four test accounts of keys "1" to "4" (settings of the developer build).
struct TestAccount {
  std::string uid, fbid, name;
};
std::optional<TestAccount> testAccount(const std::string& key);

// The hook `onKey`: false at once outside the simulator; in it only the phase "down" acts: the
// table's keys run their action (its result: true consumes the key), "1" to "4" switch the identity
// to a test account; every other key or phase gives nothing (false).
std::optional<bool> developerKey(const eng::KeyEvent& event);

// The hook `onGetSceneId`.
SceneId startUpSceneId(const std::string& name);

// Runs the script.
void runInitScript();

}  // namespace morvane
