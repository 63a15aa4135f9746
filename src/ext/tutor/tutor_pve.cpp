/*
 * Points in turn at the player's portrait, the opponent's and the clock of the match on the main
 * scene, and waits for a tap at each stop. A single presenter serves all three: between stops the
 * arrow and text fade while the hole travels on. The flag "firstPlay" is read here and not set.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"

namespace morvane::tutor {

// Before the first round of the tutorial match: the player's portrait, the opponent's, the clock.
void playPve() {
  if (flagDone("firstPlay")) return;
  Storyboard& board = storyboard();
  const ScenePtr room = board.getScene("#main");
  if (!room) return;
  const eng::DisplayPtr p1 = findPart(*room, "p1"), p2 = findPart(*room, "p2"), clock = findPart(*room, "clock");
  // All three parts are required up front, so the tour does not break off halfway.
  if (!p1 || !p2 || !clock) return;
  {
    // The inner scope ends the lock after the 200 ms; held any longer it would still be there when
    // the tutorial waits for taps.
    ScreenLock block = holdScreenLock();
    WAIT(200);
  }
  auto t = dialog::showTutor(board);
  if (!t) return;

  // The player.
  t->setTouchArea();
  t->setMask({.target = p1, .scale = eng::Point{0.9, 0.9}, .offset = {-10, 5}});
  t->showMask({.alpha = 0.7});
  t->zoom({.target = p1, .scale = 1.3, .time = 500});
  const eng::Point a = placeOf(*t, *p1);
  // From the portrait's origin half a width to the right: with a.x = -150 and a width of 60, x1 is
  // -120.
  const double x1 = a.x + p1->width() / 2, y1 = a.y + p1->height() / 2;
  t->showArrow({.x = x1, .y = y1 + 25, .scale = {-0.3, 0.3}, .rotation = -30, .delay = 100});
  t->showText({.x = x1 + 27, .y = y1 + 75, .text = "這是你！", .delay = 100});
  WAIT(500);
  t->waitInput();

  // The opponent.
  t->zoom({.scale = 1, .time = 500});
  fadeArrowAndText(*t, 500);
  t->moveMask({.target = p2, .scale = {0.9, 0.9}, .offset = {10, 5}, .time = 800});
  WAIT(500);
  t->setTouchArea();
  t->zoom({.target = p2, .scale = 1.3, .time = 500});
  const eng::Point b = placeOf(*t, *p2);
  // Mirrored for the opponent, half a width to the left: b.x = 150 and a width of 60 give 120. The
  // height is reckoned as for the player.
  const double x2 = b.x - p2->width() / 2, y2 = b.y + p2->height() / 2;
  t->showArrow({.x = x2, .y = y2 + 25, .scale = {0.3, 0.3}, .rotation = 30, .delay = 100});
  t->showText({.x = x2 - 15, .y = y2 + 75, .text = "這是對手！", .delay = 100});
  WAIT(500);
  t->waitInput();

  // The clock.
  fadeArrowAndText(*t, 500);
  t->moveMask({.target = clock, .scale = {1.2, 1.2}, .time = 500});
  t->zoom({.scale = 1, .time = 800, .slowZoomIn = 5000});
  WAIT(500);
  t->setTouchArea();
  // The 10 seconds are part of the text and do not follow a changed round time.
  t->showText({.x = 0, .y = -60, .text = "10秒之內回答問題\n速度越快分數越高", .delay = 200});
  WAIT(300);
  t->waitInput();
  closeTutor(*t, 800);
}

}  // namespace morvane::tutor
