// Scenes that fill the screen with many widgets of one kind, shown and thrown away by the memory
// checks: whatever a widget kind fails to give back when its scene goes shows up many times over.
// Each removes itself once hidden; "testVs" hosts the versus intro for the boss-intro check.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"

namespace morvane {
class RoundButtonEx;
class ScrollView;
class SlideView;
class VsIntro;
}  // namespace morvane

namespace morvane::unittest {

// The widgets a fixture wakes before entering and puts to sleep after leaving.
class WidgetFixture : public Scene {
 public:
  using Scene::Scene;
  std::vector<std::shared_ptr<RoundButtonEx>> buttonsEx;
  std::vector<std::shared_ptr<ScrollView>> scrollViews;  // the filled ones
  std::vector<std::shared_ptr<SlideView>> slideViews;    // the woken ones
  std::shared_ptr<VsIntro> vs;
};

// The eleven fixture names ("testLabel" ...), each registered as "src.test.unittest.dialog.<name>".
const std::vector<std::string>& widgetFixtureNames();
void registerWidgetFixtures();

}  // namespace morvane::unittest
