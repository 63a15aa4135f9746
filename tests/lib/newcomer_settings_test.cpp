#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"

namespace {

using morvane::Json;

// The settings' `startup` is taken by a test build and refused, with a line that says so, by a
// release one; without the key both start with "loading" and nothing is said.
TEST(NewcomerRunSettings, StartupIsTakenByATestBuildAndRefusedAloudByARelease) {
  const struct {
    Json settings;
    std::string startup;
    bool refused;
  } cases[] = {
      {{{"test", true}, {"localServer", true}, {"startup", "src.ext.test_match"}}, "src.ext.test_match", false},
      {{{"test", true}, {"startup", "src.ext.pvf.test"}}, "src.ext.pvf.test", false},
      {{{"test", true}, {"localServer", true}}, "loading", false},
      {{{"test", true}, {"startup", 7}}, "loading", false},  // not a text: the default holds
      {{{"startup", "src.ext.test_match"}}, "loading", true},
      {{{"test", false}, {"startup", "home"}}, "loading", true},
      {{{"startup", "loading"}}, "loading", false},
      {Json::object(), "loading", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.dump());
    EXPECT_EQ(morvane::buildApp(c.settings).startup, c.startup);
    const std::string refusal = morvane::startupRefusal(c.settings);
    EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
    if (c.refused) {
      EXPECT_NE(refusal.find(c.settings["startup"].get<std::string>()), std::string::npos) << refusal;
    }
  }
}

// The settings are read where they are written, at every read: an edit takes effect at the next
// start without a rebuild, and the default is the source tree's res/settings.json, not a copy.
TEST(NewcomerRunSettings, AnEditOfTheSettingsFileTakesEffectAtTheNextRead) {
  EXPECT_TRUE(std::filesystem::equivalent(morvane::settingsPath(),
                                          std::string(MORVANE_TEST_SOURCE_DIR) + "/../res/settings.json"));

  const auto file = std::filesystem::temp_directory_path() / ("morvane-settings-" + std::to_string(::getpid()) + ".json");
  ::setenv("MORVANE_SETTINGS", file.c_str(), 1);
  std::ofstream(file) << R"({"test": true, "localServer": true})";
  EXPECT_EQ(morvane::buildApp(morvane::readSettings()).startup, "loading");
  std::ofstream(file) << R"({"test": true, "localServer": true, "startup": "src.ext.test_match"})";
  EXPECT_EQ(morvane::buildApp(morvane::readSettings()).startup, "src.ext.test_match");
  ::unsetenv("MORVANE_SETTINGS");
  std::filesystem::remove(file);
}

// The debug log of a test build prints until it is switched off, which the desktop app does unless
// asked for it; plain prints (the banner, the refusals) go out either way.
TEST(NewcomerRunSettings, TheDebugLogCanBeSwitchedOffInATestBuild) {
  eng::Engine engine;
  std::vector<std::string> out;
  morvane::setLogOutput([&out](const std::string& line) { out.push_back(line); });
  morvane::loadApp(Json{{"test", true}, {"cipherPassword", "7395"}, {"sslIv", "97531864208fdbca"}});
  morvane::ps("on");
  morvane::setDebugLog(false);
  EXPECT_FALSE(morvane::logEnabled());
  morvane::ps("off");
  morvane::pf("%s", "off");
  morvane::printText("always");
  morvane::setDebugLog(true);
  morvane::ps("on again");
  EXPECT_EQ(out, (std::vector<std::string>{"on", "always", "on again"}));
}

}  // namespace
