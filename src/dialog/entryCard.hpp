// The card of the dialogs that take typed text (the nickname, the live-room password, the written
// suggestion): a band across the screen over a dim backdrop with a title, an optional message, a
// white frame where the text entry stands, an optional hint and a row of buttons. It grows from a
// tenth of its size on entry; the entry is made over the frame once the card has grown and takes
// the keyboard focus. On exit the entry is emptied and removed first, then the card shrinks away.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/display/text_entry.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"

namespace morvane::dialog {

struct EntryCardLook {
  std::string title;
  std::optional<std::string> msg = {};   // a line under the title
  std::optional<std::string> hint = {};  // a line under the frame
  std::string icon = "";                 // a 32 × 32 picture standing on the card; "" for none
  bool multiline = false;                // a TextBox instead of a TextField
  double entryWidth = 200, entryHeight = 30;
  std::string bg = "skies", bgDir = "tb_lr";
  std::function<void()> onBackdrop = {}, onCardTap = {};
};

struct EntryCard {
  std::shared_ptr<eng::Rect> bg;       // the backdrop
  std::shared_ptr<eng::Group> dialog;  // the card and everything on it
  std::shared_ptr<eng::Text> title, msg, hint;
  std::shared_ptr<eng::RoundedRect> frame;
  std::shared_ptr<eng::TextEntry> entry;  // made on entry, gone on exit
  std::shared_ptr<RoundButton> btnYes;
  eng::DisplayPtr icon;
  double iconY = 0, buttonY = 0;
  bool multiline = false;
  bool answered = false;  // a button has closed the dialog: later presses do nothing
};

// Builds the backdrop (at 20 %) and the card (at a tenth, transparent) into `scene`.
EntryCard buildEntryCard(Scene& scene, const EntryCardLook& look);
// A button on the card's button row that keeps its pressed look after a release.
std::shared_ptr<RoundButton> cardButton(EntryCard& card, const std::string& id, const std::string& text, double x,
                                        std::function<void()> onTap);
// Inside the scene manager's task: the backdrop darkens to 60 % over 500 ms while the card grows and
// becomes opaque over 300 ms; then the icon bounces up, and the entry is made over the frame holding
// `text`, its font fitted to its height, and focused. `onSubmit` runs on the keyboard's submit key,
// after the focus was dropped. The entry's events are logged by name only: what is typed may be a
// password.
void enterEntryCard(Scene& scene, EntryCard& card, const std::string& text, std::function<void()> onSubmit);
// Inside the task: the entry is emptied, blurred and removed; the card shrinks to a tenth and fades
// over 300 ms, the backdrop over 500 ms; the exit ends after 500 ms.
void exitEntryCard(Scene& scene, EntryCard& card);

// An action on the dialog and its card for a button or a listener; it holds both weakly (the card
// holds the buttons) and does nothing once either is gone.
std::function<void()> cardAction(const ScenePtr& scene, const std::shared_ptr<EntryCard>& card,
                                 std::function<void(Scene&, EntryCard&)> act);
// The action of a button that closes the dialog without a change (once).
std::function<void()> cardCancel(const ScenePtr& scene, const std::shared_ptr<EntryCard>& card);

// The entry's text, trimmed ("" without an entry).
std::string trimmedEntry(const EntryCard& card);

// "確定" of a name: the trimmed text is checked; a refusal shows its native alert and returns
// "確定" to its normal look, leaving the dialog open; an accepted text goes to `accept`.
void submitName(EntryCard& card, const std::function<void(const std::string& text)>& accept);

}  // namespace morvane::dialog
