/*
 * Edits a UTF-8 string through a caret and an anchor, both byte offsets kept on character
 * boundaries, and rebuilds the visible children after a change. Input reaches the focused entry
 * through TextInput, is cleaned, replaces the selection, and ends in refresh followed by an
 * "editing" event. Text still being composed is kept apart from the stored text and is only
 * spliced in for display. Touches map a stage point back to a byte offset using the same wrapping
 * and scroll values that refresh uses.
 */
#include "engine/display/text_entry.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/text/utf8.hpp"

namespace eng {

namespace {

constexpr Color kFrameFill{1, 1, 1, 1};
constexpr Color kFrameStroke{0.55, 0.55, 0.6, 1};
constexpr Color kPlaceholder{0.6, 0.6, 0.62, 1};
constexpr Color kSelection{0.55, 0.7, 1.0, 0.55};
constexpr double kCaretWidth = 1.5;

// UTF-8 bytes after the first of a character have 10 as their top two bits.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t previous(const std::string& s, std::size_t at) {
  if (at == 0) return 0;
  // Steps over a whole character: in "a國", which takes 1 + 3 bytes, offset 4 goes back to 1.
  do --at;
  while (at > 0 && continuation(s[at]));
  return at;
}

std::size_t next(const std::string& s, std::size_t at) {
  if (at >= s.size()) return s.size();
  do ++at;
  while (at < s.size() && continuation(s[at]));
  return at;
}

// Moved back to the start of the character it falls in, and into the text.
std::size_t boundary(const std::string& s, std::size_t at) {
  at = std::min(at, s.size());
  while (at > 0 && at < s.size() && continuation(s[at])) --at;
  return at;
}

const TextMeasurer& measurerOf(const DisplayObject& o) {
  static const FakeTextMeasurer fallback;  // objects made without an engine
  return o.context() ? *o.context()->measurer : fallback;
}

}  // namespace

// ---------------------------------------------------------------- the entry

TextEntry::TextEntry(const TextEntryOptions& options, bool multiline) : opt_(options), multiline_(multiline) {
  setPosition(opt_.x, opt_.y);
  frame_ = std::make_shared<Rect>(opt_.w, opt_.h);
  frame_->setFillColor(kFrameFill);
  frame_->setStroke(kFrameStroke, 1);
  insert(frame_);
  // A single line is centred in the full height, so only a multiline entry gives up padding at the
  // top and bottom. The limits at 0 below keep a very small entry from getting a negative clip
  // size.
  const double innerH = multiline_ ? opt_.h - 2 * kPadding : opt_.h;
  clip_ = std::make_shared<Container>(std::max(0.0, opt_.w - 2 * kPadding), std::max(0.0, innerH));
  insert(clip_);
  addListener("touch", [this](Event& e) { return onTouch(e); });
  text_ = clean(opt_.text);
  caret_ = anchor_ = text_.size();
  refresh();
}

void TextEntry::onFinalize() {
  if (!hasEngine()) return;
  // The weak pointer is compared directly because focused() hides an entry that is already
  // removed.
  if (TextInput* in = engine().findService<TextInput>(); in && in->focus_.lock().get() == this) in->focus_.reset();
}

std::string TextEntry::clean(std::string_view in) const {
  std::string out;
  char32_t last = 0;
  for (const char32_t cp : utf8::codepoints(in)) {
    const char32_t prev = last;
    // This is updated before any of the skips, so that a "\n" can see the "\r" before it.
    // "a\r\nb\tc" becomes "a\nb c" in a multiline entry and "ab c" in a single-line one.
    last = cp;
    if (cp == U'\n' && prev == U'\r') continue;  // "\r\n" is one break
    if (cp == U'\r' || cp == U'\n') {
      if (multiline_) out += '\n';
      continue;
    }
    if (cp == U'\t') {
      out += ' ';
      continue;
    }
    if (cp < 0x20 || cp == 0x7F) continue;
    out += utf8::encode(cp);
  }
  return out;
}

void TextEntry::setText(std::string text) {
  // Sends no "editing" event; that comes only from edited().
  text_ = clean(text);
  caret_ = anchor_ = text_.size();
  composition_.clear();
  refresh();
}

bool TextEntry::hasFocus() const {
  if (!hasEngine()) return false;
  const TextInput* in = engine().findService<TextInput>();
  return in && in->focused().get() == this;
}

void TextEntry::focus() {
  if (isRemoved() || !opt_.editable || hasFocus()) return;
  TextInput& in = textInput();
  std::shared_ptr<TextEntry> before = in.focused();
  // The focus moves before either entry is redrawn, because refresh asks hasFocus() whether to
  // draw the caret. The former entry also loses its unfinished composition.
  in.focus_ = std::static_pointer_cast<TextEntry>(shared_from_this());
  if (before) {
    before->composition_.clear();
    before->refresh();
  }
  refresh();
}

void TextEntry::blur() {
  if (!hasFocus()) return;
  // Clearing the focus first makes the refresh below leave out the caret and the selection.
  textInput().focus_.reset();
  composition_.clear();
  dragging_ = false;
  refresh();
}

void TextEntry::select(std::size_t anchor, std::size_t caret) {
  // Offsets inside a character move back to its start, and offsets past the end become the end.
  anchor_ = boundary(text_, anchor);
  caret_ = boundary(text_, caret);
  refresh();
}

void TextEntry::replaceSelection(std::string_view with) {
  // Only changes the text and the caret; callers follow with edited(). The new text must already
  // be clean. Replacing bytes 1 to 3 of "hello" with "XY" gives "hXYlo" with the caret at 3.
  const std::size_t from = selectionStart(), to = selectionEnd();
  text_.replace(from, to - from, with);
  caret_ = anchor_ = from + with.size();
}

void TextEntry::edited() {
  // The layout is brought up to date first, so a listener sees the entry as it now stands.
  refresh();
  TextEntryEvent e("editing", text_);
  dispatch(e);
}

void TextEntry::typeText(std::string_view typed) {
  const std::string add = clean(typed);
  // Committed text takes the place of the composition. Empty input still deletes a selection, but
  // without one it only redraws and sends no event.
  composition_.clear();
  if (add.empty() && selectionStart() == selectionEnd()) {
    refresh();
    return;
  }
  replaceSelection(add);
  edited();
}

void TextEntry::compose(std::string_view text, int cursor) {
  const bool hadSelection = selectionStart() != selectionEnd();
  composition_ = clean(text);
  if (multiline_) std::erase(composition_, '\n');
  const int length = static_cast<int>(utf8::length(composition_));
  // The cursor counts characters, not bytes, and is held within the cleaned composition.
  compositionCursor_ = std::clamp(cursor, 0, length);
  // Deleting the selection changes the stored text, so this path sends "editing"; otherwise
  // composing sends nothing. edited() already refreshes, hence the early return.
  if (!composition_.empty() && hadSelection) {  // the composition takes the selection's place
    replaceSelection("");
    edited();
    return;
  }
  refresh();
}

void TextEntry::backspace() {
  if (selectionStart() == selectionEnd()) {
    if (caret_ == 0) return;
    // Moving the anchor selects the one character before the caret, so the same replacement
    // deletes either that or an existing selection.
    anchor_ = previous(text_, caret_);  // one character, never part of one
  }
  replaceSelection("");
  edited();
}

void TextEntry::deleteForward() {
  if (selectionStart() == selectionEnd()) {
    if (caret_ >= text_.size()) return;
    anchor_ = next(text_, caret_);
  }
  replaceSelection("");
  edited();
}

void TextEntry::moveCaret(int by, bool extend) {
  const bool selected = selectionStart() != selectionEnd();
  if (!extend && selected) {  // an arrow first collapses the selection to its side
    caret_ = anchor_ = by < 0 ? selectionStart() : selectionEnd();
  } else {
    // Steps are characters; at either end of the text further steps have no effect. With extend
    // the anchor stays put, and the selection grows or shrinks from it.
    for (; by < 0; ++by) caret_ = previous(text_, caret_);
    for (; by > 0; --by) caret_ = next(text_, caret_);
    if (!extend) anchor_ = caret_;
  }
  refresh();
}

void TextEntry::moveCaretToEnd(bool atEnd, bool extend) {
  caret_ = atEnd ? text_.size() : 0;
  if (!extend) anchor_ = caret_;
  refresh();
}

void TextEntry::submit() {
  TextEntryEvent e("submitted", text_);
  dispatch(e);
}

// ---------------------------------------------------------------- layout

double TextEntry::widthOf(std::string_view s) const {
  if (s.empty()) return 0;
  return measurerOf(*this).measure({.text = std::string(s), .font = opt_.font, .size = opt_.size}).width;
}

double TextEntry::lineHeight() const {
  // One fixed sample gives all lines the same height whatever they contain. indexAt divides by it,
  // so a measured 0 is replaced by 1.2 times the font size, such as 24 for size 20.
  const double h = measurerOf(*this).measure({.text = "國", .font = opt_.font, .size = opt_.size}).height;
  return h > 0 ? h : opt_.size * 1.2;
}

std::string TextEntry::shown() const {
  if (composition_.empty()) return text_;
  std::string s = text_;
  s.insert(caret_, composition_);
  return s;
}

std::size_t TextEntry::shownCaret() const {
  std::size_t at = caret_;
  // Turns the character count into a byte offset in shown(). With the caret at 2 and the
  // composition "國國", cursor 1 gives 2 + 3 = 5.
  for (int i = 0; i < compositionCursor_; ++i) at = next(composition_, at - caret_) + caret_;
  return at;
}

std::vector<TextEntry::Line> TextEntry::wrap(const std::string& s) const {
  // Lines are byte ranges without their line break, and there is at least one even for empty text,
  // which refresh and indexAt rely on. "ab\n" gives 0 to 2 and an empty line at 3.
  if (!multiline_) return {{0, s.size()}};
  const double width = clip_->width();
  std::vector<Line> lines;
  std::size_t from = 0;
  while (true) {
    const std::size_t stop = std::min(s.find('\n', from), s.size());
    // Lines of the paragraph [from, stop): each the longest run that fits, at least a character.
    std::size_t begin = from;
    if (begin == stop) lines.push_back({begin, stop});  // an empty line
    while (begin < stop) {
      // Character ends after begin, taken as far as needed: doubling until one does not fit, then
      // halving to the last that does (the first always counts).
      auto fits = [&](std::size_t end) { return widthOf(std::string_view(s).substr(begin, end - begin)) <= width; };
      // If five one-byte characters fit in a long paragraph, 2 and 4 fit and 8 do not, so lo = 3
      // and hi = 7. Halving tries 6, which fails, then 5, which fits, and the line ends 5 bytes
      // on. ends[0] is accepted even when too wide, so the loop always advances.
      std::vector<std::size_t> ends{next(s, begin)};
      std::size_t lo = 0, hi = 0;
      while (true) {
        const std::size_t want = 2 * ends.size();
        while (ends.size() < want && ends.back() < stop) ends.push_back(next(s, ends.back()));
        hi = ends.size() - 1;
        if (!fits(ends[hi])) break;
        lo = hi;
        if (ends[hi] >= stop) break;
      }
      while (lo + 1 < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (fits(ends[mid])) lo = mid;
        else hi = mid;
      }
      std::size_t end = ends[lo];
      // A line cut inside a paragraph ends after its last space, if it has one: "ab cde" with room
      // for five becomes "ab " and "cde". A space before begin belongs to an earlier line and must
      // not count, or the line would be empty or run backwards.
      const std::size_t space = end < stop ? s.rfind(' ', end - 1) : std::string::npos;
      if (space != std::string::npos && space >= begin && space + 1 < end) end = space + 1;
      lines.push_back({begin, end});
      begin = end;
    }
    if (stop >= s.size()) break;
    from = stop + 1;
  }
  return lines;
}

std::size_t TextEntry::lineOf(const std::vector<Line>& lines, std::size_t at) const {
  // An offset where a paragraph was wrapped belongs to the lower line. One at a line break stays
  // on the upper line, since the next line begins a byte later.
  std::size_t i = 0;
  while (i + 1 < lines.size() && lines[i + 1].begin <= at) ++i;
  return i;
}

std::vector<std::string> TextEntry::shownLines() const {
  const std::string s = shown();
  std::vector<std::string> out;
  for (const Line& l : wrap(s)) out.push_back(s.substr(l.begin, l.end - l.begin));
  return out;
}

void TextEntry::refresh() {
  while (clip_->childCount() > 0) clip_->remove(1);
  // From here on, offsets into the lines refer to the shown string, which includes the
  // composition, and not to text_.
  const std::string s = shown();
  const std::vector<Line> lines = wrap(s);
  const double cw = clip_->width(), ch = clip_->height(), lh = lineHeight();
  const bool focused = hasFocus();

  // Scroll so that the caret is in view, and no further than the text needs.
  const std::size_t caretAt = shownCaret();
  const std::size_t caretLine = lineOf(lines, caretAt);
  const double caretX = widthOf(std::string_view(s).substr(lines[caretLine].begin, caretAt - lines[caretLine].begin));
  if (multiline_) {
    const double top = caretLine * lh;
    if (top < scrollY_) scrollY_ = top;
    if (top + lh > scrollY_ + ch) scrollY_ = top + lh - ch;
    scrollY_ = std::clamp(scrollY_, 0.0, std::max(0.0, lines.size() * lh - ch));
    scrollX_ = 0;
  } else {
    // Room for the caret is kept free, so that it stays visible after the last character.
    const double room = std::max(0.0, cw - kCaretWidth);
    if (caretX < scrollX_) scrollX_ = caretX;
    if (caretX > scrollX_ + room) scrollX_ = caretX - room;
    scrollX_ = std::clamp(scrollX_, 0.0, std::max(0.0, widthOf(s) + kCaretWidth - cw));
    scrollY_ = 0;
  }
  // The clip's coordinates are centred, so its left edge is at -cw / 2.
  const double left = -cw / 2 - scrollX_;
  auto lineTop = [&](std::size_t i) {
    return multiline_ ? -ch / 2 + i * lh - scrollY_ : -lh / 2;
  };
  auto xAt = [&](const Line& l, std::size_t at) {
    // Clamping to the line lets a span over several lines cover just its own part of each.
    return left + widthOf(std::string_view(s).substr(l.begin, std::clamp(at, l.begin, l.end) - l.begin));
  };
  auto band = [&](double x1, double x2, double y, double h, Color c) {
    if (x2 <= x1) return;
    auto r = std::make_shared<Rect>(x2 - x1, h);
    r->setAnchor(0, 0);
    r->setPosition(x1, y);
    r->setFillColor(c);
    clip_->insert(r);
  };
  auto spans = [&](std::size_t from, std::size_t to, auto&& each) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      // A span that starts exactly at a line's end belongs to the next line, except on the last
      // line, where no next one exists.
      if (to <= l.begin || from > l.end || (from == l.end && i + 1 < lines.size())) continue;
      each(i, xAt(l, from), xAt(l, to));
    }
  };

  // Selection offsets are for text_ and would not match the shown string while a composition is
  // spliced in.
  if (focused && composition_.empty() && selectionStart() != selectionEnd())
    spans(selectionStart(), selectionEnd(),
          [&](std::size_t i, double x1, double x2) { band(x1, x2, lineTop(i), lh, kSelection); });
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const double top = lineTop(i);
    if (l.end == l.begin || top + lh < -ch / 2 || top > ch / 2) continue;  // empty, or scrolled away
    auto t = std::make_shared<Text>(TextStyle{.text = s.substr(l.begin, l.end - l.begin), .font = opt_.font, .size = opt_.size});
    t->setAnchor(0, 0);
    t->setPosition(left, top);
    t->setColor(opt_.color);
    clip_->insert(t);
  }
  if (s.empty() && !opt_.placeholder.empty()) {
    auto p = std::make_shared<Text>(TextStyle{.text = opt_.placeholder, .font = opt_.font, .size = opt_.size});
    p->setAnchor(0, 0);
    // Placed from the clip's edge without the horizontal scroll. As s includes the composition,
    // the placeholder disappears as soon as composing starts.
    p->setPosition(-cw / 2, lineTop(0));
    p->setColor(kPlaceholder);
    clip_->insert(p);
  }
  if (!composition_.empty())
    spans(caret_, caret_ + composition_.size(), [&](std::size_t i, double x1, double x2) {
      band(x1, x2, lineTop(i) + lh - 1, 1, opt_.color);
    });
  if (focused) {
    auto caret = std::make_shared<Rect>(kCaretWidth, lh);
    caret->setAnchor(0, 0);
    // A line that fills the clip or runs past it would put the caret outside, so it is held at the
    // right edge.
    caret->setPosition(std::min(left + caretX, cw / 2 - kCaretWidth), lineTop(caretLine));
    caret->setFillColor(opt_.color);
    caret->setId("caret");
    clip_->insert(caret);
  }
}

// ---------------------------------------------------------------- touches

std::size_t TextEntry::indexAt(Point stagePoint) const {
  const Point local = clip_->childTransform().inverse().apply(clip_->stageToLocal(stagePoint));
  // Wraps text_ and not the shown string, so the result is valid only without a composition;
  // onTouch checks that before it calls.
  const std::vector<Line> lines = wrap(text_);
  const double lh = lineHeight();
  std::size_t li = 0;
  if (multiline_) {
    // With a clip 60 high, lines of 20 and no scroll, y = -5 gives 25 / 20, so row 1. Points above
    // or below the text are clamped to the first or last line.
    const double row = std::floor((local.y + clip_->height() / 2 + scrollY_) / lh);
    li = static_cast<std::size_t>(std::clamp(row, 0.0, double(lines.size() - 1)));
  }
  const Line& l = lines[li];
  const double x = local.x + clip_->width() / 2 + scrollX_;
  // The character boundary nearest to x.
  std::size_t best = l.begin;
  double bestDistance = std::abs(x);
  // With boundaries at 0, 10 and 20 and x = 14, the distances are 14, 4 and 6, so the search stops
  // and keeps the one at 10. On a tie the later boundary wins.
  for (std::size_t at = next(text_, l.begin); at <= l.end && l.begin < l.end; at = next(text_, at)) {
    const double d = std::abs(widthOf(std::string_view(text_).substr(l.begin, at - l.begin)) - x);
    if (d > bestDistance) break;  // widths grow along the line
    best = at;
    bestDistance = d;
    // At the end of the text next() returns the same offset, so without this the loop would not
    // finish.
    if (at == l.end) break;
  }
  return best;
}

bool TextEntry::onTouch(Event& e) {
  auto* t = e.as<TouchEvent>();
  if (!t) return false;
  const Point at{t->x, t->y};
  switch (t->phase) {
    case TouchPhase::Began:
      if (!opt_.editable) return false;
      focus();
      // The composition is shown at the caret, so a touch must not move the caret while one is
      // open.
      if (composition_.empty()) {
        caret_ = anchor_ = indexAt(at);
        refresh();
      }
      dragging_ = true;
      eng::stage().setTouchFocus(shared_from_this(), t->id);
      return true;
    case TouchPhase::Moved:
      if (dragging_ && composition_.empty()) {
        // Only the caret follows the finger; the anchor stays where the press began, which makes
        // the selection.
        caret_ = indexAt(at);
        refresh();
      }
      return dragging_;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled: {
      const bool mine = dragging_;
      dragging_ = false;
      if (eng::stage().touchFocus().get() == this) eng::stage().setTouchFocus(nullptr);
      return mine;
    }
  }
  return false;
}

// ---------------------------------------------------------------- text input

std::shared_ptr<TextEntry> TextInput::focused() const {
  auto f = focus_.lock();
  // The weak pointer does not keep an entry alive, and one that is removed but still held
  // elsewhere counts as no focus.
  return f && !f->isRemoved() ? f : nullptr;
}

bool TextInput::commit(std::string_view text) {
  auto f = focused();
  if (!f) return false;
  f->typeText(text);
  return true;
}

bool TextInput::compose(std::string_view text, int cursor) {
  auto f = focused();
  if (!f) return false;
  f->compose(text, cursor);
  return true;
}

bool TextInput::key(const std::string& name, bool extend) {
  auto f = focused();
  // While a composition is open keys are reported as not handled, so they leave the stored text
  // alone.
  if (!f || !f->composition().empty()) return false;
  if (name == "backspace") f->backspace();
  else if (name == "delete") f->deleteForward();
  else if (name == "left") f->moveCaret(-1, extend);
  else if (name == "right") f->moveCaret(1, extend);
  else if (name == "home") f->moveCaretToEnd(false, extend);
  else if (name == "end") f->moveCaretToEnd(true, extend);
  else if (name == "return" || name == "keypad enter") f->multiline() ? f->typeText("\n") : f->submit();
  else return false;
  return true;
}

bool TextInput::submit() {
  auto f = focused();
  if (!f) return false;
  f->submit();
  return true;
}

TextInput& textInput() { return engine().service<TextInput>(); }

}  // namespace eng
