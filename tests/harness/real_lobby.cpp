#include "tests/harness/real_lobby.hpp"

#include "lib/vantleEx.hpp"
#include "src/box/box.hpp"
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

class TracedBox : public Box {
 public:
  using Box::Box;
  void leaveGame() override {
    if (!hasLeft) noteCall("box", "leaveGame");
    Box::leaveGame();
  }
  void setRule(const Json& change) override {
    noteCall("box", "setRule", Json::array({change}));
    Box::setRule(change);
  }
};

void useRealWaitingRoomParts(std::shared_ptr<DS> ds) {
  useRealRoom(std::move(ds));
  registerRoomWidgets();
  registerWaitingRoomWidgets();
}

}  // namespace

void useRealBox(std::shared_ptr<DS> ds) {
  useRealWaitingRoomParts(std::move(ds));
  registerSceneModule("src.box", [] {
    auto box = storyboard().newScene<TracedBox>();
    keepShownBox(box);
    return ScenePtr(box);
  });
}

void useRealLobby(std::shared_ptr<DS> ds) {
  useRealWaitingRoomParts(std::move(ds));
  registerSceneModule("src.lobby", [] {
    auto lobby = storyboard().newScene<TracedLobby>();
    keepShownLobby(lobby);
    return ScenePtr(lobby);
  });
}

}  // namespace morvane::testing
