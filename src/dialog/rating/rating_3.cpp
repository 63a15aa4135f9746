// "dialog.rating.rating_3": a written suggestion, sent with the rating of the options (`star`, 0 by
// default) as its first 127 characters; then the thanks. "取消" sends nothing. A tap on the
// backdrop or on the card only dismisses the keyboard; the back key does nothing.
#include "engine/text/utf8.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/entryCard.hpp"
#include "src/dialog/rating/rating.hpp"

namespace morvane::dialog {

namespace {

constexpr double kButtonGap = 60, kBoxHeight = 64;

struct SuggestionState {
  EntryCard card;
  double star = 0;
};

void send(Scene& s, SuggestionState& st) {
  if (st.card.answered) return;
  st.card.answered = true;
  const std::string text = st.card.entry ? st.card.entry->text() : "";
  sendRating(st.star, eng::utf8::sub(text, 1, kSuggestionChars));
  s.hide();
  s.board().showOverlay("dialog.alert", {.options = AlertOptions{.title = "感謝您的建議",
                                                                 .msg = "我們會持續改善，直到您滿意為止",
                                                                 .icon = {.texture = "img/head/good.png", .wh = 32}}});
}

}  // namespace

ScenePtr makeRating3() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto state = std::make_shared<SuggestionState>();
  // The card shares the state's lifetime, so actions on the card reach the rating beside it.
  const auto card = std::shared_ptr<EntryCard>(state, &state->card);
  std::weak_ptr<SuggestionState> held = state;
  const auto submit = cardAction(scene, card, [held](Scene& s, EntryCard&) {
    if (auto st = held.lock(); st && s.lifecycle == SceneDef::shown) send(s, *st);
  });
  const auto dismissKeyboard = cardAction(scene, card, [](Scene&, EntryCard& c) {
    if (c.entry) c.entry->blur();
  });

  scene->on("beforeEnter", [state, card, submit, dismissKeyboard](Scene& s, const SceneParams& p) {
    state->star = 0;
    takeNumber(p.data, "star", state->star);
    state->card = buildEntryCard(s, {.title = _("非常抱歉啦"),
                                     .msg = _("是否能留下您的建議，作為我們未來改進的依據？"),
                                     .icon = "img/head/sad.png",
                                     .multiline = true,
                                     .entryWidth = W() - 20,
                                     .entryHeight = kBoxHeight,
                                     .onBackdrop = dismissKeyboard,
                                     .onCardTap = dismissKeyboard});
    cardButton(state->card, "btnNo", _("取消"), -kButtonGap, cardCancel(s.self(), card));
    state->card.btnYes = cardButton(state->card, "btnYes", _("送出"), kButtonGap, submit);
  });
  scene->on("onEnter", [state, submit](Scene& s) { enterEntryCard(s, state->card, "", submit); });
  scene->on("onExit", [state](Scene& s) { exitEntryCard(s, state->card); });
  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

}  // namespace morvane::dialog
