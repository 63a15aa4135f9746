// "box": the waiting room of a two-player duel, on the live lobby's base. The host sits in `pa` and
// is a player too; there is no host portrait and no audience. The start, the prize changes and the
// guest's side of a departure are the duel plug-in's (installBoxPvf); the box shows them through
// setPrize and barr. The first child is the group `box` ("box.btnStart", "box.p1", "box.groupPrize").
#pragma once

#include "src/lobby/lobby.hpp"

namespace morvane {

class Box : public Lobby {
 public:
  explicit Box(Storyboard& board);

  // The sponsor on the prize's own line.
  void setPrize(const std::string& prize, bool instant) override;
  // A duel's host is a player: it speaks as "player" from its seat.
  void speak() override;

 protected:
  // "通知: 歡迎玩家\"%s\"入場" for both players.
  std::string welcome() const override;
};

// Registers "src.box".
void registerBoxScene();

}  // namespace morvane
