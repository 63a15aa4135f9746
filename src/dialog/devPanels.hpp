// The developer panels of simulator and test builds: "dialog.help" (the keys and the most used
// developer actions), "dialog.info" (every stage with the bosses of its quests), "dialog.gameInfo"
// (the rule of the current match record), "dialog.loadSnapshot" (continue from a saved-state
// snapshot) and "dialog.stat" (the player record's counters and the test of its packed form).
// Options come as the typed record in SceneParams::options; `bg` and `bgDir` of `data` go over it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {
class DS;
class User;
struct MatchRule;
}  // namespace morvane

namespace morvane::dialog {

struct HelpOptions {
  std::string bg = "skies", bgDir = "tb_lr";
};
struct GameInfoOptions {
  std::function<void(Scene&)> onYes = {};  // given: "確認" calls it instead of closing
  std::string bg = "blue_1";
};
struct LoadSnapshotOptions {
  std::string bg = "skies", bgDir = "tb_lr";
};
struct StatOptions {
  std::function<void(Scene&)> onYes = {};  // given: "確認" calls it instead of closing
  std::string bg = "blue_1";
};

// The help panel's lines, in order (each shown followed by a line break).
const std::vector<const char*>& helpLines();

// One line per stage of the stage table: its name, then the name of each quest's boss, each
// followed by a blank.
std::string stageListText(DS& ds);

// The rule panel's six lines.
std::vector<std::string> ruleLines(const MatchRule& rule);

// A snapshot that can be loaded: its folder name and what its player file holds.
struct SnapshotRow {
  std::string filename, username;
  double lv = 0, coin = 0, gem = 0;
};
// The sub-folders of "snapshot" (not "default") whose "_USER.es" reads and deciphers without its
// backup, in the order the folder lists them. A missing folder gives none.
std::vector<SnapshotRow> snapshotRows();
std::string snapshotRowText(const SnapshotRow& row);

// The sizes of the record's whole form, of its packed form and of the record unpacked again, as
// display widths of their JSON texts (wide characters 2, every other 1).
struct PackTest {
  std::size_t raw = 0, packed = 0, unpacked = 0;
  // Where the raw and unpacked sizes differ: the first field whose JSON differs in byte length,
  // or "" when none does.
  std::optional<std::string> field;
};
// With `fill`, first raises every counter, list row and amount of the record in memory to its
// maximum. The packed JSON and a differing field go to the log with their secrets redacted.
PackTest testPack(User& user, bool fill);
// The size line of a test.
std::string packSizeLine(const PackTest& t);

ScenePtr makeHelpPanel();
ScenePtr makeStagePanel();
ScenePtr makeRulePanel();
ScenePtr makeSnapshotLoader();
ScenePtr makeStatViewer();

// Registers "src.dialog.help", "src.dialog.info", "src.dialog.gameInfo", "src.dialog.loadSnapshot"
// and "src.dialog.stat".
void registerDeveloperPanels();

}  // namespace morvane::dialog
