/*
 * Copies a fixed set of save files between their live paths and a named folder, and schedules a
 * restart of the main scene. Saving and loading both check the name first, then work with the
 * snapshot prefix off, so that live and snapshot paths can both be spelled out in full. Loading
 * ends by reading the session record again but restarts no scene; a caller that wants the screens
 * to follow asks for that separately.
 */
#include "src/ext/_SESSION/session_snapshot.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/timer.hpp"
#include "lib/fileSystem.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/login.hpp"

namespace morvane {

namespace {

constexpr const char* kFolder = "snapshot";

// The file layer with the snapshot prefix switched off, and the prefix it had.
struct Unprefixed {
  FILE files = fileLayer();
  // Initialized after `files`, which it reads, and before the constructor body clears the prefix.
  std::optional<std::string> prefix = files.getSnapshotDir();
  Unprefixed() { files.setSnapshotDir(); }
  // With the prefix "a", "_USER.es" becomes "a/_USER.es"; with none it stays as it is.
  std::string live(const std::string& file) const { return prefix ? *prefix + "/" + file : file; }
};

std::string statText(const char* name) {
  // Falls back to "0" so that the default name keeps both number parts even before a player record
  // exists.
  if (!globals().peek("_USER") || !USER().hasRecord()) return "0";
  const Json& stat = USER().data().stat;
  const auto it = stat.find(name);
  return it != stat.end() && it->is_number() ? numberToText(it->get<double>()) : "0";
}

}  // namespace

const std::vector<std::string>& snapshotFiles() {
  static const std::vector<std::string> files = {  // a constant list, not state
      "_SESSION.es", "_SESSION.es.bk", "_USER.es", "_USER.es.bk", "facebook.es", "facebook.es.bk"};
  return files;
}

bool isSnapshotName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // The explicit length 3 keeps the NUL in the set; without it the literal would end there and
  // only the two slashes would be refused.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string defaultSnapshotName() {
  const eng::WallClock& wall = eng::engine().wall();
  return wall.format("%Y%m%d_%H%M%S", wall.now()) + "-" + statText("stage") + "-" + statText("quest");
}

std::optional<std::string> saveSnapshot(std::optional<std::string> name) {
  // An empty name counts as given: it is refused, not replaced by the default.
  const std::string folderName = name.value_or(defaultSnapshotName());
  if (!isSnapshotName(folderName)) {
    ps("[helper] snapshot name refused:", folderName);
    return std::nullopt;
  }
  Unprefixed u;
  const std::string folder = std::string(kFolder) + "/" + folderName;
  u.files.mkdir(folder, "doc");
  for (const std::string& file : snapshotFiles()) u.files.copy(u.live(file), "doc", folder + "/" + file, "doc", false);
  return folderName;
}

std::optional<std::string> saveAutoSnapshot() { return saveSnapshot("auto-" + defaultSnapshotName()); }

bool loadSnapshot(const std::string& name) {
  if (!isSnapshotName(name)) {
    ps("[helper] snapshot name refused:", name);
    return false;
  }
  {
    Unprefixed u;
    const std::string folder = std::string(kFolder) + "/" + name;
    u.files.mkdir(folder, "doc");
    for (const std::string& file : snapshotFiles()) u.files.copy(folder + "/" + file, "doc", u.live(file), "doc", true);
  }
  SESSION().load();
  return true;
}

std::string currentMainScene() {
  const auto& order = storyboard().displayOrder;
  if (!order.empty()) return order.front();
  if (Session* session = findSession(); session && session->game && session->game->backSceneId)
    return *session->game->backSceneId;
  return ReloadOptions{}.startup;
}

void reloadSoftly() {
  // The scene is looked up when the timer fires, so a scene change in between is respected.
  eng::after(1, [](const eng::TimerEvent&) {
    storyboard().gotoScene("reload", {}, {.options = ReloadOptions{.startup = currentMainScene()}});
  });
}

void installSessionSnapshot(Session& session) {
  session.define("saveSnapshot", [](Session&, const Json& args) -> Json {
    // Arguments that are not a string select the default name.
    const auto name = saveSnapshot(args.is_string() ? std::optional(args.get<std::string>()) : std::nullopt);
    return name ? Json(*name) : Json(nullptr);
  });
  session.define("loadSnapshot", [](Session&, const Json& args) -> Json {
    // The type test comes first, so other arguments give false without touching a file.
    return args.is_string() && loadSnapshot(args.get<std::string>());
  });
  session.define("reload", [](Session&, const Json&) -> Json {
    reloadSoftly();
    return nullptr;
  });
}

}  // namespace morvane
