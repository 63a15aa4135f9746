// "dialog.stat": the player record's counters and identity in two columns, read once when the
// dialog opens, and the size test of its packed form below them ("測試壓縮(上限)" runs it after
// filling the record to its maximum). The backdrop and the back key press "確認".
#include "lib/dialogs.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/dialog/devPanels.hpp"

namespace morvane::dialog {

namespace {

// Positions are measured from the card's centre, so -kCardW / 2 is its left edge and kCardH / 2
// its bottom.
constexpr double kCardW = 310, kCardH = 440, kFont = 9;

// Handlers receive a plain Scene& and static_cast it to this type. That holds because
// makeStatViewer, which installs them, creates the scene as a StatViewer.
class StatViewer : public DevPanelScene {
 public:
  using DevPanelScene::DevPanelScene;
  StatOptions options;
  // The result line now on show; null until the first size test.
  std::shared_ptr<eng::Text> sizeLine;
};

// Strings appear without quotes, while booleans, arrays and objects fall through to their JSON
// text, such as "true".
std::string valueText(const Json& v) {
  if (v.is_null()) return "nil";
  if (v.is_number()) return numberToText(v.get<double>());
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// The contains test is needed because the record is const: reading a missing key with [] on a
// const Json is undefined. A missing counter and a null one both print "nil".
std::string statOf(const UserRecord& r, const char* key) {
  return valueText(r.stat.contains(key) ? r.stat[key] : Json());
}

std::string leftColumn(const UserRecord& r) {
  std::string t;
  t += _("關卡數: ") + statOf(r, "stage") + "  " + _("關主數: ") + statOf(r, "quest") + "\n";
  t += _("答題數: ") + statOf(r, "quizTotal") + "  " + _("總答對: ") + statOf(r, "quizCorrectTotal") + "\n";
  // The order must match the rows of c1, which are paired with these labels by index.
  static const char* const categories[] = {"理科: ", "文科: ", "藝文: ", "流行: ", "娛樂: ", "生活: "};
  for (std::size_t i = 0; i < 6; ++i) {
    // A c1 shorter than six, or a null row in it, prints "nil" instead of being read.
    const auto row = i < r.c1.size() ? r.c1[i] : nullptr;
    t += _(categories[i]) + (row ? numberToText(row->correct) + "-" + numberToText(row->wrong) : "nil");
    // Even indexes end with two spaces and odd ones with a line break, so the six categories fill
    // three lines of two.
    t += i % 2 == 0 ? "  " : "\n";
  }
  static const std::pair<const char*, const char*> screens[] = {
      {"HOME畫面: ", "src.home"},
      {"關卡列表畫面: ", "src.stageList"},
      {"好友列表畫面: ", "src.friendList"},
      {"技能視窗: ", "src.dialog.skillList"},
      {"履歷視窗: ", "src.dialog.profile"},
      {"造型視窗: ", "src.dialog.avatarList"},
      {"商店視窗: ", "src.dialog.shop"},
      {"保險箱視窗: ", "src.dialog.safeList"},
      {"match視窗: ", "src.dialog.match"},
      {"showBoss視窗: ", "src.dialog.showBoss"},
      {"_USER.stat.chatTotal: ", "chatTotal"},
      {"_USER.stat.quizTimeAvg: ", "quizTimeAvg"},
      {"_USER.stat.quizScoreAvg: ", "quizScoreAvg"}};
  for (const auto& [label, key] : screens) t += _(label) + statOf(r, key) + "\n";
  return t;
}

std::string rightColumn(const UserRecord& r) {
  static const std::pair<const char*, const char*> counters[] = {
      {"比賽次數: ", "playTotal"},         {"獲勝次數: ", "winTotal"},
      {"失敗次數: ", "loseTotal"},         {"平手次數: ", "drawTotal"},
      {"投降次數: ", "giveupTotal"},       {"中離次數: ", "leaveTotal"},
      {"破產次數: ", "brokenTotal"},       {"取消配對次數: ", "cancelTotal"},
      {"連續獲勝次數: ", "winCombo"},      {"最高連續獲勝次數: ", "winComboMax"},
      {"連續失敗次數: ", "loseCombo"},     {"最高連續失敗次數: ", "loseComboMax"},
      {"連續平手次數: ", "drawCombo"},     {"最高連續平手次數: ", "drawComboMax"},
      {"連續投降次數: ", "giveupCombo"},   {"最高連續投降次數: ", "giveupComboMax"},
      {"連續中離次數: ", "leaveCombo"},    {"最高連續中離次數: ", "leaveComboMax"},
      {"連續取消配對次數: ", "cancelCombo"}, {"最高連續取消配對次數: ", "cancelComboMax"}};
  std::string t;
  for (const auto& [label, key] : counters) t += _(label) + statOf(r, key) + "\n";
  // Taken from `flag`, not `stat`, so statOf does not apply and the same presence test is repeated
  // here.
  t += _("flag.firstPlay: ") + valueText(r.flag.contains("firstPlay") ? r.flag["firstPlay"] : Json()) + "\n";
  t += _("stat.coinMax: ") + statOf(r, "coinMax") + "\n";
  t += _("_USER.uid: ") + valueText(r.attrs.get("uid")) + "\n";
  t += _("_USER.fbid: ") + valueText(r.attrs.get("fbid")) + "\n";
  t += _("_USER.env: ") + valueText(r.attrs.get("env")) + "\n";
  return t;
}

// Runs the size test and shows its line in place of the previous one. With the fill, the record is
// read back from its saved file afterwards, so the maximum values never reach a later save.
void runPackTest(StatViewer& s, bool fill) {
  // Filling alters the live record, so the reload must follow straight after the measurement; the
  // PackTest holds only results and survives it.
  User& user = USER();
  const PackTest t = testPack(user, fill);
  if (fill) user.load();
  // The old line goes first, or the two texts would be drawn over each other.
  if (s.sizeLine) s.sizeLine->removeSelf();
  s.sizeLine = devText(s.panel, "size", packSizeLine(t), kFont, -kCardW / 2 + 10, kCardH / 2 - 70, kCardW - 20);
  // `field` is set only when the whole and unpacked widths differ, and is empty when no single
  // field of the record accounts for it. A field that was found is named in the log instead.
  if (t.field && t.field->empty()) alert(_("錯誤:解壓大小不一致"));
}

// A given onYes replaces the closing, so that callback has to hide the dialog itself. The button,
// the backdrop and the back key share this path.
void confirm(Scene& base) {
  auto& s = static_cast<StatViewer&>(base);
  if (s.options.onYes) return s.options.onYes(s);
  s.hide();
}

// The panel has to exist before the texts and buttons, which are placed in it. The closing size
// test runs without the fill, so merely opening the viewer does not touch the record's values.
void build(StatViewer& s) {
  s.panel = buildDevPanel(s, kCardW, kCardH, s.options.bg, "tb", confirm);
  const UserRecord& r = USER().data();
  const double top = -kCardH / 2 + 10;
  // The columns share the 310 wide card: the left starts at -147 and is 151 wide, reaching 4,
  // where the right one starts and runs 143 further to 147. Widening one means narrowing the
  // other.
  devText(s.panel, "left", leftColumn(r), kFont, -kCardW / 2 + 8, top, kCardW / 2 - 4);
  devText(s.panel, "right", rightColumn(r), kFont, 4, top, kCardW / 2 - 12);
  devButton(s, s.panel, "btnYes", _("確認"), -70, kCardH / 2 - 20, confirm, 90);
  devButton(s, s.panel, "btnPack", _("測試壓縮(上限)"), 60, kCardH / 2 - 20,
            [](Scene& live) { runPackTest(static_cast<StatViewer&>(live), true); });
  runPackTest(s, false);
}

}  // namespace

ScenePtr makeStatViewer() {
  auto scene = storyboard().newScene<StatViewer>();
  scene->isAutoRemove = true;
  // The typed options are read first, then the look in `data` is merged over their background;
  // both must precede build, which hands that background to the panel.
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<StatViewer&>(base);
    s.options = typedOptions<StatOptions>(p);
    mergeLook(p.data, s.options.bg);
    build(s);
  });
  // The panel waits below with the backdrop at 20 %, rises to just above the centre; the entry
  // completes after 200 ms.
  installDevPanel(*scene, {.exitMs = 500, .entryMs = 200, .y = -10, .startDim = 0.2}, confirm);
  return scene;
}

// One call registers all five developer panels, so the scene names resolve only after it has run.
void registerDeveloperPanels() {
  registerSceneModule("src.dialog.help", makeHelpPanel);
  registerSceneModule("src.dialog.info", makeStagePanel);
  registerSceneModule("src.dialog.gameInfo", makeRulePanel);
  registerSceneModule("src.dialog.loadSnapshot", makeSnapshotLoader);
  registerSceneModule("src.dialog.stat", makeStatViewer);
}

}  // namespace morvane::dialog
