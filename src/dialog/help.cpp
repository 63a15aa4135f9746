// "dialog.help": the simulator's keys, and the developer actions used most as buttons. Each button
// runs its action, then hides the panel. The backdrop and the back key press "確認".
#include <string>

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/dialog/devPanels.hpp"

#include "src/ext/_UTIL.hpp"

namespace morvane::dialog {

namespace {

// The eight action buttons run from -120 to -120 + 7 × 29 = 83, and the confirm button follows at
// 112, inside the card's lower edge at 150. More buttons need a smaller gap or a higher card.
constexpr double kCardW = 300, kCardH = 300, kButtonX = 78, kButtonTop = -120, kButtonGap = 29;

using HelpScene = DevPanelScene;

// Does nothing when there is no session or the session has no helper.
void runHelper(const char* action) {
  if (Session* session = findSession(); session && session->has("helper")) session->call("helper", action);
}

// The coins set, saved (not uploaded) and shown on every open wallet and the status bar.
void setCoins(double coins) {
  USER().call("set", Json::array({"coin", coins}));
  USER().save();
  // The wallets are refreshed only when `_UTIL` is already present in the globals.
  if (globals().peek("_UTIL")) UTIL().updateAllResourceInfo();
}

// The text is kept as the untranslated key; build passes it through `_` when the button is made.
struct HelpButton {
  const char* id;
  const char* text;
  std::function<void()> run;
};

std::vector<HelpButton> helpButtons() {
  return {
      {"btnRelease", "Release檢查(T)", [] { runHelper("release_check"); }},
      {"btnLocker", "顯示螢幕鎖", [] { runHelper("show_screen_locker"); }},
      {"btnStat", "統計(S)", [] { storyboard().showOverlay("dialog.stat"); }},
      {"btnBleed", "顯示出血", [] { runHelper("show_bleed"); }},
      {"btnSimulator", "進度模擬(A)", [] { runHelper("simulator"); }},
      {"btnExport", "匯出規則(X)", [] { runHelper("export_rule"); }},
      {"btnCoin0", "金幣=0", [] { setCoins(0); }},
      {"btnCoin200", "金幣=200", [] { setCoins(200); }},
  };
}

// The same close function serves the panel itself and the confirm button, so both ways out behave
// alike.
void build(HelpScene& s, const HelpOptions& o) {
  const auto close = [](Scene& live) { live.hide(); };
  s.panel = buildDevPanel(s, kCardW, kCardH, o.bg, o.bgDir, close);
  std::string text;
  for (const char* line : helpLines()) text += std::string(line) + "\n";
  devText(s.panel, "text", text, 11, -kCardW / 2 + 12, -kCardH / 2 + 12, 150);
  double y = kButtonTop;
  for (const HelpButton& b : helpButtons()) {
    // The action is copied into the closure, because the list from helpButtons is a temporary that
    // ends with this loop while the button lives on.
    devButton(s, s.panel, b.id, _(b.text), kButtonX, y, [run = b.run](Scene& live) {
      // The action runs while the panel is still shown, so the statistics overlay is opened before
      // this one hides.
      run();
      live.hide();
    });
    y += kButtonGap;
  }
  // After the loop `y` is already one gap below the last action, so the confirm button moves along
  // when actions are added.
  devButton(s, s.panel, "btnYes", _("確認"), kButtonX, y, close);
}

}  // namespace

// Returned by reference to a list built once on the first call; callers may keep the reference.
const std::vector<const char*>& helpLines() {
  static const std::vector<const char*> lines = {  // a constant list, not state
      "B: Android BACK", "H: 顯示說明",    "P: 顯示particle資訊", "V: 顯示_R資訊",   "I: 顯示資訊",
      "S: 顯示統計",     "G: 顯示_GAME",   "W: 儲存進度快照",     "L: 載入進度快照", "R: 重設使用者",
      "U: 上傳使用者",   "O: 顯示cowork資訊", "A: 進度模擬",       "T: Release 檢查", "X: 匯出規則"};
  return lines;
}

ScenePtr makeHelpPanel() {
  auto scene = storyboard().newScene<HelpScene>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    build(static_cast<HelpScene&>(base), lookOptions<HelpOptions>(p));
  });
  // Once entered, the panel prints the board's display order as one line, the ids separated by
  // commas.
  installDevPanel(*scene,
                  {.exitMs = 400,
                   .onEntered =
                       [](Scene& s) {
                         std::string order;
                         for (const std::string& id : s.board().displayOrder) order += (order.empty() ? "" : ", ") + id;
                         ps("[dialog.help] displayOrder:", order);
                       }},
                  [](Scene& s) { s.hide(); });
  return scene;
}

}  // namespace morvane::dialog
