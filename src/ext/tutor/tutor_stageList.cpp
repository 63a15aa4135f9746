/*
 * Spotlights the second row of the stage list once, with a text about new cities and entry fees.
 * Every part is checked before the presenter opens, and the flag is saved before the tap is
 * awaited.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui_core.hpp"
#include "src/stageList.hpp"

namespace morvane::tutor {

// The second city of the list: cities open with the level, a challenge costs an entry fee.
void playStageList(Scene& scene) {
  if (flagDone("tutorStageList")) return;
  auto* list = dynamic_cast<StageListScene*>(&scene);
  if (!list || !list->scrollView || !list->scrollView->groupItem) return;
  const auto& rows = list->scrollView->groupItem->children();
  // With fewer than two rows the flag stays unset, so the tutorial can come once the list has
  // grown.
  if (rows.size() < 2) return;
  // An owning copy, so the target does not depend on the row list staying unchanged.
  const eng::DisplayPtr row = rows[1];
  auto t = dialog::showTutor(scene.board());
  if (!t) return;
  t->setTouchArea();
  t->showArrow({.x = LEFT(80), .y = TOP(200), .scale = {-0.3, 0.3}, .rotation = -20, .delay = 200});
  // The hole is a tenth wider than the row and just as high.
  t->setMask({.style = "rect", .target = row, .scale = eng::Point{1.1, 1}, .offset = {0, -2}});
  t->showMask({.alpha = 0.9});
  t->showText({.x = 0, .y = TOP(270), .text = "等級提升後會陸續開放新的城市\n但每次挑戰都需要支付入場費", .delay = 200});
  WAIT(500);
  markDone("tutorStageList");
  t->waitInput();
  closeTutor(*t, 800);
}

}  // namespace morvane::tutor
