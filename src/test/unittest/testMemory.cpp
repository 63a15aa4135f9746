// "src.test.unittest.testMemory": each widget fixture shown and hidden twice after a warm-up; the
// second showing must leave memory within the limits and the listener counts as they were.
#include <cmath>

#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

double numberOf(const std::string& text) { return parseDecimal(text).value_or(0); }

void test_memory_1(SelfTestModule& m) {
  collectGarbage();
  WAIT(50);
  printMemUsage();
  const MemoryUsage now = m.getMemoryUsage();
  assert_(numberOf(now.system) > 0, "the heap in use is measured");
  TEST_SUCCESS();
}

// Opens the fixture, waits until it is shown, hides it and waits until it is gone.
void showAndHide(const std::string& path) {
  ScenePtr scene = storyboard().showOverlay(path);
  scene->wait("shown");
  scene->hide();
  scene->wait("dead");
}

}  // namespace

// One round: a warm-up showing (its code and textures loaded), then a measured one.
void checkFixtureRound(SelfTestModule& m, const std::string& path) {
  collectGarbage();
  WAIT(1);
  const ListenerCounts listeners = m.getEnterFrameListenerCount();
  showAndHide(path);
  collectGarbage();
  WAIT(1);
  const MemoryUsage before = m.getMemoryUsage();
  showAndHide(path);
  collectGarbage();
  WAIT(1);
  const MemoryUsage after = m.getMemoryUsage();
  const ListenerCounts now = m.getEnterFrameListenerCount();
  ps("[testMemory]", path, "system:", before.system, after.system, "texture:", before.texture, after.texture);
  assert_(std::abs(numberOf(after.system) - numberOf(before.system)) < 100, "系統記憶體測試失敗");
  assert_(std::abs(numberOf(after.texture) - numberOf(before.texture)) < 0.5, "紋理記憶體測試失敗");
  assert_(now.frame == listeners.frame, "frame listeners " + std::to_string(listeners.frame) + " -> " +
                                            std::to_string(now.frame));
  assert_(now.object == listeners.object, "table listeners " + std::to_string(listeners.object) + " -> " +
                                              std::to_string(now.object));
}

const std::vector<std::string>& memoryFixtures() {
  static const std::vector<std::string> names = {"testSpacingLabel", "testImg",           "testLabel",
                                                 "testBitmapLabel",  "testRoundButton",   "testRoundButtonEx",
                                                 "testScrollView",   "testShadowLabel",   "testOutlineLabel"};
  return names;
}

std::shared_ptr<SelfTestModule> makeTestMemory() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testMemory");
  m->isTextBoxVisible = false;
  m->systemMemoryCheckLimit = 150;
  m->check("test_memory_1", test_memory_1);
  for (const std::string& name : memoryFixtures())
    m->check(name, [path = "src.test.unittest.dialog." + name](SelfTestModule& self) {
      for (int round = 0; round < 2; ++round) checkFixtureRound(self, path);
      TEST_SUCCESS();
    });
  return m;
}

}  // namespace morvane::unittest
