/*
 * Builds a popup and moves it through its life: buildPopup puts a backdrop and above it an empty
 * panel into the scene, the caller fills the panel, an enter function raises it from below, and
 * exitPopup sends it out at the top. The Popup record carries both objects between these calls,
 * and the panel moves as a whole with its contents. Two more helpers redraw an open item bag and
 * tie a callback to a shown scene.
 */
#include "src/dialog/popup.hpp"

#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane::dialog {

namespace {

constexpr double kRiseMs = 300, kDimMs = 500, kHighlightMs = 300, kExitTailMs = 200;

}  // namespace

Popup buildPopup(Scene& scene, std::function<void()> onBackdrop) {
  Popup p;
  p.bg = backdrop(std::move(onBackdrop));
  p.bg->setAlpha(0);
  scene.insert(p.bg);
  p.panel = std::make_shared<eng::Group>();
  p.panel->setId("dialog");
  scene.insert(p.panel);
  return p;
}

// Call this before inserting other contents, as the plate would otherwise cover them. It swallows
// touches so that a tap on it does not reach the backdrop.
std::shared_ptr<eng::RoundedRect> popupPlate(Popup& popup, double w, double h, const std::string& bg,
                                             const std::string& dir) {
  auto plate = std::make_shared<eng::RoundedRect>(w, h, 8);
  plate->setId("plate");
  fillGradient(*plate, bg, dir);
  plate->setStroke({1, 1, 1, 0.5}, 1);
  plate->addListener("touch", [](eng::Event&) { return true; });
  plate->addListener("tap", [](eng::Event&) { return true; });
  popup.panel->insert(plate);
  return plate;
}

void enterPopup(Scene& scene, Popup& popup, double dim) {
  popup.panel->setY(H());
  scene.transition(popup.bg, {.alpha = dim, .time = kDimMs});
  scene.transition(popup.panel, {.y = 0, .time = kRiseMs, .easing = eng::easing::outQuad});
}

void enterCard(Scene& scene, Popup& popup, double dim, const eng::DisplayPtr& title, const eng::DisplayPtr& picture) {
  enterPopup(scene, popup, dim);
  // The title and picture start 200 ms in, while the panel still has 100 ms to rise; the last wait
  // covers their 300 ms, so the call takes 500 ms.
  WAIT(200);
  if (title) {
    title->setX(-40);
    title->setAlpha(0);
    scene.transition(title, {.x = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
  }
  if (picture) {
    // The current y is taken as the resting place, so the picture must be laid out before this
    // call.
    const double y = picture->y();
    picture->setY(y + 16);
    scene.transition(picture, {.y = y, .time = 300, .easing = eng::easing::outBack});
  }
  WAIT(300);
}

void exitPopup(Scene& scene, Popup& popup, double clearMs, const std::function<void()>& at300) {
  scene.transition(popup.panel, {.y = -H(), .time = kRiseMs, .easing = eng::easing::inQuad});
  scene.transition(popup.bg, {.alpha = 0, .time = clearMs});
  WAIT(kHighlightMs);
  // A given callback replaces the clearing of the highlight and runs when the panel has left, 200
  // ms before the exit ends.
  if (at300) at300();
  else scene.board().hideTopSceneHighlight();
  WAIT(kExitTailMs);
}

void refreshItemBag(Storyboard& board) {
  ScenePtr bag = board.getScene("dialog.itemList");
  // A bag already past the shown state is on its way out and is not redrawn.
  if (!bag || bag->lifecycle > SceneDef::shown) return;
  if (auto* grid = dynamic_cast<HasBadgeAndGrid*>(bag.get())) {
    grid->buildScrollView();
    grid->updateBadge();
    return;
  }
  if (bag->hasHandler("buildScrollView")) bag->trigger("buildScrollView", {.data = "update"});
  if (bag->hasHandler("updateBadge")) bag->trigger("updateBadge");
}

// The result can be kept longer than the scene: it holds only a weak pointer, and calls before the
// scene is shown or after it starts to leave are dropped.
std::function<void()> whileShown(Scene& scene, std::function<void(Scene&)> fn) {
  std::weak_ptr<Scene> weak = scene.self();
  return [weak, fn = std::move(fn)] {
    auto live = weak.lock();
    if (live && live->lifecycle == SceneDef::shown) fn(*live);
  };
}

}  // namespace morvane::dialog
