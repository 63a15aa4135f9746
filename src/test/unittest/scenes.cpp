/*
 * Registers the widget fixtures, the layout tiles and three demonstration scenes in one call,
 * which has to come before a check opens one of them by path.
 */
#include "src/test/unittest/demoScenes.hpp"
#include "src/test/unittest/dialog/fixtures.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

void registerSelfTestScenes() {
  registerWidgetFixtures();
  registerTestLayoutTiles();
  registerSceneModule("src.test.unittest.testLayout", makeTestLayoutScene);
  registerSceneModule("src.test.unittest.testMotion", makeTestMotionScene);
  registerSceneModule("src.test.unittest.testSlideView", makeTestSlideViewScene);
}

}  // namespace morvane::unittest
