// "dialog.info": every stage of the stage table with the bosses of its quests, read when the panel
// opens. "確認", the backdrop and the back key close it.
#include "lib/_DS.hpp"
#include "lib/i18n.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/stage.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/dialog/devPanels.hpp"

namespace morvane::dialog {

namespace {

constexpr double kCardW = 300, kCardH = 400;

using StagePanel = DevPanelScene;

}  // namespace

std::string stageListText(DS& ds) {
  std::string text;
  for (const auto& stage : data::stages(ds)) {
    text += _(stage->name) + " ";
    for (const auto& quest : stage->quest) {
      const auto boss = data::findAvatar(ds, quest->code);
      text += (boss ? _(boss->name) : std::string()) + " ";
    }
    text += "\n";
  }
  return text;
}

ScenePtr makeStagePanel() {
  auto scene = storyboard().newScene<StagePanel>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base, const SceneParams&) {
    auto& s = static_cast<StagePanel&>(base);
    const auto close = [](Scene& live) { live.hide(); };
    s.panel = buildDevPanel(s, kCardW, kCardH, "blue_1", "tb", close);
    devText(s.panel, "text", stageListText(USER().ds()), 10, -kCardW / 2 + 10, -kCardH / 2 + 10, kCardW - 20);
    devButton(s, s.panel, "btnYes", _("確認"), 0, kCardH / 2 - 22, close, 90);
  });
  installDevPanel(*scene, {.exitMs = 500}, [](Scene& s) { s.hide(); });
  return scene;
}

}  // namespace morvane::dialog
