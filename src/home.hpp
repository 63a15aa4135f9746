// The home scenes "src.home" (classic grid, nine tiles) and "src.home_v2" (second grid, five or six
// tiles), both shown under the scene id "home": the tile grid under the status bar, the entry
// (bar, music, gift reset), the tutorial and news steps after each entry and wake-up, and the back
// key's exit question.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"
#include "lib/ui/_LAYOUT.hpp"

namespace morvane {

// The steps run after each entry, in order: what the modules "src.ext.tutor.tutor_home" (classic)
// and "src.ext.tutor.tutor_home_v2" (second grid) give; none while no such module is registered.
using HomeStep = std::function<void(Scene&)>;
using HomeSteps = std::vector<HomeStep>;

struct HomeGrid {
  TileLayoutMargin margin;
  TileLayoutPadding padding;
  std::vector<LayoutEntry> tiles;
};
// The margins, gaps and tiles of a grid on the current screen; `six` picks the six-tile second grid.
HomeGrid classicGrid();
HomeGrid secondGrid(bool six);
// Whether the second grid starts with six tiles: any of `tutorItem`, `tutorSkill`, `tutorSafe` is 1.
bool secondGridHasSix();

class HomeScene : public Scene {
 public:
  using Scene::Scene;
  bool v2 = false;
  std::shared_ptr<Layout> layout;
  bool stepsRunning = false;  // the after-entry steps are under way

  void build();
  void enter();
  // Runs every tile's refresh again (badges, locks, boosts, the bank).
  void updateTile();
  // The after-entry steps, once at a time; inside a task.
  void runSteps();
  void wakeup();
  void resume();
  bool onBack();
};

void registerHomeScenes();

}  // namespace morvane
