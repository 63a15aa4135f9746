/*
 * Shows a card that asks for one text, with an input field that exists only between the end of the
 * entry and the start of the exit. buildEntryCard lays out the rows and leaves `buttonY` for
 * cardButton, enterEntryCard adds the field, and exitEntryCard takes it away again. submitName and
 * cardCancel share the `answered` flag, so only the first accepted answer or cancel takes effect.
 */
#include "src/dialog/entryCard.hpp"

#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/helpers.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/entryRules.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kTop = 14, kTitleH = 24, kMsgH = 20, kGap = 6, kHintH = 18, kButtonH = 30, kBottom = 12;
constexpr double kIconSize = 32;
constexpr double kCardY = -20;

double frameHeight(const EntryCardLook& look) { return look.entryHeight + 6; }

// Must add up the same rows that buildEntryCard walks through, or the buttons no longer sit above
// the bottom margin. With a message, a hint and an entry height of 30 it is 14 + 24 + 20 + 6 + 36
// + 18 + 6 + 30 + 12 = 166; without those two rows it is 128.
double cardHeight(const EntryCardLook& look) {
  return kTop + kTitleH + (look.msg ? kMsgH : 0) + kGap + frameHeight(look) + (look.hint ? kHintH : 0) + kGap +
         kButtonH + kBottom;
}

}  // namespace

EntryCard buildEntryCard(Scene& scene, const EntryCardLook& look) {
  EntryCard card;
  card.multiline = look.multiline;
  card.bg = backdrop(look.onBackdrop);
  card.bg->setAlpha(0.2);
  scene.insert(card.bg);

  const double h = cardHeight(look);
  auto dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  dialog->insert(band(h, look.bg, look.bgDir, look.onCardTap));

  // Rows from the top of the card down.
  double y = -h / 2 + kTop;
  // `y` is the top edge of the next row, so each row is centred half its height below it and then
  // moves `y` on.
  card.title = line(look.title, 18, {1, 1, 0.8, 1});
  card.title->setId("title");
  card.title->setY(y + kTitleH / 2);
  fitWidth(*card.title, W() - 20);
  dialog->insert(card.title);
  y += kTitleH;
  if (look.msg) {
    card.msg = line(*look.msg, 13);
    card.msg->setId("msg");
    card.msg->setY(y + kMsgH / 2);
    fitWidth(*card.msg, W() - 20);
    dialog->insert(card.msg);
    y += kMsgH;
  }
  y += kGap;
  card.frame = std::make_shared<eng::RoundedRect>(look.entryWidth + 8, frameHeight(look), 4);
  card.frame->setId("frame");
  card.frame->setFillColor({1, 1, 1, 1});
  card.frame->setY(y + frameHeight(look) / 2);
  dialog->insert(card.frame);
  y += frameHeight(look);
  if (look.hint) {
    card.hint = line(*look.hint, 11, {1, 1, 1, 0.8});
    card.hint->setId("hint");
    card.hint->setY(y + kHintH / 2);
    fitWidth(*card.hint, W() - 20);
    dialog->insert(card.hint);
    y += kHintH;
  }
  // In the 166 high example `y` has reached 35 here, which puts the button's centre at 56 and its
  // lower edge at 71, 12 above the card's edge at 83.
  card.buttonY = y + kGap + kButtonH / 2;

  if (!look.icon.empty()) {
    // The resting place is just above the card. The icon starts 20 lower and transparent, and
    // enterEntryCard bounces it to `iconY` once the card is open.
    card.iconY = -h / 2 - kIconSize / 2;
    card.icon = picture(look.icon, kIconSize, kIconSize);
    card.icon->setId("icon");
    card.icon->setPosition(0, card.iconY + 20);
    card.icon->setAlpha(0);
    dialog->insert(card.icon);
  }

  dialog->setPosition(0, kCardY);
  dialog->setScale(0.1, 0.1);
  dialog->setAlpha(0);
  scene.insert(dialog);
  card.dialog = dialog;
  return card;
}

// Needs the `buttonY` that buildEntryCard works out, so the card must be built first.
std::shared_ptr<RoundButton> cardButton(EntryCard& card, const std::string& id, const std::string& text, double x,
                                        std::function<void()> onTap) {
  return keptButton(card.dialog.get(), id, text, x, card.buttonY, std::move(onTap));
}

void enterEntryCard(Scene& scene, EntryCard& card, const std::string& text, std::function<void()> onSubmit) {
  scene.transition(card.bg, {.alpha = 0.6, .time = 500});
  scene.transition(card.dialog, {.alpha = 1, .xScale = 1, .yScale = 1, .time = 300, .easing = eng::easing::outQuad});
  // The field is added only after the card has grown to full size. Until then `card.entry` is null
  // and submitName ignores a press.
  WAIT(300);
  if (card.icon) bounceIcon(card.icon, card.iconY);

  // A field's font fills its height inside the padding; a box keeps the normal size for its lines.
  const double w = card.frame->width() - 8, h = card.frame->height() - 6;
  const eng::TextEntryOptions options{.x = 0,
                                      .y = card.frame->y(),
                                      .w = w,
                                      .h = h,
                                      .text = text,
                                      .size = card.multiline ? 14 : (h - 2 * eng::TextEntry::kPadding) * 0.8};
  std::shared_ptr<eng::TextEntry> entry;
  if (card.multiline) entry = std::make_shared<eng::TextBox>(options);
  else entry = std::make_shared<eng::TextField>(options);
  entry->setId("field");
  const std::string tag = "[" + scene.id() + "] ";
  entry->addListener("editing", [tag](eng::Event& e) {
    logText(tag + e.name);
    return false;
  });
  // The entry owns this listener, so capturing it strongly would keep it alive through itself.
  std::weak_ptr<eng::TextEntry> weak = entry;
  entry->addListener("submitted", [tag, weak, onSubmit = std::move(onSubmit)](eng::Event& e) {
    logText(tag + e.name);
    if (auto live = weak.lock()) live->blur();
    if (onSubmit) onSubmit();
    return true;
  });
  card.dialog->insert(entry);
  entry->focus();
  card.entry = entry;
}

void exitEntryCard(Scene& scene, EntryCard& card) {
  // Emptying `card.entry` first means that whatever runs during the teardown finds no field, and a
  // second exit skips this part.
  if (auto entry = std::exchange(card.entry, nullptr)) {
    entry->setText("");
    entry->blur();
    entry->remove();
  }
  scene.transition(card.dialog, {.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = 300});
  scene.transition(card.bg, {.alpha = 0, .time = 500});
  WAIT(500);
}

// Holds the scene and the card weakly, so a control on the card can keep the action without a
// cycle; if either is gone, the action does nothing.
std::function<void()> cardAction(const ScenePtr& scene, const std::shared_ptr<EntryCard>& card,
                                 std::function<void(Scene&, EntryCard&)> act) {
  return [weak = std::weak_ptr<Scene>(scene), held = std::weak_ptr<EntryCard>(card), act = std::move(act)] {
    auto s = weak.lock();
    auto c = held.lock();
    if (s && c) act(*s, *c);
  };
}

std::function<void()> cardCancel(const ScenePtr& scene, const std::shared_ptr<EntryCard>& card) {
  return cardAction(scene, card, [](Scene& s, EntryCard& c) {
    if (c.answered) return;
    // Set before hiding, so a second cancel or a late submit is ignored.
    c.answered = true;
    s.hide();
  });
}

std::string trimmedEntry(const EntryCard& card) { return card.entry ? trim(card.entry->text()) : ""; }

// A text that fails checkEntry leaves `answered` unset, so the player can correct it and submit
// again. A valid one sets the flag before `accept` runs, and `accept` gets the trimmed text; from
// then on cardCancel does nothing either.
void submitName(EntryCard& card, const std::function<void(const std::string& text)>& accept) {
  if (card.answered || !card.entry) return;
  const std::string text = trimmedEntry(card);
  const EntryCheck check = checkEntry(text);
  if (check != EntryCheck::ok) {
    alert(entryMessage(check));
    if (card.btnYes) card.btnYes->reset();
    return;
  }
  card.answered = true;
  accept(text);
}

}  // namespace morvane::dialog
