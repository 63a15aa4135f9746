// The full-screen grids joined by the tab bar that mark new entries (the knowledge cards, the item
// bag): the chrome with the wallet, the tab bar at the foot, the grid between them, and their shared
// way in and out. Shown from the tab bar (`isQuickShow`) only the grid fades in, else the content
// slides up; the main scene sleeps under them; leaving by close or back clears the kind's "new" marks,
// saves them and wakes the main scene; leaving by the tab bar clears and saves them before the next
// dialog opens and leaves the main scene asleep.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/storyboardEx.hpp"
#include "src/dialog/cellGrid.hpp"

namespace morvane {
class FullscreenDialog;
}

namespace morvane::dialog {

// The parts, as fields of the scene.
struct TabbedGrid {
  virtual ~TabbedGrid() = default;
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> dialog, navigator;
  std::shared_ptr<ScrollView> scrollView;
  // The new-entry counts of the tab bar.
  void updateTabBadges();
};

struct TabbedGridOptions {
  std::string title, tab, badgeKind;
  std::function<void(GridCell& cell)> draw = {};
  std::function<void(const GridCellPtr& cell)> tap = {};
  std::function<void(Scene&)> build = {};     // fills the grid, before the entry
  std::function<void(Scene&)> entered = {};   // 400 ms after the entry began
  std::function<void(Scene&)> leaving = {};   // first thing of the exit
};

// Builds the parts into `scene` (which is also `parts`) and installs its entry and exit.
void makeTabbedGrid(Scene& scene, TabbedGrid& parts, TabbedGridOptions options);

}  // namespace morvane::dialog
