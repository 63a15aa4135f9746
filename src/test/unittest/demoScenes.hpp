// The demonstration scenes of test builds, reached by their scene ids only.
#pragma once

#include "lib/storyboardEx.hpp"

namespace morvane::unittest {

// "test.unittest.testLayout": eight tiles moved between three arrangements of the tile grid.
ScenePtr makeTestLayoutScene();
// The module paths of its tiles, tile1 to tile8 (made as UI modules when first laid out).
void registerTestLayoutTiles();
// "test.unittest.testMotion": image effects, emitters, sprites and flights.
ScenePtr makeTestMotionScene();
// "test.unittest.testSlideView": nineteen avatar pages in a slide view over cross-fading backdrops.
ScenePtr makeTestSlideViewScene();

}  // namespace morvane::unittest
