/*
 * Walks the host of a room through two stops: the match code, then the prize. playInvite holds the
 * whole course and playLobby calls it with the lobby's organiser name. The conditions are tested
 * before the presenter opens, and the flag is saved between showing the second text and waiting
 * for its tap.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

#include "src/ext/_SESSION/game_record.hpp"
#include "src/lobby/lobby.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/lobby/waitingRoom.hpp"

namespace morvane::tutor {

// The match code, then the room prize: for the room's host, once.
void playInvite(Scene& room, const std::string& organiser) {
  auto* lobby = dynamic_cast<Lobby*>(&room);
  if (!lobby || !GAME().isHost || flagDone("tutorInviteCode")) return;
  // A room whose parts are not built yet returns without setting the flag, so a later call can
  // still show the tutorial.
  if (!lobby->buttons || !lobby->buttons->iid || !lobby->groupPrize) return;
  auto t = dialog::showTutor(room.board());
  if (!t) return;

  // The hole and the zoom share this height, 15 units below the code's own position.
  const double y = lobby->buttons->iid->y() + 15;
  t->setTouchArea();
  t->setMask({.x = 0, .y = y, .scale = eng::Point{0.75, 0.7}});
  t->showMask({.time = 500, .alpha = 0.9});
  t->zoom({.scale = 1.1, .offset = {0, y}, .slowZoomIn = 5000});
  t->showText({.x = 0, .y = -120, .text = "邀請好友加入比賽\n輸入這組比賽代碼\n馬上就能一起對戰！", .delay = 200});
  WAIT(500);
  t->waitInput();

  t->setTouchArea();
  t->zoom({.scale = 1, .time = 500});
  t->transition(t->text, TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
  t->moveMask({.target = lobby->groupPrize, .scale = {0.6, 0.6}, .offset = {0, 10}, .time = 500});
  // As long as the hole's move, so the zoom on the prize starts when the hole has arrived.
  WAIT(500);
  t->zoom({.target = lobby->groupPrize, .scale = 1.1, .offset = {0, 5}, .slowZoomIn = 5000});
  t->showText({.x = 0, .y = 0, .text = "設定獎品後才能開始比賽\n" + organiser + "和玩家\n都可以贊助獎品", .delay = 200});
  WAIT(500);
  markDone("tutorInviteCode");
  t->waitInput();
  // Returns after the presenter is gone, so the caller can open another.
  closeTutor(*t, 800);
}

void playLobby(Scene& lobby) { playInvite(lobby, "主持人"); }

}  // namespace morvane::tutor
