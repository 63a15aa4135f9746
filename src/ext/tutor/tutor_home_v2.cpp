// The second grid's room for the tools tile: the top row splits into three to take it.
#include "lib/cowork.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/tutor/tutor_home.hpp"

namespace morvane::tutor {

void showTileTools(Scene* scene) {
  auto* home = dynamic_cast<HomeScene*>(scene);
  if (!home) home = dynamic_cast<HomeScene*>(storyboard().getScene("src.home").get());
  if (!home || !home->layout || home->layout->tile.contains("ui.tile.v2.tools")) return;
  std::weak_ptr<Scene> weak = home->self();
  home->layout->set(secondGrid(true).tiles, 900);
  WAIT(1000);
  auto alive = std::dynamic_pointer_cast<HomeScene>(weak.lock());
  if (!alive || !alive->layout) return;
  if (eng::DisplayPtr tools = field(*alive->layout, "ui.tile.v2.tools"))
    if (auto* listener = dynamic_cast<SceneListener*>(tools.get())) listener->beforeEnter(*alive);
}

}  // namespace morvane::tutor
