// "dialog.gameInfo": the rule of the current match record, read when the panel opens. "確認" (or a
// given `onYes`), the backdrop and the back key close it.
#include "lib/i18n.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/dialog/devPanels.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane::dialog {

namespace {

constexpr double kCardW = 260, kCardH = 160;

// Keeps the options for as long as the panel lives, because confirm needs onYes long after
// beforeEnter has returned.
class RulePanel : public DevPanelScene {
 public:
  using DevPanelScene::DevPanelScene;
  GameInfoOptions options;
};

// A given onYes replaces the hide instead of preceding it, so that callback must hide the scene
// itself if the panel is to close. The same function is passed to the panel, the button and the
// wiring.
void confirm(Scene& base) {
  auto& s = static_cast<RulePanel&>(base);
  if (s.options.onYes) return s.options.onYes(s);
  s.hide();
}

std::string textOr(const std::optional<std::string>& text) { return text.value_or("nil"); }

}  // namespace

std::vector<std::string> ruleLines(const MatchRule& rule) {
  return {_("規則(資料庫): ") + textOr(rule.qdb),
          _("規則(回合): ") + numberToText(rule.round),
          _("規則(時間): ") + numberToText(rule.time),
          _("規則(入場費): ") + numberToText(rule.bet),
          _("規則(經驗值<贏>): ") + numberToText(rule.expWin),
          _("規則(經驗值<輸>): ") + numberToText(rule.expLose)};
}

ScenePtr makeRulePanel() {
  auto scene = storyboard().newScene<RulePanel>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<RulePanel&>(base);
    s.options = typedOptions<GameInfoOptions>(p);
    mergeLook(p.data, s.options.bg);
    s.panel = buildDevPanel(s, kCardW, kCardH, s.options.bg, "tb", confirm);
    std::string text;
    const Session* session = findSession();
    // Without a session or a current game the panel still opens and shows the values of a default
    // MatchRule, with "nil" for an unset qdb.
    const MatchRule rule = session && session->game ? session->game->rule : MatchRule{};
    for (const std::string& line : ruleLines(rule)) text += line + "\n";
    // The text starts 14 inside the left edge, at -130 + 14 = -116, and its width of 232 leaves 14
    // on the right as well.
    devText(s.panel, "text", text, 11, -kCardW / 2 + 14, -kCardH / 2 + 12, kCardW - 28);
    devButton(s, s.panel, "btnYes", _("確認"), 0, kCardH / 2 - 22, confirm, 90);
  });
  installDevPanel(*scene, {.exitMs = 500}, confirm);
  return scene;
}

}  // namespace morvane::dialog
