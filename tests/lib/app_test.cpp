/*
 * Checks how a settings record becomes the app's configuration. buildApp turns the record into a
 * config that the tests can compare field by field, and mergeOneLevel lays one table over another.
 * loadApp goes further: it makes the config the global one behind APP() and installs the cipher
 * key, so its test looks at shared state and depends on the order of its loads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/cipher.hpp"
#include "lib/vantleEx.hpp"

namespace {

using morvane::AppConfig;
using morvane::buildApp;
using morvane::Json;

TEST(AppConfig, BuildTableAndEnvironmentFollowTheBaseRecordsSwitch) {
  struct Case {
    Json settings;
    bool debug;
    std::string env, api;
  };
  const Case cases[] = {
      {Json::object(), false, "", "https://api.morvane.example/morvane-server/v1.0/"},
      {{{"test", true}}, true, "dev", "https://dev.morvane.example/morvane-server/v1.0/"},
      {{{"test", true}, {"localServer", true}}, true, "local", "http://127.0.0.1:8642/morvane-server/v1.0/"},
      {{{"test", true}, {"localServer", true}, {"hosts", {{"loopback", "localhost:9000"}}}}, true, "local",
       "http://localhost:9000/morvane-server/v1.0/"},
      {{{"test", true}, {"hosts", {{"development", "127.0.0.2"}}}}, true, "dev",
       "https://127.0.0.2/morvane-server/v1.0/"},
      {{{"localServer", true}}, false, "", "https://api.morvane.example/morvane-server/v1.0/"},
  };
  for (const Case& c : cases) {
    const AppConfig app = buildApp(c.settings);
    SCOPED_TRACE(c.settings.dump());
    EXPECT_EQ(app.debug, c.debug);
    EXPECT_EQ(app.env, c.env);
    EXPECT_EQ(app.url.api, c.api);
    EXPECT_EQ(app.url.log, c.api + "log/");
    EXPECT_EQ(app.url.iap, c.api + "iap/");
    EXPECT_EQ(app.url.test, c.api + "_test/");
    EXPECT_EQ(app.startup, "loading");
    EXPECT_EQ(app.version, "0.938");
  }
}

TEST(AppConfig, TablesDifferWhereTheTestBuildNeedsIt) {
  const AppConfig release = buildApp(Json::object());
  const AppConfig test = buildApp({{"test", true}, {"localServer", true}});
  // The release build has no value here at all, which is different from an expiry of 0.
  EXPECT_FALSE(release.expire.serverFriendList.has_value());
  EXPECT_EQ(test.expire.serverFriendList, 5);
  EXPECT_EQ(release.expire.facebookFriendList, 600);
  EXPECT_EQ(test.expire.facebookFriendList, 1);
  EXPECT_EQ(release.lv.ads, 3);
  EXPECT_EQ(test.lv.ads, 1);
  EXPECT_EQ(test.lv.combo_ads, 1);
  EXPECT_EQ(release.expire.adsGift, 1800);
  EXPECT_EQ(test.expire.adsGift, 10);
  EXPECT_EQ(release.url.cdn, "https://cdn.morvane.example/quiz/");
  EXPECT_EQ(test.url.cdn, test.url.api + "quiz/");
  EXPECT_EQ(test.url.help, test.url.api + "help/") << "the local server serves the help pages";
  EXPECT_EQ(buildApp({{"test", true}}).url.help, release.url.help) << "help stays on its host without it";
  EXPECT_EQ(test.url.invite, release.url.invite) << "invite stays on its host";
  // The maker pages sit beside the versioned server path, not below it.
  EXPECT_EQ(test.url.maker, "http://127.0.0.1:8642/maker/");
  // begin() gives the first key of the table, so the two builds must start with different entries.
  EXPECT_EQ(release.ads["ios"].begin().key(), "relayNet");
  EXPECT_EQ(test.ads["ios"].begin().key(), "rewardNet");
  // The percent signs escape the dots as in a Lua pattern, so this is text to match with and not a
  // host name to connect to.
  EXPECT_EQ(release.production_url, "api%.morvane%.example");
  EXPECT_TRUE(release.isProductionUrl(release.url.api));
  EXPECT_FALSE(test.isProductionUrl(test.url.api));
  EXPECT_EQ(test.uid_1, "1");
  EXPECT_EQ(release.init.coin, 200);
}

TEST(AppConfig, MergeIsOneLevelDeep) {
  Json base = {{"ads", {{"android", {{"old", 1}, {"keep", 2}}}, {"web", {{"stays", true}}}}},
               {"speed", 1},
               {"url", "not a record"}};
  // Covers the four outcomes. "android" is replaced whole, so "old" and "keep" both go, while its
  // neighbour "web" stays. A plain value is overwritten, a text gives way to a record, and a
  // missing key is added.
  morvane::mergeOneLevel(base, {{"ads", {{"android", {{"relayNet", {{"enabled", true}}}}}}},
                                {"speed", 2},
                                {"url", {{"api", "x/"}}},
                                {"lv", {{"ads", 1}}}});
  EXPECT_EQ(base["ads"]["android"], (Json{{"relayNet", {{"enabled", true}}}})) << "nested records replaced whole";
  EXPECT_EQ(base["ads"]["web"], (Json{{"stays", true}})) << "keys the table does not name stay";
  EXPECT_EQ(base["speed"], 2);
  EXPECT_EQ(base["url"], (Json{{"api", "x/"}}));
  EXPECT_EQ(base["lv"], (Json{{"ads", 1}}));
}

TEST(AppConfig, LoadingDeclaresTheGlobalAndInstallsTheCipherKey) {
  eng::Engine engine;
  const auto dir = std::filesystem::temp_directory_path() / "morvane_app_test";
  std::filesystem::create_directories(dir);
  const auto file = dir / "settings.json";
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before loadApp reads it.
  std::ofstream(file) << R"({"sslSecret": "0123", "sslIv": "abcdefabcdefabcd", "test": true})";
  ::setenv("MORVANE_SETTINGS", file.c_str(), 1);
  // The path is taken from MORVANE_SETTINGS while loading. The variable is removed right after, so
  // that later tests read the usual settings again.
  AppConfig& app = morvane::loadApp();
  ::unsetenv("MORVANE_SETTINGS");
  EXPECT_EQ(&morvane::APP(), &app);
  EXPECT_TRUE(app.debug);
  EXPECT_EQ(app.sslSecret, "0123");
  EXPECT_EQ(morvane::cipherKey().password, "0123");
  EXPECT_EQ(morvane::cipherKey().iv, "abcdefabcdefabcd");
  std::filesystem::remove_all(dir);

  // Without the configuration's override the build's password is used; without either, no key.
  morvane::loadApp(Json{{"cipherPassword", "7395"}, {"sslIv", "97531864208fdbca"}});
  // The password comes from cipherPassword here, while sslSecret stays empty: the fallback is not
  // copied into the config.
  EXPECT_EQ(morvane::cipherKey().password, "7395");
  EXPECT_EQ(morvane::cipherKey().iv, "97531864208fdbca");
  EXPECT_FALSE(morvane::APP().sslSecret.has_value());
  // A password and an iv are both required. The first call has neither, the second lacks the iv.
  EXPECT_THROW(morvane::loadApp(Json::object()), morvane::ProgrammingError);
  EXPECT_THROW(morvane::loadApp(Json{{"cipherPassword", "7395"}}), morvane::ProgrammingError);
}

TEST(AppConfig, CommittedDevelopmentSettingsPointAtTheLocalServer) {
  const Json settings = morvane::readSettings();
  const AppConfig app = buildApp(settings);
  EXPECT_EQ(app.env, "local");
  // rfind with position 0 tests for a prefix, so the port may change without breaking this.
  EXPECT_EQ(app.url.api.rfind("http://127.0.0.1:", 0), 0u);
}

}  // namespace
