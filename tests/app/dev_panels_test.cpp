// The developer panels, the snapshot loader and the statistics viewer, driven through the game's
// own start-up on the local server; their screenshots go to screens/ in the build tree.
#include "src/dialog/devPanels.hpp"
#include "src/ext/_SESSION/session_snapshot.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "tests/app/dev_tools.hpp"

namespace morvane::testing {
namespace {

using DevPanels = DevToolsRun;
using SnapshotLoader = DevToolsRun;
using StatViewer = DevToolsRun;

// These are storyboard names. The fixture's text() and tap() put "src." in front of them to
// address the scene's display objects.
const char* const kHelp = "dialog.help";
const char* const kLoader = "dialog.loadSnapshot";
const char* const kStat = "dialog.stat";

TEST_F(DevPanels, HelpListsTheKeysAndItsButtonsRunThenClose) {
  startIdle();
  ASSERT_EQ(helper("show_help"), true);
  ASSERT_TRUE(waitShown(kHelp));
  EXPECT_EQ(text(kHelp, "dialog.text"),
            "B: Android BACK\nH: 顯示說明\nP: 顯示particle資訊\nV: 顯示_R資訊\nI: 顯示資訊\nS: 顯示統計\n"
            "G: 顯示_GAME\nW: 儲存進度快照\nL: 載入進度快照\nR: 重設使用者\nU: 上傳使用者\nO: 顯示cowork資訊\n"
            "A: 進度模擬\nT: Release 檢查\nX: 匯出規則\n");
  auto lines = std::dynamic_pointer_cast<eng::Text>(driver.find("'src.dialog.help'.dialog.text"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->fontSize(), 11);
  advance(400);
  shoot("dev-help.png");

  // "金幣=0": set and saved, not uploaded; the panel closes and the status bar's wallet shows it.
  ASSERT_TRUE(findStatusBar());
  // The bar is brought to 500 first, so the "0" read after the tap can only come from the button
  // and not from an earlier value.
  coins(500);
  findStatusBar()->update(true);
  ASSERT_EQ(findStatusBar()->groupCoin->text->text(), "500");
  // Taken after coins() has saved, so the comparison below covers only what happens from the tap
  // on.
  const long requests = sessionRequests();
  ASSERT_TRUE(tap(kHelp, "dialog.btnCoin0"));
  EXPECT_TRUE(waitGone(kHelp));
  advance(2500);
  EXPECT_EQ(findStatusBar()->groupCoin->text->text(), "0");
  EXPECT_EQ(USER().data().coin(), 0);
  // Reads the file back instead of the record in memory, which shows that the button saved. The
  // packed form keeps the amount as text, hence "0" and not 0.
  EXPECT_EQ(fileLayer().loadData("_USER.es", nullptr, "doc", true, false)["coin"], "0");
  advance(500);
  EXPECT_EQ(sessionRequests(), requests) << "nothing sent to the server";

  // A button that runs a developer action: the screen locker's veil.
  ASSERT_EQ(helper("show_help"), true);
  ASSERT_TRUE(waitShown(kHelp));
  advance(300);
  ASSERT_TRUE(tap(kHelp, "dialog.btnLocker"));
  EXPECT_TRUE(waitGone(kHelp));
  EXPECT_DOUBLE_EQ(uiCore().blocker->alpha(), 0.5);
  helper("show_screen_locker");

  // The back key acts as "確認".
  ASSERT_EQ(helper("show_help"), true);
  ASSERT_TRUE(waitShown(kHelp));
  driver.key("back", "up");
  EXPECT_TRUE(waitGone(kHelp));
}

TEST_F(DevPanels, StagePanelListsTheStagesWithTheirBosses) {
  startIdle();
  ASSERT_EQ(helper("show_info"), true);
  ASSERT_TRUE(waitShown("dialog.info"));
  const std::string shown = text("dialog.info", "dialog.text");
  // With no newline in the text, find() gives npos and substr() returns the whole text, so the
  // comparison then fails with everything that was shown.
  const std::string firstLine = shown.substr(0, shown.find('\n'));
  EXPECT_EQ(firstLine, "台北 ");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 16) << "one line per stage";
  advance(400);
  shoot("dev-info.png");
  ASSERT_TRUE(tapBackdrop());
  EXPECT_TRUE(waitGone("dialog.info"));
}

TEST_F(DevPanels, RulePanelShowsTheDefaultRuleBeforeAnyMatch) {
  startIdle();
  ASSERT_EQ(helper("show_game"), true);
  ASSERT_TRUE(waitShown("dialog.gameInfo"));
  EXPECT_EQ(text("dialog.gameInfo", "dialog.text"),
            "規則(資料庫): zh_tw_2\n規則(回合): 5\n規則(時間): 10\n規則(入場費): 0\n規則(經驗值<贏>): 0\n"
            "規則(經驗值<輸>): 0\n");
  advance(400);
  shoot("dev-gameinfo.png");
  ASSERT_TRUE(tap("dialog.gameInfo", "dialog.btnYes"));
  EXPECT_TRUE(waitGone("dialog.gameInfo"));

  int calls = 0;
  // With onYes given, the button runs the callback and leaves closing to it, while the plain panel
  // above closed by itself.
  storyboard().showOverlay("dialog.gameInfo", {.options = dialog::GameInfoOptions{.onYes = [&](Scene&) { ++calls; }}});
  ASSERT_TRUE(waitShown("dialog.gameInfo"));
  ASSERT_TRUE(tap("dialog.gameInfo", "dialog.btnYes"));
  // Leaves time for a close to finish; checked right after the tap, a panel on its way out could
  // still count as shown.
  advance(600);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(shown("dialog.gameInfo")) << "the callback closes it when it wants";
}

TEST_F(SnapshotLoader, NoFolderOrAnEmptyOneListsNothing) {
  startIdle();
  // The order matters: the first round needs the snapshot folder to be absent, and the second
  // creates it and leaves it empty.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "no folder" : "an empty folder");
    if (round == 1) std::filesystem::create_directories(doc("snapshot"));
    EXPECT_TRUE(dialog::snapshotRows().empty());
    ASSERT_EQ(helper("load_snapshot"), true);
    ASSERT_TRUE(waitShown(kLoader));
    // Rows are numbered from 1, so a missing row1 means that the list is empty.
    EXPECT_FALSE(driver.find("'src.dialog.loadSnapshot'.dialog.scrollView.row1"));
    ASSERT_TRUE(tap(kLoader, "dialog.btnClose"));
    EXPECT_TRUE(waitGone(kLoader));
  }
}

// Only readable snapshots are listed; a tap restores one: the live files, the server's record of
// that account, the restart on the same scene, and the screen free again.
TEST_F(SnapshotLoader, ATapRestoresTheSnapshotUploadsItAndRestarts) {
  startIdle();
  saveSignedIn(true);
  const std::string uid = USER().data().attrs.get("uid").get<std::string>();
  USER().data().attrs.set("name", "阿明");
  USER().data().setLv(3);
  USER().data().setGem(5);
  // coins() also saves the record, so the name, level and gems set above are on disk before the
  // snapshot is made.
  coins(4321);
  ASSERT_EQ(saveSnapshot("keep"), "keep");
  // The live record moves away from 4321 after "keep" is made. A restore that did nothing would
  // leave 10 and fail the checks below.
  coins(10);
  ASSERT_EQ(saveSnapshot("later"), "later");
  // The copied record is readable, so only the folder's name can keep "default" out of the list.
  std::filesystem::create_directories(doc("snapshot/default"));
  std::filesystem::copy_file(doc("snapshot/keep/_USER.es"), doc("snapshot/default/_USER.es"));
  // The main file is unreadable while its .bk is a good copy: a listing that fell back to the
  // backup would show "broken" and fail.
  write("snapshot/broken/_USER.es", "not a record");
  write("snapshot/broken/_USER.es.bk", read("snapshot/keep/_USER.es"));
  write("snapshot/plain.txt", "x");

  std::vector<std::string> names;
  for (const auto& row : dialog::snapshotRows()) names.push_back(row.filename);
  // Sorted because the order of the rows is not part of what is tested; directory order is not
  // fixed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"keep", "later"})) << "no default, no unreadable file, no plain file";

  ASSERT_EQ(helper("load_snapshot"), true);
  ASSERT_TRUE(waitShown(kLoader));
  advance(400);
  shoot("snapshot-loader.png");
  // Finds the row by its text, since "keep" may be first or second. Rows start at 1, so 0 stands
  // for not found.
  int keepRow = 0;
  for (int i = 1; i <= 2; ++i) {
    const std::string row = text(kLoader, "dialog.scrollView.row" + std::to_string(i) + ".text");
    if (row.rfind("keep ", 0) == 0) keepRow = i;
  }
  ASSERT_NE(keepRow, 0);
  EXPECT_EQ(text(kLoader, "dialog.scrollView.row" + std::to_string(keepRow) + ".text"), "keep 阿明LV3寶石:5 金幣:4321");

  // The game already stands on src.roadIdle, so reaching it proves nothing alone. Emptying the
  // list and waiting for the reload scene first makes the later checks speak of the restart.
  entered.clear();
  ASSERT_TRUE(tap(kLoader, "dialog.scrollView.row" + std::to_string(keepRow)));
  ASSERT_TRUE(stepUntil([] { return storyboard().getScene("reload") != nullptr; }));
  ASSERT_TRUE(reachMain("src.roadIdle"));
  ASSERT_FALSE(entered.empty()) << "through the reload";
  EXPECT_TRUE(stepUntil([] { return storyboard().getScene("reload") == nullptr && !isScreenLocked(); }));
  EXPECT_EQ(scene(kLoader), nullptr);
  EXPECT_EQ(USER().data().coin(), 4321);
  EXPECT_EQ(fileLayer().loadData("_USER.es", nullptr, "doc", true, false)["coin"], "4321");
  const Json stored = serverRecord(uid);
  // serverRecord() gives null when the account has no stored data, so the type is checked before a
  // field is read.
  ASSERT_TRUE(stored.is_object()) << stored.dump();
  EXPECT_EQ(stored["coin"], "4321") << "the server holds the restored record";
  bool autoCopy = false;
  for (const std::string& name : snapshotFolders()) autoCopy = autoCopy || name.rfind("auto-", 0) == 0;
  EXPECT_TRUE(autoCopy) << "the live files were copied aside before they were replaced";
}

// Returns the raw, packed and unpacked sizes in that order, with -1 for a label that is not in the
// text. The tests compare them by index: 0 against 2 for loss, 1 against 0 for compactness.
std::vector<double> sizesOf(const std::string& line) {
  std::vector<double> sizes;
  for (const char* label : {"_USER 大小:", "壓縮大小:", "解壓大小:"}) {
    const std::size_t at = line.find(label);
    // stod stops at the first character that is not part of a number, so a unit behind it does no
    // harm: "12.5K" gives 12.5. A label with no number behind it makes stod throw.
    sizes.push_back(at == std::string::npos ? -1 : std::stod(line.substr(at + std::strlen(label))));
  }
  return sizes;
}

TEST_F(StatViewer, AFreshRecordPacksWithoutLossAndTheFillIsNotKept) {
  startIdle();
  // A marker to search for: the log lines are checked for it at the end of the test.
  USER().data().attrs.set("btoken", "SECRET");
  USER().data().stat["playTotal"] = 7;
  USER().data().stat["stage"] = 3;
  USER().data().stat["quest"] = 2;
  ASSERT_TRUE(USER().save());
  const std::size_t items = USER().data().itemList.size();
  log.clear();
  const std::size_t alerts = alertCount();
  ASSERT_EQ(helper("show_stat"), true);
  ASSERT_TRUE(waitShown(kStat));
  const std::string left = text(kStat, "dialog.left"), right = text(kStat, "dialog.right");
  EXPECT_NE(right.find("比賽次數: 7\n"), std::string::npos) << right;
  EXPECT_EQ(left.rfind("關卡數: 3  關主數: 2\n", 0), 0u) << left;
  const std::string line = text(kStat, "dialog.size");
  EXPECT_EQ(line.rfind("_USER 大小:", 0), 0u) << line;
  EXPECT_NE(line.find("K)\n解壓大小:"), std::string::npos) << line;
  const std::vector<double> fresh = sizesOf(line);
  // Raw and unpacked sizes agree when the round trip through the packed form drops nothing that
  // changes the size.
  EXPECT_EQ(fresh[0], fresh[2]) << line;
  EXPECT_LT(fresh[1], fresh[0]) << "the packed form is the compact one";
  for (const std::string& l : log) EXPECT_EQ(l.find("欄位:"), std::string::npos) << l;
  advance(400);
  shoot("stat.png");

  ASSERT_TRUE(tap(kStat, "dialog.btnPack"));
  advance(100);
  const std::vector<double> filled = sizesOf(text(kStat, "dialog.size"));
  // Both sizes must grow, which shows that the button filled the record before packing it;
  // otherwise the checks that the fill is gone would prove nothing.
  EXPECT_GT(filled[0], fresh[0]);
  EXPECT_GT(filled[1], fresh[1]);
  EXPECT_EQ(filled[0], filled[2]);
  EXPECT_EQ(text(kStat, "dialog.left"), left) << "the lists keep their values from the opening";
  EXPECT_EQ(text(kStat, "dialog.right"), right);
  EXPECT_TRUE(alertsSince(alerts).empty());
  // The record is the saved one again: the maximum values never reach the next save.
  EXPECT_EQ(USER().data().coin(), APP().init.coin);
  EXPECT_EQ(USER().data().itemList.size(), items);
  // A save writes whatever the record holds now, so any maximum value left in it would show up in
  // the file read next.
  ASSERT_TRUE(USER().save());
  EXPECT_EQ(fileLayer().loadData("_USER.es", nullptr, "doc", true, false)["coin"], numberToText(APP().init.coin));

  // Shows that the packed record really was logged. Without it, the search for the marker could
  // pass on a log that never held the record.
  bool packedLogged = false;
  for (const std::string& l : log) {
    EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
    packedLogged = packedLogged || l.find("\"saveNo\"") != std::string::npos;
  }
  EXPECT_TRUE(packedLogged);
}

// A value the packed form does not carry makes the sizes differ, and the log names its field.
TEST_F(StatViewer, ALossyFieldIsNamedInTheLog) {
  startIdle();
  USER().data().stat["notPacked"] = 12345;
  USER().data().attrs.set("btoken", "SECRET");
  log.clear();
  // Calls the pack test directly, without opening the viewer, so its result can be read field by
  // field.
  const dialog::PackTest t = dialog::testPack(USER(), false);
  EXPECT_NE(t.raw, t.unpacked);
  EXPECT_EQ(t.field, "stat");
  bool named = false;
  for (const std::string& l : log) {
    named = named || l.rfind("錯誤:解壓大小不一致: stat(", 0) == 0;
    EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(logged("欄位:stat"));
}

TEST_F(StatViewer, AMissingEnvShowsNilAndAGivenOnYesRunsInsteadOfClosing) {
  startIdle();
  USER().data().attrs.set("env", nullptr);
  int calls = 0;
  storyboard().showOverlay(kStat, {.options = dialog::StatOptions{.onYes = [&](Scene&) { ++calls; }}});
  ASSERT_TRUE(waitShown(kStat));
  EXPECT_NE(text(kStat, "dialog.right").find("_USER.env: nil\n"), std::string::npos);
  ASSERT_TRUE(tapBackdrop()) << "the backdrop presses 確認";
  advance(600);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(shown(kStat));
  // The callback took the place of closing, so the test has to take the viewer down itself.
  storyboard().hideOverlay(kStat);
  EXPECT_TRUE(waitGone(kStat));
}

}  // namespace
}  // namespace morvane::testing
