// "src.test.unittest.testStoryBoard": hides of a self-removing overlay that arrive while it shows,
// again and again, and long after: it is gone half a second after the last one.
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

const char* const kOverlay = "dialog.waitReconnect";

void test_hide_2(SelfTestModule&) {
  Storyboard& board = storyboard();
  for (int i = 1; i <= 10; ++i) {
    ScenePtr scene = board.showOverlay(kOverlay);
    WAIT((i - 1) * 10);
    scene->hide();
  }
  WAIT(500);
  if (ScenePtr left = board.getScene(kOverlay)) left->hide();
  board.showOverlay(kOverlay);
  WAIT(1000);
  if (ScenePtr scene = board.getScene(kOverlay))
    for (int i = 0; i < 600; ++i) scene->hide();
  WAIT(500);
  assert_(board.getScene(kOverlay) == nullptr, "dialog.waitReconnect is no longer loaded");
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestStoryBoard() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testStoryBoard");
  m->isTextBoxVisible = false;
  m->check("test_hide_2", test_hide_2);
  return m;
}

}  // namespace morvane::unittest
