#include "tests/harness/real_lobby.hpp"

#include "lib/vantleEx.hpp"
#include "src/lobby/lobby.hpp"
#include "src/ui/lobby/waitingRoom.hpp"
#include "src/ui/roomWidgets.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_room.hpp"

namespace morvane::testing {

namespace {

// The real lobby, its calls noted as the stand-in notes them.
class TracedLobby : public Lobby {
 public:
  using Lobby::Lobby;
  void leaveGame() override {
    if (!hasLeft) noteCall("lobby", "leaveGame");
    Lobby::leaveGame();
  }
  void setRule(const Json& change) override {
    noteCall("lobby", "setRule", Json::array({change}));
    Lobby::setRule(change);
  }
};

}  // namespace

void useRealLobby(std::shared_ptr<DS> ds) {
  useRealRoom(std::move(ds));
  registerRoomWidgets();
  registerWaitingRoomWidgets();
  registerSceneModule("src.lobby", [] {
    auto lobby = storyboard().newScene<TracedLobby>();
    keepShownLobby(lobby);
    return ScenePtr(lobby);
  });
}

}  // namespace morvane::testing
