/*
 * Plays the album's tutorial once per player, guarded by the "tutorCollection" flag. If no
 * tutorial layer can be made the flag stays unset, so a later visit tries again.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"

namespace morvane::tutor {

// On the album: the series count at the right of the title bar and what a completed series brings.
void playCollectionList(Scene& album) {
  if (flagDone("tutorCollection")) return;
  auto t = dialog::showTutor(album.board());
  if (!t) return;
  // The arrow, mask, text and pearl all hang from this height, 30 below the safe top on a wide
  // screen and 50 on others.
  const double y0 = TOP(IS_WIDE_SCREEN() ? 20 : 40, "safe") + 10;
  t->setTouchArea();
  t->showArrow({.x = RIGHT(80), .y = y0 + 35, .scale = {0.3, 0.25}, .rotation = 30, .delay = 200});
  t->setMask({.x = W() / 2 - 45, .y = y0 - 10, .scale = eng::Point{0.5, 0.4}});
  t->showMask({.alpha = 0.85});
  t->zoom({.x = RIGHT(10), .y = -220, .scale = 1.1});
  t->showText({.x = 20, .y = y0 + 140, .text = "比賽會贏得『收集品』\n\n完成『收集品系列』一組\n可免費兌換『珍珠x10』\n", .delay = 200});
  IMG(ImgOptions{.image = {.path = "img/item/pearl.png"}, .set = {.x = 0, .y = y0 + 250, .scale = 0.3, .id = "pearl", .parent = t->canvas.get()}});
  LABEL({.text = _("珍珠"), .fontSize = "-3", .set = {.x = 0, .y = y0 + 270, .id = "lblPearl", .parent = t->canvas.get()}});
  t->showCanvas({.x = 18, .y = -20, .delay = 200});
  WAIT(500);
  // Marked before the wait, so an album left without a tap does not bring the tutorial back.
  markDone("tutorCollection");
  t->waitInput();
  closeTutor(*t, 500);
}

}  // namespace morvane::tutor
