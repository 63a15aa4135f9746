// "dialog.nick": the nickname that picture frames show in place of the account name. The field
// starts with the nickname, else the account name; "確定" (or the keyboard's submit) stores the
// trimmed text when it passes the name rules, saves the record and renames the open profile's own
// picture. "取消" and a backdrop tap close without a change; the back key does nothing.
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "src/_USER.hpp"
#include "src/dialog/entryCard.hpp"
#include "src/dialog/entryRules.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ui/picture.hpp"

namespace morvane::dialog {

namespace {

constexpr double kButtonGap = 60;

std::string textAttr(const User& user, const char* name) {
  const Json v = user.data().attrs.get(name);
  return v.is_string() ? v.get<std::string>() : "";
}

void accept(Scene& scene, const std::string& nick) {
  User& user = USER();
  user.data().attrs.set("nick", nick);
  user.save();
  if (auto* profile = dynamic_cast<HasOwnPicture*>(scene.board().getScene("dialog.profile").get()))
    if (std::shared_ptr<PictureFrame> frame = profile->ownPicture())
      frame->setName(Json{{"nick", nick}, {"name", textAttr(user, "name")}});
  scene.hide();
}

}  // namespace

ScenePtr makeNick() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto card = std::make_shared<EntryCard>();
  const auto submit = cardAction(scene, card, [](Scene& s, EntryCard& c) {
    submitName(c, [&](const std::string& text) { accept(s, text); });
  });
  const auto cancel = cardCancel(scene, card);

  scene->on("beforeEnter", [card, submit, cancel](Scene& s) {
    *card = buildEntryCard(s, {.title = _("請輸入暱稱"), .hint = entryHint(), .onBackdrop = cancel});
    cardButton(*card, "btnNo", _("取消"), -kButtonGap, cancel);
    card->btnYes = cardButton(*card, "btnYes", _("確定"), kButtonGap, submit);
  });
  scene->on("onEnter", [card, submit](Scene& s) {
    const User& user = USER();
    const std::string nick = textAttr(user, "nick");
    enterEntryCard(s, *card, nick.empty() ? textAttr(user, "name") : nick, submit);
  });
  scene->on("onExit", [card](Scene& s) { exitEntryCard(s, *card); });
  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

}  // namespace morvane::dialog
