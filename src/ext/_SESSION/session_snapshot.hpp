// Saved-state snapshots of simulator and test builds: copies of the session, player and social-token
// files (each with its ".bk" twin) in "snapshot/<name>" of the documents folder, outside the live
// snapshot prefix, and the soft restart that follows a change of saved state.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane {

class Session;

// The files a snapshot holds, in the order they are copied.
const std::vector<std::string>& snapshotFiles();

// Whether `name` may name a snapshot folder: a bare name, no separator, no "..".
bool isSnapshotName(const std::string& name);

// The local time as "%Y%m%d_%H%M%S", "-", the player's `stage` statistic, "-", its `quest` statistic.
std::string defaultSnapshotName();

// Copies the live files into "snapshot/<name>" (default name when none), never replacing a file
// already there and skipping absent ones. The name; nothing when the name is refused.
std::optional<std::string> saveSnapshot(std::optional<std::string> name = std::nullopt);

// The automatic copy taken before a step that replaces the live files ("auto-" + the default name).
std::optional<std::string> saveAutoSnapshot();

// Copies the snapshot's files over the live ones (a file it lacks leaves the live one), then loads
// the session record again. False when the name is refused.
bool loadSnapshot(const std::string& name);

// The id of the main scene now shown, else the match record's `backSceneId`, else "home".
std::string currentMainScene();

// After 1 ms, the soft restart "reload" back to the current main scene, without `keep`.
void reloadSoftly();

// Adds the operations "saveSnapshot" (args: the name or null), "loadSnapshot" (args: the name) and
// "reload" to the session record.
void installSessionSnapshot(Session& session);

}  // namespace morvane
