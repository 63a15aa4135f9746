// The developer actions of the simulator: the dispatch table, the saved-state snapshots and the
// player reset with its soft restart.
#include <regex>

#include "src/ext/_SESSION/session_snapshot.hpp"
#include "tests/app/dev_tools.hpp"

namespace morvane::testing {
namespace {

using DevActions = DevToolsRun;

TEST_F(DevActions, ActionsAsATable) {
  startIdle();
  struct Row {
    const char* action;
    Json result;
    const char* overlay;  // the scene it opens, if any
  };
  for (const Row& row : {Row{"show_help", true, "dialog.help"}, Row{"show_info", true, "dialog.info"},
                         Row{"show_stat", true, "dialog.stat"}, Row{"show_game", true, "dialog.gameInfo"},
                         Row{"load_snapshot", true, "dialog.loadSnapshot"}, Row{"release_check", true, "dialog.releaseCheck"},
                         Row{"no_such_action", nullptr, nullptr}}) {
    SCOPED_TRACE(row.action);
    const std::vector<std::string> before = storyboard().displayOrder;
    EXPECT_EQ(helper(row.action), row.result);
    if (row.overlay) {
      EXPECT_TRUE(waitShown(row.overlay));
      storyboard().hideOverlay(row.overlay);
      EXPECT_TRUE(waitGone(row.overlay));
    } else {
      advance(100);
      EXPECT_EQ(storyboard().displayOrder, before) << "nothing opened";
    }
  }

  USER().data().stat["stage"] = 3;
  USER().data().stat["quest"] = 2;
  const std::size_t alerts = alertCount();
  EXPECT_EQ(helper("save_snapshot"), true);
  const std::vector<std::string> shownAlerts = alertsSince(alerts);
  ASSERT_EQ(shownAlerts.size(), 1u);
  const std::vector<std::string> folders = snapshotFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(std::regex_match(folders[0], std::regex(R"(\d{8}_\d{6}-3-2)"))) << folders[0];
  EXPECT_EQ(shownAlerts[0], folders[0] + " 快照已儲存");

  // The guides and their labels: on, then off again.
  EXPECT_EQ(helper("show_bleed"), true);
  EXPECT_TRUE(storyboard().bleed);
  EXPECT_TRUE(onStage("顯示出血"));
  advance(600);
  EXPECT_EQ(helper("show_bleed"), true);
  EXPECT_FALSE(storyboard().bleed);
  EXPECT_TRUE(onStage("隱藏出血"));

  // The simulator is a scene of its own.
  EXPECT_EQ(helper("simulator"), true);
  EXPECT_TRUE(reachMain("src.simulator"));
}

TEST_F(DevActions, SnapshotsCopyAsideWithoutReplacingAndComeBack) {
  startIdle();
  SESSION().save();
  coins(50);
  ASSERT_TRUE(exists("default/_USER.es")) << "the live files lie in the prefix folder";
  write("default/facebook.es", "token-1");

  EXPECT_EQ(saveSnapshot("test"), "test");
  EXPECT_TRUE(exists("snapshot/test/_USER.es"));
  EXPECT_TRUE(exists("snapshot/test/_SESSION.es"));
  EXPECT_EQ(read("snapshot/test/facebook.es"), "token-1");
  EXPECT_FALSE(exists("snapshot/test/facebook.es.bk")) << "an absent file is skipped";

  // Two snapshots in one second at the same stage and quest share a folder; the second keeps the
  // first one's files.
  coins(111);
  const std::string first = *saveSnapshot();
  coins(222);
  EXPECT_EQ(*saveSnapshot(), first);
  EXPECT_EQ(snapshotRecord(first)["coin"], "111");

  // A snapshot without "facebook.es" keeps the live one; the rest replaces the live files.
  std::filesystem::remove(doc("snapshot/" + first + "/facebook.es"));
  write("default/facebook.es", "token-2");
  coins(333);
  EXPECT_TRUE(loadSnapshot(first));
  EXPECT_EQ(USER().data().coin(), 111) << "the session and the record were read again";
  EXPECT_EQ(read("default/facebook.es"), "token-2");

  // Names that would reach outside the folder are refused, and nothing is written.
  for (const char* bad : {"../x", "a/b", "..", "", "a\\b"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(saveSnapshot(std::string(bad)), std::nullopt);
    EXPECT_FALSE(loadSnapshot(bad));
  }
  EXPECT_FALSE(exists("x"));
  EXPECT_FALSE(exists("snapshot/a"));
  EXPECT_EQ(SESSION().call("saveSnapshot", "../x"), nullptr);
  EXPECT_EQ(SESSION().call("loadSnapshot", "../x"), false);
  EXPECT_EQ(USER().data().coin(), 111);
}

// A reset copies the live files aside first ("l" brings them back), then saves a new player's record
// and restarts softly on the same main scene.
TEST_F(DevActions, ResetUserKeepsACopyAndRestartsOnTheSameScene) {
  startIdle();
  USER().data().stat["stage"] = 4;
  USER().data().stat["playTotal"] = 9;
  coins(12345);
  entered.clear();
  EXPECT_EQ(helper("reset_user"), true);
  EXPECT_TRUE(onStage("重設使用者"));
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("reload") != nullptr; }));
  ASSERT_TRUE(reachMain("src.roadIdle"));
  ASSERT_FALSE(entered.empty()) << "through the reload";
  EXPECT_EQ(entered.back().first, "src.roadIdle");
  EXPECT_TRUE(stepUntil([] { return storyboard().getScene("reload") == nullptr; }));

  EXPECT_EQ(USER().data().coin(), APP().init.coin) << "a new player's record";
  EXPECT_EQ(USER().data().stat["playTotal"], Json(0));
  EXPECT_EQ(fileLayer().loadData("_USER.es", nullptr, "doc", true, false)["coin"], numberToText(APP().init.coin));

  const std::vector<std::string> folders = snapshotFolders();
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_TRUE(std::regex_match(folders[0], std::regex(R"(auto-\d{8}_\d{6}-4-\d+)"))) << folders[0];
  EXPECT_EQ(snapshotRecord(folders[0])["coin"], "12345");
  ASSERT_TRUE(loadSnapshot(folders[0]));
  EXPECT_EQ(USER().data().coin(), 12345) << "the progress is back";
}

// The upload waits for the server: a success shows its label, a failure its alert.
TEST_F(DevActions, UploadUserReportsTheServersAnswer) {
  startIdle();
  saveSignedIn(true);
  const std::string uid = USER().data().attrs.get("uid").get<std::string>();
  coins(777);
  EXPECT_EQ(helper("upload_user"), true);
  ASSERT_TRUE(stepUntil([] { return onStage("上傳使用者成功"); }));
  EXPECT_EQ(serverRecord(uid)["coin"], "777");

  server.switches().setFault("session/set_userdata.php", {server::Fault::Kind::Status500});
  const std::size_t alerts = alertCount();
  EXPECT_EQ(helper("upload_user"), true);
  ASSERT_TRUE(stepUntil([&] { return alertCount() > alerts; }, 1200));
  EXPECT_EQ(alertsSince(alerts), std::vector<std::string>{"上傳使用者失敗"});
}

}  // namespace
}  // namespace morvane::testing
