#include <array>

#include "lib/display.hpp"
#include "lib/ui/_LAYOUT.hpp"
#include "lib/ui/_TILE.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/demoScenes.hpp"

namespace morvane::unittest {

namespace {

// tile3 is the home screen's profile tile; the others are plain tiles labelled with their names.
const std::array<const char*, 8> kTilePaths = {
    "test.unittest.testLayout.tile1", "test.unittest.testLayout.tile2", "ui.tile.profile",
    "test.unittest.testLayout.tile4", "test.unittest.testLayout.tile5", "test.unittest.testLayout.tile6",
    "test.unittest.testLayout.tile7", "test.unittest.testLayout.tile8"};

// A placement written on a grid 12 cells wide; the tile grid has 24, so each cell is doubled.
LayoutEntry at(int tile, double x, double y, double w, double h) {
  return {.id = kTilePaths[tile - 1], .x = 2 * x - 1, .y = 2 * y - 1, .w = 2 * w, .h = 2 * h};
}

std::vector<LayoutEntry> first() {
  return {at(2, 1, 1, 6, 3), at(3, 7, 1, 6, 3), at(1, 1, 4, 12, 6), at(4, 7, 10, 6, 3), at(7, 1, 10, 6, 3)};
}

std::vector<LayoutEntry> second() {
  LayoutEntry entering = at(8, 7, 9, 6, 4);
  entering.from = CellRect{.x = 2 * 13 - 1, .y = 2 * 9 - 1, .w = 12, .h = 8, .a = 1};
  return {at(1, 1, 1, 4, 8), at(2, 5, 1, 2, 4), at(3, 7, 1, 6, 4), at(4, 5, 5, 4, 4),
          at(5, 9, 5, 4, 2), at(6, 9, 7, 4, 2), at(7, 1, 9, 6, 4), entering};
}

std::vector<LayoutEntry> third() {
  return {at(1, 1, 1, 12, 4), at(2, 1, 5, 6, 8), at(3, 7, 5, 6, 2), at(4, 7, 7, 6, 2), at(5, 7, 9, 6, 4)};
}

class LayoutDemo : public Scene {
 public:
  using Scene::Scene;
  std::shared_ptr<Layout> layout;
};

}  // namespace

void registerTestLayoutTiles() {
  for (int i : {1, 2, 4, 5, 6, 7, 8}) {
    const std::string name = "tile" + std::to_string(i);
    registerModule(std::string("src.test.unittest.testLayout.") + name, [name] {
      return std::any(UiConstructor([name](UiRecord&) -> eng::DisplayPtr {
        // A flat plate as the picture, so that the tile's box shows.
        return TILE({.title = name, .imgObject = RECT({.set = {.w = 640, .h = 640, .fillColor = "#3d5a80"}})});
      }));
    });
  }
}

ScenePtr makeTestLayoutScene() {
  auto scene = storyboard().newScene<LayoutDemo>();
  scene->on("onCreate", [](Scene& base) {
    auto& s = static_cast<LayoutDemo&>(base);
    s.layout = LAYOUT({.set = {.parent = &s}});
    s.layout->set(first());
  });
  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<LayoutDemo&>(base);
    for (auto& [id, state] : s.layout->tile)
      if (auto* t = dynamic_cast<HasReset*>(field(*s.layout, id).get())) t->reset();
  });
  scene->on("afterEnter", [](Scene& base) {
    std::weak_ptr<Scene> weak = base.self();
    base.delay(500, [weak](const eng::TimerEvent&) {
      auto s = std::static_pointer_cast<LayoutDemo>(weak.lock());
      if (!s) return;
      s->layout->set(second(), LayoutTiming(500, eng::easing::outQuad));
      s->delay(1000, [weak](const eng::TimerEvent&) {
        if (auto live = std::static_pointer_cast<LayoutDemo>(weak.lock())) live->layout->set(third(), 500);
      });
    });
  });
  return scene;
}

}  // namespace morvane::unittest
