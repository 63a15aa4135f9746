/*
 * Lays a tutorial over the reward rows, waits for input and closes it; without those rows it does
 * nothing, and it keeps no flag of its own.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

namespace morvane::tutor {

// Over the tutorial match's results: what the reward rows mean.
void playFin(Scene& fin) {
  const eng::DisplayPtr reward = findPart(fin, "reward");
  if (!reward) return;
  auto t = dialog::showTutor(fin.board());
  if (!t) return;
  t->setTouchArea();
  // Only the mask's height follows the rows, as placed within the tutorial; x stays at 0.
  t->setMask({.x = 0, .y = placeOf(*t, *reward).y - 20, .scale = eng::Point{1, 0.9}});
  t->showMask({.alpha = 0.9});
  t->zoom({.target = reward, .scale = 1.1, .offset = {0, 5}, .slowZoomIn = 5000});
  t->showText({.x = 0,
               .y = -70,
               .text = "輸的一方要付出獎金\n連續答對獎金還會加倍\n\n不論輸贏都能獲得經驗值\n持續挑戰讓自己變得更強！",
               .delay = 200});
  WAIT(500);
  t->waitInput();
  closeTutor(*t, 800);
}

}  // namespace morvane::tutor
