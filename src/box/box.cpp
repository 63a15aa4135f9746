#include "src/box/box.hpp"

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/pvf/duel_screens.hpp"
#include "src/ui/prize.hpp"

namespace morvane {

Box::Box(Storyboard& board) : Lobby(board, WaitingRoomKind::box, "box") {
  // The guest's side of a departure is the plug-in's; the host's is the lobby's seat notice.
  pvf::installBoxPvf(*this, [this](const Command& c) { execUserExit(c); });
  setHandler("exec_rematch", nullptr);  // a duel box has no rematch: the queue drops it
}

void Box::setPrize(const std::string& prize, bool instant) {
  GAME().prize = prize;
  groupPrize->setPrize(prize, instant);
  logText("[box] setPrize " + prize);
}

void Box::speak() {
  storyboard().showOverlay("dialog.barr",
                           {.data = Json{{"state", "lobby"}, {"role", GAME().isPlayer ? "player" : "audience"}}});
}

std::string Box::welcome() const {
  const GameRecord& g = GAME();
  if (!g.isHost && !g.isPlayer) return "";
  return _F("通知: 歡迎玩家\"%s\"入場", g.p1 ? g.p1->name : "");
}

void registerBoxScene() {
  registerSceneModule("src.box", [] { return ScenePtr(storyboard().newScene<Box>()); });
}

}  // namespace morvane
