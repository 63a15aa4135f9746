// Text entry drawn in the display tree: the single-line TextField and the multi-line TextBox, and
// the engine's text input that feeds whichever of them has the focus (from the window's keyboard
// and input method, or from the test driver).
//
// An entry is a group: a framed background and, clipped to its inner box, the text, the selection,
// the input method's composition (shown in place, underlined), the caret and the placeholder. A
// TextField keeps one line and scrolls sideways to keep the caret in view; a TextBox wraps its lines
// at its width (before the character that would pass it, or after the last space on the line) and
// scrolls down. Text positions are byte offsets into the UTF-8 text, always at a character's start.
//
// Events, sent to the entry's listeners as TextEntryEvent: "editing" after every change the user
// makes to the text (not after setText), "submitted" when the keyboard's submit key is pressed
// (Return in a TextField; in a TextBox Return starts a new line).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"

namespace eng {

struct TextEntryEvent : Event {
  std::string text;
  explicit TextEntryEvent(std::string name, std::string t) : Event(std::move(name)), text(std::move(t)) {}
};

struct TextEntryOptions {
  double x = 0, y = 0;
  double w = 200, h = 30;
  std::string text = {};
  std::string font = {};
  double size = 14;
  std::string placeholder = {};  // shown while the entry is empty
  Color color{0.1, 0.1, 0.1, 1};
  bool editable = true;  // false: shows its text and never takes the focus (a report box)
};

class TextEntry : public Group {
 public:
  static constexpr double kPadding = 4;  // between the frame and the text

  const std::string& text() const { return text_; }
  // Replaces the text (invalid UTF-8 becomes U+FFFD; a TextField drops line breaks), puts the caret
  // at its end and scrolls to it. Sends no event.
  void setText(std::string text);
  bool multiline() const { return multiline_; }

  void focus();  // nothing for an entry that is not editable
  void blur();
  bool hasFocus() const;
  void remove() { removeSelf(); }

  // --- caret, selection and composition
  std::size_t caret() const { return caret_; }
  std::size_t selectionStart() const { return std::min(anchor_, caret_); }
  std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
  // Selects from `anchor` to `caret` (the caret end moves); positions are moved back to a
  // character's start and clamped to the text.
  void select(std::size_t anchor, std::size_t caret);
  const std::string& composition() const { return composition_; }
  double scrollX() const { return scrollX_; }
  double scrollY() const { return scrollY_; }

  // --- editing as the keyboard does it; the text input calls these on the focused entry
  void typeText(std::string_view typed);  // replaces the selection or the composition
  // The input method's text in progress with its cursor (in characters); "" ends it.
  void compose(std::string_view text, int cursor);
  void backspace();      // the selection, else the character before the caret
  void deleteForward();  // the selection, else the character after the caret
  // Moves the caret by characters; `extend` keeps the selection's other end.
  void moveCaret(int by, bool extend = false);
  void moveCaretToEnd(bool atEnd, bool extend = false);  // false: to the start
  void submit();

  // The lines as shown (the text with the composition in it), for tests and the IME's window.
  std::vector<std::string> shownLines() const;

 protected:
  TextEntry(const TextEntryOptions& options, bool multiline);
  void onFinalize() override;

 private:
  struct Line {
    std::size_t begin, end;  // bytes of the shown text
  };
  double widthOf(std::string_view s) const;
  double lineHeight() const;
  std::string shown() const;
  std::size_t shownCaret() const;
  std::vector<Line> wrap(const std::string& s) const;
  std::size_t lineOf(const std::vector<Line>& lines, std::size_t at) const;
  std::string clean(std::string_view in) const;
  void replaceSelection(std::string_view with);
  void edited();
  void refresh();
  std::size_t indexAt(Point stagePoint) const;
  bool onTouch(Event& e);

  TextEntryOptions opt_;
  bool multiline_;
  std::string text_;
  std::size_t caret_ = 0, anchor_ = 0;
  std::string composition_;
  int compositionCursor_ = 0;
  double scrollX_ = 0, scrollY_ = 0;
  bool dragging_ = false;
  std::shared_ptr<Rect> frame_;
  std::shared_ptr<Container> clip_;
};

class TextField : public TextEntry {
 public:
  explicit TextField(const TextEntryOptions& options) : TextEntry(options, false) {}
};

class TextBox : public TextEntry {
 public:
  explicit TextBox(const TextEntryOptions& options) : TextEntry(options, true) {}
};

// The engine's text input: which entry has the focus, and the keyboard's input to it. Every call
// returns false (and does nothing) while no live entry has the focus.
class TextInput {
 public:
  explicit TextInput(Engine&) {}
  std::shared_ptr<TextEntry> focused() const;
  bool active() const { return focused() != nullptr; }

  bool commit(std::string_view text);             // typed or committed by the input method
  bool compose(std::string_view text, int cursor);  // the input method's text in progress
  // Editing keys by their key names: "backspace", "delete", "left", "right", "home", "end",
  // "return" (and "keypad enter"); `extend` (Shift) keeps the selection's other end. Keys the input
  // method is busy with (while it composes) are left to it.
  bool key(const std::string& name, bool extend = false);
  bool submit();

 private:
  friend class TextEntry;
  std::weak_ptr<TextEntry> focus_;
};

TextInput& textInput();

}  // namespace eng
