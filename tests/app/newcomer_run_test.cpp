// The game as a newcomer first runs it: the log it prints, the test-scene menu the README opens, and
// --frames in a window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "lib/_APP.hpp"
#include "tests/app/app_process.hpp"
#include "tests/harness/free_port.hpp"

namespace {

using morvane::Json;
using morvane::testing::runApp;

// The development settings with `changes` merged in and the servers on free ports of their own, so
// that runs of parallel tests do not share a server; removed at the end.
struct SettingsFile {
  SettingsFile(const Json& changes, const std::string& name)
      : path((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".json")).string()) {
    Json settings = morvane::readSettings();
    const std::string game = "127.0.0.1:" + std::to_string(morvane::testing::unusedLoopbackPort());
    settings["hosts"]["loopback"] = game;
    settings["hosts"]["lookup"] = game;
    settings["hosts"]["room"] = "127.0.0.1:" + std::to_string(morvane::testing::unusedLoopbackPort());
    settings.update(changes);
    std::ofstream(path) << settings.dump(2);
  }
  ~SettingsFile() { std::filesystem::remove(path); }
  std::string env() const { return "MORVANE_SETTINGS='" + path + "'"; }
  std::string path;
};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

bool has(const std::string& output, const std::string& part) { return output.find(part) != std::string::npos; }

// Without --debug-log a start prints only the start-up lines; the debug log (data sets, scenes)
// comes only when asked for, and --help says how.
TEST(NewcomerRunLog, AStartPrintsItsStartUpLinesAndTheDebugLogOnlyWhenAsked) {
  const SettingsFile settings(Json::object(), "newcomer-log");
  // The sanitizer build's own note on its suppressions is not the game's log.
  const std::string env = "ASAN_OPTIONS=print_suppressions=0 " + settings.env();
  const auto quiet = runApp(env, "--headless --frames 120");
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  const auto lines = linesOf(quiet.output);
  EXPECT_LE(lines.size(), 16u) << quiet.output;  // the banner, the start-up lines, the sound device
  EXPECT_TRUE(has(quiet.output, "morvane: settings from ")) << quiet.output;
  EXPECT_TRUE(has(quiet.output, "morvane: game server on http://127.0.0.1:")) << quiet.output;
  EXPECT_FALSE(has(quiet.output, "[_DS]")) << quiet.output;
  EXPECT_FALSE(has(quiet.output, "[storyboard]")) << quiet.output;

  const auto loud = runApp(env, "--headless --frames 120 --debug-log");
  ASSERT_EQ(loud.status, 0) << loud.output;
  EXPECT_TRUE(has(loud.output, "[_DS] 不重複載入...")) << loud.output;
  EXPECT_TRUE(has(loud.output, "[storyboard] create...src.loading")) << loud.output;
  // A new device has no account: the loading scene hands over to the sign-in scene.
  EXPECT_TRUE(has(loud.output, "[storyboard] create...src.intro")) << loud.output;
  EXPECT_GT(linesOf(loud.output).size(), lines.size() + 20);

  const auto help = runApp("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(has(help.output, "--debug-log")) << help.output;
  EXPECT_TRUE(has(help.output, "640 x 1136")) << help.output;
}

// The README's test-scene set-up: a test build's `startup` opens the menu (its screenshot is
// screens/test-scenes-menu.png); a release configuration says that it ignores the key and loads.
TEST(NewcomerRunTestScenes, TheStartupSettingOpensTheMenuInATestBuildAndIsRefusedAloudElse) {
  const std::string shot = std::string(MORVANE_BUILD_DIR) + "/screens/test-scenes-menu.png";
  std::filesystem::remove(shot);
  const SettingsFile test({{"startup", "src.ext.test_match"}}, "newcomer-menu");
  const auto menu = runApp(test.env(), "--headless --frames 120 --debug-log --screenshot test-scenes-menu.png");
  ASSERT_EQ(menu.status, 0) << menu.output;
  EXPECT_TRUE(has(menu.output, "[storyboard] create...src.ext.test_match")) << menu.output;
  EXPECT_FALSE(has(menu.output, "[storyboard] create...src.loading")) << menu.output;
  EXPECT_TRUE(eng::io::imageLoadable(shot).ok) << shot;

  const SettingsFile release({{"test", false}, {"startup", "src.ext.test_match"}}, "newcomer-release");
  const auto refused = runApp(release.env(), "--headless --frames 30");
  EXPECT_EQ(refused.status, 0) << refused.output;
  EXPECT_TRUE(has(refused.output, "the setting startup \"src.ext.test_match\" is ignored")) << refused.output;
}

// `--frames N` in a window on a virtual display (Xvfb, no window manager, so the window may never
// have the focus) ends by itself after N frames; `timeout` only keeps a fault from hanging the suite.
TEST(NewcomerRunWindow, FramesEndARunInAWindowOnAVirtualDisplay) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const SettingsFile settings(Json::object(), "newcomer-window");
  // SDL's X11 and D-Bus libraries, loaded and unloaded at run time, keep allocations that the
  // sanitizer build's leak check reports without a name to suppress them by.
  const auto run = runApp("ASAN_OPTIONS=detect_leaks=0 " + settings.env() + " xvfb-run -a -s '-screen 0 800x1000x24' timeout 120",
                          "--frames 120");
  EXPECT_EQ(run.status, 0) << run.output;  // 124: still running when the timeout came
  EXPECT_TRUE(has(run.output, "morvane: a phone of 640 x 1136 points shown at 480 x 852")) << run.output;
}

}  // namespace
