// "src.test.unittest.testUI": the chat bubble, the thinking marks and the speed lines made in the
// runner scene, played and removed. They pass when they run through and leave no more memory or
// listeners behind than the runner allows.
#include "lib/cowork.hpp"
#include "lib/uiEx.hpp"
#include "src/test/unittest/all.hpp"
#include "src/test/unittest/modules.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/room/speedLine.hpp"
#include "src/ui/room/thinking.hpp"

namespace morvane::unittest {

namespace {

// The widget of the module, made in the runner scene; a missing or mistyped one fails the check.
template <class T>
std::shared_ptr<T> make(Json options) {
  auto made = std::dynamic_pointer_cast<T>(UI({.options = std::move(options), .parent = findRunner().get()}));
  assert_(made != nullptr, "the widget is made");
  return made;
}

void test_chatBubble(SelfTestModule&) {
  auto bubble = make<SpeechBubble>({{"path", "ui.chatBubble"}, {"style", "right"}, {"isVisible", false}});
  const std::string text = "一二三四五六七八九十";
  bubble->show(text);
  WAIT(200);
  bubble->show(text);
  WAIT(100);
  bubble->show(text);
  bubble->show(text);
  WAIT(800);
  bubble->hide();
  bubble->hide();
  WAIT(500);
  bubble->removeSelf();
  TEST_SUCCESS();
}

void test_think(SelfTestModule&) {
  auto marks = make<ThinkingMarks>({{"path", "ui.room.thinking"}});
  marks->start();
  WAIT(800);
  marks->stop();
  WAIT(500);
  marks->removeSelf();
  TEST_SUCCESS();
}

void test_speedLine(SelfTestModule&) {
  auto lines = make<SpeedLines>({{"path", "src.ui.room.speedLine"}});
  lines->show();
  WAIT(800);
  lines->hide();
  WAIT(500);
  lines->removeSelf();
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestUI() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testUI");
  m->isTextBoxVisible = false;
  m->check("test_chatBubble", test_chatBubble);
  m->check("test_think", test_think);
  m->check("test_speedLine", test_speedLine);
  return m;
}

}  // namespace morvane::unittest
