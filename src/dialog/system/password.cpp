// "dialog.system.password": the live-room password, which travels with every invitation and every
// lookup of an invitation code, so only players with the same password meet. The field starts with
// the stored password; "確定" (or the keyboard's submit) stores the trimmed text under the name
// rules ("" clears it), "清空" clears it, "取消" and a backdrop tap close without a change; the
// back key does nothing. What is typed never reaches the log.
#include "lib/i18n.hpp"
#include "src/dialog/entryCard.hpp"
#include "src/dialog/entryRules.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"

namespace morvane::dialog {

namespace {

constexpr double kButtonGap = 95;

void store(Scene& scene, const std::string& pwd) {
  LiveConfig& config = LIVE_CONFIG();
  config.pwd = pwd;
  config.save();
  scene.hide();
}

}  // namespace

ScenePtr makePassword() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto card = std::make_shared<EntryCard>();
  const auto submit = cardAction(scene, card, [](Scene& s, EntryCard& c) {
    submitName(c, [&](const std::string& text) { store(s, text); });
  });
  const auto clear = cardAction(scene, card, [](Scene& s, EntryCard& c) {
    if (c.answered) return;
    c.answered = true;
    if (c.entry) c.entry->setText("");
    store(s, "");
  });
  const auto cancel = cardCancel(scene, card);

  scene->on("beforeEnter", [card, submit, clear, cancel](Scene& s) {
    *card = buildEntryCard(s, {.title = _("只有設定相同密碼的人才可以對戰"), .hint = entryHint(), .onBackdrop = cancel});
    cardButton(*card, "btnNo", _("取消"), -kButtonGap, cancel);
    cardButton(*card, "btnClear", _("清空"), 0, clear);
    card->btnYes = cardButton(*card, "btnYes", _("確定"), kButtonGap, submit);
  });
  scene->on("onEnter", [card, submit](Scene& s) { enterEntryCard(s, *card, LIVE_CONFIG().pwd, submit); });
  scene->on("onExit", [card](Scene& s) { exitEntryCard(s, *card); });
  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

}  // namespace morvane::dialog
