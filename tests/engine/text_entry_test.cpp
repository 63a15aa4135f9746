/*
 * Tests text fields, text boxes and switches, first through the Driver and the text input object,
 * then through SDL events, and last as drawn pixels. A tap or focus() picks the entry that
 * receives typing, compositions and editing keys; without one, typing is refused. Edits and
 * submits come back as events, which the fixture collects as "id:text". Carets and selections are
 * byte offsets in UTF-8, so a Chinese character moves them by 3, while touches and scrolling are
 * worked out from the widths of the fake metrics.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/display/switch.hpp"
#include "engine/display/text_entry.hpp"
#include "engine/driver/driver.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/window/window.hpp"
#include "render_support.hpp"

namespace {

using eng::TextBox;
using eng::TextField;
using Strings = std::vector<std::string>;

// Two fields on the stage with the fake text metrics (size 10: a CJK character is 10 wide, any
// other 5.5; lines are 12 high). A field 200 wide shows 192 units of text from x = -96.
class TextEntry : public ::testing::Test {
 protected:
  // Every entry made here writes to the same two lists, so one comparison covers both which entry
  // sent an event and in what order. A TextBox needs its type named, as in add<TextBox>.
  template <class T = TextField>
  std::shared_ptr<T> add(const std::string& id, double y, double w = 200, double h = 30, std::string text = "") {
    auto f = std::make_shared<T>(eng::TextEntryOptions{.y = y, .w = w, .h = h, .text = std::move(text), .size = 10});
    f->setId(id);
    f->addListener("editing", [this, id](eng::Event& e) {
      edits.push_back(id + ":" + e.as<eng::TextEntryEvent>()->text);
      return false;
    });
    f->addListener("submitted", [this, id](eng::Event& e) {
      submits.push_back(id + ":" + e.as<eng::TextEntryEvent>()->text);
      return false;
    });
    eng::stage().insert(f);
    return f;
  }
  eng::Engine engine;
  // The driver is built on the engine, so the engine has to be declared before it.
  eng::Driver driver{engine};
  Strings edits, submits;
};

TEST_F(TextEntry, TypingMixedChineseAndAsciiGoesToTheFocusedField) {
  auto name = add("name", 0);
  EXPECT_FALSE(driver.typeText("x")) << "no field has the focus";
  driver.tap("name");
  EXPECT_TRUE(name->hasFocus());
  EXPECT_TRUE(driver.typeText("暱稱"));
  driver.typeText("Ab1");
  driver.typeText("好\n\t!");  // a line break is not part of a single line; a tab is a space
  driver.typeText("\xff");     // a broken byte from outside stays a whole character
  EXPECT_EQ(name->text(), "暱稱Ab1好 !\xEF\xBF\xBD");
  // One event per typeText call, however many characters it brings, each with the whole text so
  // far.
  EXPECT_EQ(edits, (Strings{"name:暱稱", "name:暱稱Ab1", "name:暱稱Ab1好 !", "name:暱稱Ab1好 !\xEF\xBF\xBD"}));
  EXPECT_EQ(name->caret(), name->text().size());
  EXPECT_TRUE(driver.find("name.caret"));
  // Typing over a selection replaces it.
  name->select(0, 6);
  // The selection from 0 to 6 covers the two leading characters of 3 bytes each; the one that
  // replaces them leaves the caret at 3.
  driver.typeText("名");
  EXPECT_EQ(name->text(), "名Ab1好 !\xEF\xBF\xBD");
  EXPECT_EQ(name->caret(), 3u);
}

TEST_F(TextEntry, CompositionShowsInPlaceUntilCommitted) {
  auto pass = add("pass", 0, 200, 30, "密碼");
  driver.tap("pass");
  // Despite its name, the call with false puts the caret at the start: the composition below shows
  // in front of the existing text.
  pass->moveCaretToEnd(false);
  eng::textInput().compose("ㄋㄧˇ", 2);
  EXPECT_EQ(pass->text(), "密碼") << "a composition is not text yet";
  EXPECT_EQ(pass->shownLines(), Strings{"ㄋㄧˇ密碼"});
  EXPECT_TRUE(edits.empty());
  EXPECT_FALSE(eng::textInput().key("backspace")) << "the input method edits its own text";
  eng::textInput().compose("ㄋㄧ", 2);
  EXPECT_EQ(pass->shownLines(), Strings{"ㄋㄧ密碼"});
  eng::textInput().commit("你");
  // The commit replaces the composition at the caret, which then stands after the new character's
  // 3 bytes. It is also the first edit event; composing sent none.
  EXPECT_EQ(pass->text(), "你密碼");
  EXPECT_EQ(pass->composition(), "");
  EXPECT_EQ(pass->caret(), 3u);
  EXPECT_EQ(edits, Strings{"pass:你密碼"});
  // A composition begun over a selection takes its place; an empty one ends it unchanged.
  pass->select(3, pass->text().size());
  eng::textInput().compose("ㄇ", 1);
  // Bytes 3 to 9 leave the text as soon as the composition begins, so ending it with an empty one
  // does not bring them back.
  EXPECT_EQ(pass->text(), "你");
  eng::textInput().compose("", 0);
  EXPECT_EQ(pass->shownLines(), Strings{"你"});
}

TEST_F(TextEntry, BackspaceRemovesWholeCharacters) {
  auto f = add("f", 0);
  driver.tap("f");
  struct Case {
    std::string text;
    std::string after;
  };
  // Characters of 1, 3 and 4 bytes stand side by side, so removing a single byte, or a fixed
  // number of them, would leave a broken text.
  for (const Case& c : {Case{"a國", "a"}, Case{"a😀", "a"}, Case{"國😀", "國"}, Case{"é", ""}}) {
    f->setText(c.text);
    // Works without moving the caret first because setText leaves it at the end.
    ASSERT_TRUE(eng::textInput().key("backspace"));
    EXPECT_EQ(f->text(), c.after) << c.text;
  }
  f->setText("😀國a");
  f->moveCaretToEnd(false);
  // Delete takes the character after the caret, here the 4 bytes of the emoji. Right then steps
  // over the next one, so the backspace that follows removes that one and leaves the caret at 0.
  eng::textInput().key("delete");
  EXPECT_EQ(f->text(), "國a");
  eng::textInput().key("right");
  eng::textInput().key("backspace");
  EXPECT_EQ(f->text(), "a");
  eng::textInput().key("backspace");  // at the start: nothing
  EXPECT_EQ(f->text(), "a");
  edits.clear();
  f->setText("ab國c");
  // The text has 6 bytes, so the end at 100 is cut to the length and everything after the "a" is
  // selected.
  f->select(1, 100);
  eng::textInput().key("backspace");
  EXPECT_EQ(f->text(), "a");
  EXPECT_EQ(edits, Strings{"f:a"}) << "setText sends nothing, the edit one event";
}

TEST_F(TextEntry, SubmitAndReturn) {
  auto field = add("field", -50, 200, 30, "兌換碼");
  auto box = add<TextBox>("box", 50, 200, 60, "第一行");
  // With no entry focused there is nothing to submit, and the call says so by returning false.
  EXPECT_FALSE(driver.submit());
  driver.tap("field");
  EXPECT_TRUE(eng::textInput().key("return"));
  driver.tap("box");
  eng::textInput().key("return");  // a new line in a text box
  driver.typeText("第二行");
  EXPECT_EQ(box->text(), "第一行\n第二行");
  EXPECT_EQ(box->shownLines(), (Strings{"第一行", "第二行"}));
  EXPECT_TRUE(driver.submit());
  // The field was submitted by its return key, while the box's return only added a line and its
  // submit came from the driver. Neither clears the text.
  EXPECT_EQ(submits, (Strings{"field:兌換碼", "box:第一行\n第二行"}));
  EXPECT_EQ(field->text(), "兌換碼");

  // A report box only shows its text.
  auto report = std::make_shared<TextBox>(eng::TextEntryOptions{.y = 150, .text = "ok", .editable = false});
  // Made without add(), so it has no listeners. The tap on it must leave the focus with the box,
  // and focus() must refuse it too.
  report->setId("report");
  eng::stage().insert(report);
  driver.tap("report");
  EXPECT_TRUE(box->hasFocus());
  report->focus();
  EXPECT_FALSE(report->hasFocus());
}

TEST_F(TextEntry, FocusMovesBetweenTwoFields) {
  auto a = add("a", -50);
  auto b = add("b", 50);
  driver.tap("a");
  driver.typeText("甲");
  // Left uncommitted on purpose of the next tap: the later text of `a` shows that this composition
  // was dropped, not written into either field.
  eng::textInput().compose("ㄧ", 1);
  driver.tap("b");
  EXPECT_FALSE(a->hasFocus());
  EXPECT_TRUE(b->hasFocus());
  EXPECT_EQ(a->composition(), "") << "the composition stays behind with the focus";
  EXPECT_FALSE(driver.find("a.caret"));
  EXPECT_TRUE(driver.find("b.caret"));
  driver.typeText("乙");
  // Focus returns to `a` with the caret behind its earlier text, so the new character is added at
  // the end.
  a->focus();
  driver.typeText("丙");
  EXPECT_EQ(a->text(), "甲丙");
  EXPECT_EQ(b->text(), "乙");
  a->blur();
  EXPECT_FALSE(eng::textInput().active());
  EXPECT_FALSE(driver.typeText("丁"));
}

TEST_F(TextEntry, RemovedWhileFocusedStopsTextInput) {
  // The field sits inside a group, so removing only the group must be noticed by the focused
  // child.
  auto group = std::make_shared<eng::Group>();
  eng::stage().insert(group);
  auto f = std::make_shared<TextField>(eng::TextEntryOptions{.text = "x"});
  group->insert(f);
  f->focus();
  EXPECT_TRUE(eng::textInput().active());
  group->removeSelf();  // with its parent
  EXPECT_FALSE(eng::textInput().active());
  EXPECT_FALSE(driver.typeText("y"));
  EXPECT_EQ(f->text(), "x");
  f->focus();  // a removed field takes no focus
  EXPECT_FALSE(eng::textInput().active());
}

TEST_F(TextEntry, SetTextBeyondTheWidthScrolls) {
  auto f = add("f", 0, 100);  // 92 units of text
  f->setText(std::string(40, 'a'));  // 220 wide
  EXPECT_DOUBLE_EQ(f->scrollX(), 220 + 1.5 - 92) << "the end and the caret in view";
  f->focus();
  eng::textInput().key("home");
  EXPECT_EQ(f->scrollX(), 0);
  for (int i = 0; i < 20; ++i) eng::textInput().key("right");
  // 20 characters put the caret at 110, and the view scrolls just far enough to keep its 1.5 units
  // inside the right edge: 110 - 90.5 = 19.5.
  EXPECT_DOUBLE_EQ(f->scrollX(), 20 * 5.5 - (92 - 1.5));
  f->setText("短");
  EXPECT_EQ(f->scrollX(), 0);

  // A text box wraps at its width, after the last space where there is one, and scrolls down.
  auto box = add<TextBox>("box", 100, 58, 32);  // 50 x 24 inside: two lines of 12
  box->setText("國國國國國國 abc def\n\n結果");
  // Five wide characters fill the 50 units. The next line holds 37.5 with its last space, and
  // "def" would bring it to 54, so it wraps there.
  EXPECT_EQ(box->shownLines(), (Strings{"國國國國國", "國 abc ", "def", "", "結果"}));
  EXPECT_DOUBLE_EQ(box->scrollY(), 5 * 12 - 24);
  box->focus();
  // Home goes to the start of the whole text, not of the last line, so the scroll returns from 36
  // to 0.
  eng::textInput().key("home");
  EXPECT_EQ(box->scrollY(), 0);
}

TEST_F(TextEntry, TouchPlacesTheCaretAndDragSelects) {
  auto f = add("f", 0, 200, 30, "ab國cd");
  // Boundaries at -96 + 0, 5.5, 11, 21, 26.5, 32.
  driver.tap(-96 + 12, 0);
  // A touch picks the nearest boundary: 12 is closest to 11, which lies after two bytes.
  EXPECT_EQ(f->caret(), 2u);
  driver.touch(eng::TouchPhase::Began, -96 + 4, 0);
  driver.touch(eng::TouchPhase::Moved, -96 + 20, 0);
  driver.touch(eng::TouchPhase::Ended, -96 + 300, 40);  // released off the field: still its touch
  // 4 is nearest to 5.5, byte 1, and 20 is nearest to 21, byte 5, behind the 3-byte character. The
  // release at 300 does not stretch the selection.
  EXPECT_EQ(f->selectionStart(), 1u);
  EXPECT_EQ(f->selectionEnd(), 5u);
  driver.typeText("-");
  EXPECT_EQ(f->text(), "a-cd");
}

TEST_F(TextEntry, SwitchTogglesOnReleaseInsideOnly) {
  std::vector<bool> released;
  auto sw = std::make_shared<eng::Switch>(eng::SwitchOptions{.x = 50, .on = false, .onRelease = [&](bool on) {
    released.push_back(on);
  }});
  sw->setId("sw");
  eng::stage().insert(sw);
  driver.tap("sw");
  EXPECT_TRUE(sw->isOn());
  driver.touch(eng::TouchPhase::Began, 50, 0);
  driver.touch(eng::TouchPhase::Moved, 150, 0);
  driver.touch(eng::TouchPhase::Ended, 150, 0);  // released outside
  EXPECT_TRUE(sw->isOn());
  driver.touch(eng::TouchPhase::Began, 50, 0);
  // A cancelled touch ends the press without a toggle, even though it is still over the switch.
  driver.touch(eng::TouchPhase::Cancelled, 50, 0);
  driver.tap(150, 0);  // never on it
  driver.tap(60, 5);
  EXPECT_FALSE(sw->isOn());
  // Only the first tap and the one at (60, 5) count, and the callback gets the new state.
  EXPECT_EQ(released, (std::vector<bool>{true, false}));
  sw->setOn(true);
  EXPECT_EQ(released.size(), 2u) << "setting the state calls nothing";
  EXPECT_GT(sw->child(2)->x(), 0) << "the knob stands on the on side";
}

// The window's keyboard and input method reach the focused entry, on SDL's dummy video driver.
TEST(TextEntryWindow, TextInputRunsOnlyWhileAFieldHasTheFocus) {
  // Has to be set before the window opens, since SDL reads it when it picks a video driver.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  eng::Engine engine;
  eng::device().setPixelSize(320, 480);
  eng::Renderer renderer;
  eng::Window window;
  if (!window.open({.title = "test", .frameWidth = 320, .frameHeight = 480, .windowScale = 1.0},
                   eng::engineHandlers(renderer)))
    GTEST_SKIP() << "no video driver can open a window here: " << SDL_GetError();
  std::vector<std::string> keys;
  // Lists only the keys that get past the text entry, so an empty list means that the field kept
  // them.
  eng::input().onKey([&](const eng::KeyEvent& k) {
    keys.push_back(k.keyName + " " + k.phase);
    return false;
  });
  auto f = std::make_shared<TextField>(eng::TextEntryOptions{.size = 10});
  eng::stage().insert(f);
  // The event is taken by value and SDL_PushEvent copies it into the queue, so `key` can reuse one
  // event for down and up.
  auto push = [](SDL_Event e) {
    e.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&e);
  };
  auto key = [&](SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    push(e);
    e.type = SDL_KEYUP;
    push(e);
  };
  window.pollEvents();
  EXPECT_FALSE(window.takesText());
  EXPECT_FALSE(SDL_IsTextInputActive());

  f->focus();
  // The window is polled after each change of focus and before its text input state is checked.
  window.pollEvents();
  EXPECT_TRUE(window.takesText());
  EXPECT_TRUE(SDL_IsTextInputActive());
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  SDL_strlcpy(edit.edit.text, "ㄋㄧˇ", sizeof edit.edit.text);
  edit.edit.start = 3;
  window.handle(edit);
  EXPECT_EQ(f->shownLines(), Strings{"ㄋㄧˇ"});
  // These are 43 bytes, while SDL's short editing event has a buffer of 32 with its terminator.
  std::string phrase = "ㄓㄨㄥ ㄨㄣˊ ㄕㄨ ㄖㄨˋ ㄈㄚˇ";  // longer than a short event holds
  SDL_Event longEdit{};
  longEdit.type = SDL_TEXTEDITING_EXT;
  // Points into `phrase`, which has to live until handle() returns.
  longEdit.editExt.text = phrase.data();
  window.handle(longEdit);
  EXPECT_EQ(f->shownLines(), Strings{phrase});
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  SDL_strlcpy(typed.text.text, "你好", sizeof typed.text.text);
  window.handle(typed);
  key(SDLK_a);  // its text comes as text input; the key is not the game's
  // The committed text ended the composition, so backspace is the field's again and removes the
  // second character.
  key(SDLK_BACKSPACE);
  window.pollEvents();
  EXPECT_EQ(f->text(), "你");
  EXPECT_TRUE(keys.empty());
  // Escape passes through although the field still has the focus, and the game sees it under the
  // name "back".
  key(SDLK_ESCAPE);
  window.pollEvents();
  EXPECT_EQ(keys, (Strings{"back down", "back up"}));

  f->remove();
  window.pollEvents();
  EXPECT_FALSE(window.takesText());
  EXPECT_FALSE(SDL_IsTextInputActive());
  key(SDLK_a);
  window.pollEvents();
  EXPECT_EQ(keys.back(), "a up") << "keys are the game's again";
}

// Two fields (the second composing), a switch on and one off, over a repeated grid; written to
// screens/text-entry.png in the build tree.
TEST(TextEntryScreenshot, FieldsCompositionSwitchesAndGrid) {
  eng::Engine engine;
  eng::device().setPixelSize(640, 960);
  eng::Renderer renderer;
  renderer.installHooks();
  const std::filesystem::path dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);

  eng::Surface cell = eng::makeSurface(8, 8);  // one grid cell: a faint cyan corner line
  {
    // The block ends the drawing context before the surface is written to a file.
    eng::Cairo cr(cairo_create(cell.get()));
    cairo_set_source_rgba(cr.get(), 0.2, 0.6, 0.7, 0.8);
    cairo_rectangle(cr.get(), 0, 0, 8, 1);
    cairo_rectangle(cr.get(), 0, 1, 1, 7);
    cairo_fill(cr.get());
  }
  const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "morvane_text_entry_grid";
  std::filesystem::create_directories(tmp);
  ASSERT_TRUE(eng::writePng(cell.get(), (tmp / "grid-cell.png").string()));
  auto back = std::make_shared<eng::Rect>(320, 480);
  back->setFillColor({0.1, 0.1, 0.16, 1});
  eng::stage().insert(back);
  auto grid = std::make_shared<eng::Rect>(320, 480);
  grid->setFill(eng::Paint::fromImage({.file = "grid-cell.png", .baseDir = tmp.string(),
                                       .wrap = eng::TextureWrap::Repeat, .scaleX = 0.1, .scaleY = 0.07}));
  grid->setBlendMode(eng::BlendMode::Add);
  eng::stage().insert(grid);

  auto nick = std::make_shared<TextField>(eng::TextEntryOptions{.y = -120, .w = 240, .h = 36, .text = "暱稱 Morvane", .size = 18});
  auto pass = std::make_shared<TextField>(
      eng::TextEntryOptions{.y = -60, .w = 240, .h = 36, .size = 18, .placeholder = "房間密碼"});
  eng::stage().insert(nick);
  eng::stage().insert(pass);
  // The focus must come first, as committed and composed text goes to the focused field; the
  // composition stays open so that it is in the picture.
  pass->focus();
  eng::textInput().commit("密碼");
  eng::textInput().compose("ㄇㄧˋ", 3);
  auto on = std::make_shared<eng::Switch>(eng::SwitchOptions{.x = -40, .y = 20, .on = true});
  auto off = std::make_shared<eng::Switch>(eng::SwitchOptions{.x = 40, .y = 20, .on = false});
  eng::stage().insert(on);
  eng::stage().insert(off);
  renderer.render(eng::stage(), true);
  ASSERT_TRUE(renderer.screenshot((dir / "text-entry.png").string()));

  eng::PixelView px(renderer.frame());
  // Turns stage units, with the origin in the middle, into pixels at 2 per unit: (-54, 20) becomes
  // (212, 520).
  auto at = [&](double x, double y) { return px.straight(int((x + 160) * 2), int((y + 240) * 2)); };
  // Both samples lie 14 units from their switch's centre, on the side away from the knob, so they
  // show the bare track.
  EXPECT_TRUE(rendertest::near(at(-54, 20), 0.22, 0.74, 0.36)) << "the on track";
  EXPECT_TRUE(rendertest::near(at(54, 20), 0.78, 0.78, 0.8)) << "the off track";
  EXPECT_TRUE(rendertest::near(at(110, -120), 1, 1, 1)) << "an empty part of the first field";
  const rendertest::Ink ink = rendertest::inkOf(renderer.frame(), 0.5, true);
  EXPECT_GT(ink.count, 0);
  EXPECT_EQ(pass->shownLines(), Strings{"密碼ㄇㄧˋ"});
  std::filesystem::remove_all(tmp);
}

}  // namespace
