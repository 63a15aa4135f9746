// The room settings: defaults, the saved file, tampered values brought back into range, the active set,
// and the question sets with their cursors and the server's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/driver/driver.hpp"
#include "lib/fileSystem.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/options.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::Json;

// The tests put the room settings into a known state, through the encrypted file and init(), by
// direct assignment or by rows in the local server's database, and then check the object, the file
// saved from it and the question pools cached in TMP. Calls that need the server go through run(),
// while the official sets are worked out locally. User sets belong to social id 100001, so a test
// signs in as the tester before asking for them. The last fixture adds a driver and the real
// picker scenes, so the choice of a set can be made by taps.
struct LiveConfigTest : morvane::testing::SessionWorld {
  morvane::LiveConfig& config = morvane::loadLiveConfig();

  // The fourth argument turns encryption on. It has to match between saving and loading: the first
  // test loads the same file with false there and gets null.
  void writeFile(const Json& file) { morvane::fileLayer().saveData("live_config.es", file, "doc", true, false); }
  Json savedFile() { return morvane::fileLayer().loadData("live_config.es", nullptr, "doc", true, false); }

  // A user set of the seeded tester (social id 100001) with the ids 1..n.
  void seedUserSet(const std::string& id, int n) {
    Json ids = Json::array();
    for (int i = 1; i <= n; ++i) ids.push_back(i);
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    // The server keeps the question ids as JSON text, so n = 3 is stored as [1,2,3].
    db.exec("INSERT INTO quizsets(id, name, type, owner, qids, position) VALUES(?, ?, 'user', '100001', ?, 99)",
            {id, id, ids.dump()});
  }
  static std::vector<std::string> split(const std::string& ids) {
    std::vector<std::string> out;
    std::string part;
    // The added comma flushes the last id. Empty parts are skipped, so "" gives an empty list and
    // not one empty id.
    for (char c : ids + ",") {
      if (c != ',') {
        part += c;
      } else if (!part.empty()) {
        out.push_back(part);
        part.clear();
      }
    }
    return out;
  }
  // "reference" holds the whole set and "candidate" the ids still to be drawn. The [] operator
  // creates missing entries, so a test that a set is not cached has to use contains() instead.
  Json& pool(const std::string& id, const char* which) { return morvane::TMP()["user_quizset"][id][which]; }
};

TEST_F(LiveConfigTest, NoFileGivesTheDefaultsAndSaveWritesTheFiveFieldsEncrypted) {
  // A value left from before shows that load() really resets the settings when there is no file.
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
  // Reading without decryption yields nothing, which shows that the file is not plain JSON.
  EXPECT_TRUE(morvane::fileLayer().loadData("live_config.es", nullptr, "doc", false, false).is_null());
  EXPECT_FALSE(morvane::fileLayer().exists("live_config.es.bk", "doc"));
}

TEST_F(LiveConfigTest, TamperedValuesComeBackIntoWhatTheSettingsDialogOffers) {
  struct Case {
    const char* field;
    Json value;
    Json expected;
  };
  // Times go to the nearest of 5, 8 and 10, a tie going up: 6.5 is 1.5 away from both 5 and 8 and
  // gives 8. Rounds become whole numbers from 3 to 7, so 2.5 gives 3, 4.4 gives 4 and 99 gives 7.
  // Cursors are cut to whole numbers of at least 1, so 12.9 gives 12. A value of the wrong type
  // gives the default: time 10, round 5, cursor 1, an empty password or the set "default".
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
    // The cursor belongs to a set and not to the settings, so its cases go into the second entry.
    // That set's size of 20 leaves 12 a valid position.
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

  // Of the four entries, the one without an id and the bare 3 are dropped, which leaves "default"
  // and 42.
  writeFile(Json{{"quizsetList", Json::array({Json{{"id", "default"}}, Json{{"name", "no id"}}, 3, Json{{"id", 42}}})}});
  config.init();
  ASSERT_EQ(config.quizsetList.size(), 2u);
  EXPECT_EQ(config.quizsetList[1]["id"], 42);
  // The id is a number in the list but is chosen as a string, so ids must be compared by their
  // text.
  config.setActiveQsid("42");
  EXPECT_EQ(config.getActiveQsid(), "42");
}

TEST_F(LiveConfigTest, TheOldActiveIdIsReadAndSavedUnderTheNewName) {
  writeFile(Json{{"activeQuizsetId", "s1"},
                 {"quizsetList", Json::array({Json{{"id", "default"}}, Json{{"id", "s1"}, {"type", "user"}}})}});
  config.init();
  EXPECT_EQ(config.getActiveQsid(), "s1");
  // init() has already moved the old key's value into activeQsid, so one save is enough to bring
  // the file to the new name.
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
  // An entry without a cursor gets 1 here. The reference points into quizsetList, so it must not
  // be used after the list grows or is replaced.
  Json& active = config.getActiveQuizset();
  EXPECT_EQ(active["cursor"], 1);
  active["cursor"] = 3;
  EXPECT_EQ(config.quizsetList[1]["cursor"], 3);  // not a copy

  config.setActiveQsid("unknown");
  EXPECT_EQ(config.activeQsid, "default");
  // Assigning the field directly bypasses the check in setActiveQsid. getActiveQuizset() then has
  // to fall back by itself, and it also corrects activeQsid.
  config.activeQsid = "vanished";
  EXPECT_EQ(config.getActiveQuizset()["id"], "default");
  EXPECT_EQ(config.activeQsid, "default");
}

TEST_F(LiveConfigTest, OfficialSetsWrapWithinACallAndRandomOnesLeaveTheChoiceToTheServer) {
  Json ordered{{"id", "o7"}, {"type", "official"}, {"size", 7}, {"cursor", 6}};
  // Five questions from position 6 of 7 are 6 and 7, then 1, 2 and 3 from the start, which leaves
  // the cursor at 4.
  EXPECT_EQ(config.getQuizOfficial(ordered, 5).ids, "6,7,1,2,3");
  EXPECT_EQ(ordered["cursor"], 4);

  Json random{{"id", "o7"}, {"type", "official"}, {"size", 7}, {"cursor", 6}, {"order", "random"}};
  const morvane::QuizIds r = config.getQuizOfficial(random, 5);
  EXPECT_FALSE(r.isError);
  // Empty ids without an error mean that the server chooses. The cursor stays at 6 because no
  // position was used up.
  EXPECT_EQ(r.ids, "");
  EXPECT_EQ(random["cursor"], 6);
}

TEST_F(LiveConfigTest, UserSetsInOrderStopAtTheEndAndRandomDrawsEmptyThePoolFirst) {
  signInAsTester();
  seedUserSet("u10", 10);
  seedUserSet("u4", 4);
  seedUserSet("u7", 7);
  config.quizsetList.push_back(Json{{"id", "u10"}, {"type", "user"}, {"cursor", 8}});
  // A reference into the list, so that the moved cursor is also part of what gets saved. The sets
  // u4 and u7 below are loose objects outside the list.
  Json& u10 = config.quizsetList.back();
  const morvane::QuizIds first = run([&] { return config.getQuizUser(u10, 5); });
  // Unlike an official set, a user set does not wrap within a call: from 8 of 10, a request for
  // five gives three, and the next call starts at 1.
  EXPECT_EQ(first.ids, "8,9,10") << first.error;
  EXPECT_EQ(u10["cursor"], 1);
  // getQuizUser saves the moved cursor itself; the test makes no call to save().
  EXPECT_EQ(savedFile()["quizsetList"][1]["cursor"], 1);
  EXPECT_EQ(run([&] { return config.getQuizUser(u10, 2); }).ids, "1,2");

  Json u4{{"id", "u4"}, {"type", "user"}, {"order", "random"}};
  std::vector<std::string> four = split(run([&] { return config.getQuizUser(u4, 5); }).ids);
  // The draw comes in random order, so the ids are sorted before they are compared.
  std::sort(four.begin(), four.end());
  EXPECT_EQ(four, (std::vector<std::string>{"1", "2", "3", "4"}));
  // Drawing all four emptied the pool, which is refilled at once and not at the next call.
  EXPECT_EQ(pool("u4", "candidate").size(), 4u);

  Json u7{{"id", "u7"}, {"type", "user"}, {"order", "random"}};
  std::vector<std::string> drawn = split(run([&] { return config.getQuizUser(u7, 5); }).ids);
  ASSERT_EQ(drawn.size(), 5u);
  // Five of seven are drawn, so two remain. The next call returns just those two, without topping
  // up from a new round, and then the pool is back to seven. Both draws together give each id
  // once.
  EXPECT_EQ(pool("u7", "candidate").size(), 2u);
  EXPECT_EQ(pool("u7", "reference").size(), 7u);
  const std::vector<std::string> rest = split(run([&] { return config.getQuizUser(u7, 5); }).ids);
  ASSERT_EQ(rest.size(), 2u);
  drawn.insert(drawn.end(), rest.begin(), rest.end());
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(pool("u7", "candidate").size(), 7u);

  // Someone else's set: the failed request comes back and nothing is cached.
  Json foreign{{"id", "nobody"}, {"type", "user"}};
  const morvane::QuizIds refused = run([&] { return config.getQuizUser(foreign, 5); });
  EXPECT_TRUE(refused.isError || refused.isFailed);
  EXPECT_FALSE(morvane::TMP()["user_quizset"].contains("nobody"));
}

TEST_F(LiveConfigTest, TheServerListIsMergedOverTheOldEntries) {
  signInAsTester();
  // The old list has an entry the server still offers, with a stale name and the player's own
  // order and cursor, and one it no longer offers, which is also the active set.
  config.quizsetList = Json::array({Json{{"id", "default"}, {"type", "default"}},
                                    Json{{"id", "official_1"}, {"name", "舊名"}, {"order", "random"}, {"cursor", 4}},
                                    Json{{"id", "withdrawn"}, {"type", "official"}}});
  config.activeQsid = "withdrawn";
  morvane::TMP()["user_quizset"] = Json{{"x", 1}};
  {
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    // A server row that uses the id "default" must not replace the built-in entry or its name.
    db.exec("INSERT INTO quizsets(id, name, type, owner, qids, position) VALUES('default', '冒名', 'official', '', '[1]', 0)");
  }
  const morvane::HttpEvent e = run([&] { return config.getQuizsetList(); });
  ASSERT_FALSE(e.isError) << e.error;
  std::vector<std::string> ids;
  for (const Json& entry : config.quizsetList) ids.push_back(entry["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"default", "official_1", "official_2", "user_100001_1"}));
  EXPECT_EQ(config.quizsetList[0]["name"], morvane::LiveConfig::defaultList()[0]["name"]);
  Json kept = config.quizsetList[1];
  // Name and size come from the server, while order and cursor, which record the player's choice
  // and progress, survive the merge.
  EXPECT_EQ(kept["name"], "環遊世界");
  EXPECT_EQ(kept["size"], 10);
  EXPECT_EQ(kept["order"], "random");
  EXPECT_EQ(kept["cursor"], 4);
  EXPECT_EQ(config.activeQsid, "default");
  // The cached pools are dropped with the old list, so later draws start from freshly fetched ids.
  EXPECT_FALSE(morvane::TMP().contains("user_quizset"));
  EXPECT_EQ(savedFile()["quizsetList"], config.quizsetList);

  // A failed request changes nothing.
  const Json before = config.quizsetList;
  rig.server.switches().setFault("quiz/get_quizset_list.php", {morvane::server::Fault::Kind::Status500});
  EXPECT_TRUE(run([&] { return config.getQuizsetList(); }).isError);
  EXPECT_EQ(config.quizsetList, before);
}

// A recording picker in place of the installed one: what each picker is asked to show.
TEST_F(LiveConfigTest, PickingASetAndAnOrderIsSaved) {
  config.quizsetList = Json::array({Json{{"id", "default"}, {"name", "Morvane題庫"}, {"type", "default"}},
                                    Json{{"id", "o7"}, {"name", "七題"}, {"type", "official"}, {"size", 7}, {"cursor", 5}}});
  std::vector<morvane::Picker> shown;
  std::vector<Json> answers;
  config.openPicker = [&](const morvane::Picker& p, std::function<void(const Json&)> onPick) {
    shown.push_back(p);
    // The answer is copied and removed before onPick runs, because onPick opens the second picker
    // through this same function, which must find the next answer in front. A script needs one
    // answer for each picker, as front() on an empty vector is undefined.
    const Json answer = answers.front();
    answers.erase(answers.begin());
    onPick(answer);
  };
  std::vector<Json> given;
  const auto pick = [&](std::vector<Json> script) {
    // Only the pickers are cleared between picks; given keeps growing, so later checks look at its
    // last element.
    shown.clear();
    answers = std::move(script);
    config.showQuizsetDialog([&](const Json& option) { given.push_back(option); });
  };

  pick({Json{{"value", "o7"}, {"text", "七題"}}, Json{{"value", "restart"}}});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].module, "dialog.options");
  EXPECT_EQ(shown[0].title, "請選擇題庫");
  EXPECT_EQ(shown[0].value, "default");
  EXPECT_EQ(shown[0].options[1]["text"], "七題");
  EXPECT_EQ(shown[0].options[1]["value"], "o7");
  EXPECT_EQ(shown[1].module, "dialog.options2");
  EXPECT_EQ(shown[1].title, "請選擇出題方式");
  // The set has no order yet, and "ordered" is preselected.
  EXPECT_EQ(shown[1].value, "ordered");
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0]["value"], "o7");
  const Json saved = savedFile();
  EXPECT_EQ(saved["activeQsid"], "o7");
  // "restart" is an action and not an order of its own: it puts the cursor back from 5 to 1 and
  // saves "ordered".
  EXPECT_EQ(saved["quizsetList"][1]["cursor"], 1);
  EXPECT_EQ(saved["quizsetList"][1]["order"], "ordered");
  EXPECT_EQ(config.getQuizOfficial(config.getActiveQuizset(), 1).ids, "1");

  pick({Json{{"value", "o7"}}, Json{{"value", "random"}}});
  EXPECT_EQ(shown[1].value, "ordered");
  EXPECT_EQ(savedFile()["quizsetList"][1]["order"], "random");

  // One answer is enough, since no second picker may open for this set.
  pick({Json{{"value", "default"}}});
  EXPECT_EQ(shown.size(), 1u);  // the game's own bank has no order
  EXPECT_EQ(savedFile()["activeQsid"], "default");
  EXPECT_EQ(given.back()["value"], "default");
}

// The installed hook: the real "dialog.options", then "dialog.options2" over it, chosen by taps.
struct OptionPickerLiveConfig : LiveConfigTest {
  eng::Driver driver{rig.rt.engine};
  OptionPickerLiveConfig() {
    morvane::loadStoryboard();
    morvane::loadUiKit();
    morvane::createScreenBlocker();
  }
  // Gives the scene once it is fully shown. While it is still opening, or when it is missing or of
  // another type, the result is null, which lets stepUntil wait on it.
  std::shared_ptr<morvane::dialog::PickerScene> shown(const std::string& id) {
    auto s = std::dynamic_pointer_cast<morvane::dialog::PickerScene>(morvane::storyboard().getScene(id));
    return s && s->lifecycle == morvane::SceneDef::shown ? s : nullptr;
  }
};

TEST_F(OptionPickerLiveConfig, TheQuizSetChoiceGoesThroughTheRealPickers) {
  config.quizsetList = Json::array({Json{{"id", "default"}, {"name", "Morvane題庫"}, {"type", "default"}},
                                    Json{{"id", "o7"}, {"name", "七題"}, {"type", "official"}, {"size", 7}, {"cursor", 5}}});
  std::vector<Json> given;
  // Here the call returns before anything is chosen. The pickers open over the following frames,
  // so each step waits for its scene.
  config.showQuizsetDialog([&](const Json& option) { given.push_back(option); });
  ASSERT_TRUE(rig.stepUntil([&] { return shown("dialog.options") != nullptr; }, 10));
  auto sets = shown("dialog.options");
  EXPECT_EQ(sets->options.title, "請選擇題庫");
  ASSERT_EQ(sets->options.list->size(), 2u);
  EXPECT_EQ((*sets->options.list)[1]["text"], "七題");
  ASSERT_TRUE(driver.tap("'src.dialog.options'.row2"));
  ASSERT_TRUE(rig.stepUntil([&] { return shown("dialog.options2") != nullptr; }, 10));
  auto orders = shown("dialog.options2");
  EXPECT_EQ(orders->options.title, "請選擇出題方式");
  EXPECT_EQ(orders->options.value, "ordered");
  // The set is saved as soon as it is picked, before the order is chosen.
  EXPECT_EQ(savedFile()["activeQsid"], "o7");
  ASSERT_TRUE(driver.tap("'src.dialog.options2'.row2"));  // 重新開始
  ASSERT_TRUE(rig.stepUntil([&] {
    return !morvane::storyboard().getScene("dialog.options") && !morvane::storyboard().getScene("dialog.options2");
  }, 120)) << "both pickers close";
  // The callback runs once for the whole choice and receives the option of the set, not that of
  // the order.
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0]["value"], "o7");
  EXPECT_EQ(savedFile()["quizsetList"][1]["cursor"], 1);
  EXPECT_EQ(savedFile()["quizsetList"][1]["order"], "ordered");
}

}  // namespace
