// The room settings: defaults, the saved file, tampered values brought back into range, the active set,
// and the question sets with their cursors and the server's list.
#include <gtest/gtest.h>

#include <string>

#include "lib/fileSystem.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::Json;

struct LiveConfigTest : morvane::testing::SessionWorld {
  morvane::LiveConfig& config = morvane::loadLiveConfig();

  void writeFile(const Json& file) { morvane::fileLayer().saveData("live_config.es", file, "doc", true, false); }
  Json savedFile() { return morvane::fileLayer().loadData("live_config.es", nullptr, "doc", true, false); }
};

TEST_F(LiveConfigTest, NoFileGivesTheDefaultsAndSaveWritesTheFiveFieldsEncrypted) {
  config.pwd = "left over";
  session.load();  // initialises the room settings
  EXPECT_EQ(config.pwd, "");
  EXPECT_EQ(config.time, 10);
  EXPECT_EQ(config.round, 5);
  EXPECT_EQ(config.activeQsid, "default");
  ASSERT_EQ(config.quizsetList.size(), 1u);
  EXPECT_EQ(config.quizsetList[0]["id"], "default");
  EXPECT_EQ(config.quizsetList[0]["type"], "default");

  config.pwd = "pw";
  config.save();
  EXPECT_EQ(savedFile(), (Json{{"pwd", "pw"}, {"time", 10}, {"round", 5}, {"activeQsid", "default"},
                               {"quizsetList", config.quizsetList}}));
  EXPECT_TRUE(morvane::fileLayer().loadData("live_config.es", nullptr, "doc", false, false).is_null());
  EXPECT_FALSE(morvane::fileLayer().exists("live_config.es.bk", "doc"));
}

TEST_F(LiveConfigTest, TamperedValuesComeBackIntoWhatTheSettingsDialogOffers) {
  struct Case {
    const char* field;
    Json value;
    Json expected;
  };
  const Case cases[] = {
      {"time", 7, 8},        {"time", 6.5, 8},       {"time", 0, 5},     {"time", "x", 10},  {"time", 1e9, 10},
      {"time", 9, 10},       {"time", 5, 5},         {"round", 2.5, 3},  {"round", 99, 7},   {"round", -1, 3},
      {"round", "x", 5},     {"round", 4.4, 4},      {"cursor", 0, 1},   {"cursor", -5, 1},  {"cursor", 1.5, 1},
      {"cursor", "x", 1},    {"cursor", 12.9, 12},   {"pwd", 5, ""},     {"activeQsid", Json::array(), "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value.dump());
    Json file{{"quizsetList", Json::array({Json{{"id", "default"}, {"type", "default"}},
                                           Json{{"id", "s1"}, {"type", "official"}, {"size", 20}, {"cursor", 2}}})}};
    if (std::string(c.field) == "cursor")
      file["quizsetList"][1]["cursor"] = c.value;
    else
      file[c.field] = c.value;
    writeFile(file);
    config.init();
    const Json read{{"time", morvane::numberJson(config.time)}, {"round", morvane::numberJson(config.round)},
                    {"pwd", config.pwd}, {"activeQsid", config.activeQsid},
                    {"cursor", config.quizsetList[1]["cursor"]}};
    EXPECT_EQ(read[c.field], c.expected);
  }
}

TEST_F(LiveConfigTest, AListThatIsNoListOfSetsGivesTheDefaultListAndEntriesWithoutIdAreDropped) {
  writeFile(Json{{"quizsetList", "x"}});
  config.init();
  EXPECT_EQ(config.quizsetList, morvane::LiveConfig::defaultList());

  writeFile(Json{{"quizsetList", Json::array({Json{{"id", "default"}}, Json{{"name", "no id"}}, 3, Json{{"id", 42}}})}});
  config.init();
  ASSERT_EQ(config.quizsetList.size(), 2u);
  EXPECT_EQ(config.quizsetList[1]["id"], 42);
  config.setActiveQsid("42");
  EXPECT_EQ(config.getActiveQsid(), "42");
}

TEST_F(LiveConfigTest, TheOldActiveIdIsReadAndSavedUnderTheNewName) {
  writeFile(Json{{"activeQuizsetId", "s1"},
                 {"quizsetList", Json::array({Json{{"id", "default"}}, Json{{"id", "s1"}, {"type", "user"}}})}});
  config.init();
  EXPECT_EQ(config.getActiveQsid(), "s1");
  config.save();
  const Json saved = savedFile();
  EXPECT_EQ(saved["activeQsid"], "s1");
  EXPECT_FALSE(saved.contains("activeQuizsetId"));

  // Not in the list: the default set is active.
  writeFile(Json{{"activeQuizsetId", "gone"}});
  config.init();
  EXPECT_EQ(config.getActiveQsid(), "default");
}

TEST_F(LiveConfigTest, TheActiveSetIsTheListedEntryItselfElseTheFirst) {
  config.quizsetList.push_back(Json{{"id", "s1"}, {"type", "official"}, {"size", 3}});
  config.setActiveQsid("s1");
  Json& active = config.getActiveQuizset();
  EXPECT_EQ(active["cursor"], 1);
  active["cursor"] = 3;
  EXPECT_EQ(config.quizsetList[1]["cursor"], 3);  // not a copy

  config.setActiveQsid("unknown");
  EXPECT_EQ(config.activeQsid, "default");
  config.activeQsid = "vanished";
  EXPECT_EQ(config.getActiveQuizset()["id"], "default");
  EXPECT_EQ(config.activeQsid, "default");
}

}  // namespace
