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

// The real live lobby or duel box, its calls noted as the stand-in notes them ("lobby", "box").
template <class Room>
class Traced : public Room {
 public:
  using Room::Room;
  void leaveGame() override {
    // Tested before the real call: leaving a scene already left adds no second note but is still
    // passed on.
    if (!this->hasLeft) noteCall(who(), "leaveGame");
    Room::leaveGame();
  }
  void setRule(const Json& change) override {
    noteCall(who(), "setRule", Json::array({change}));
    Room::setRule(change);
  }

 private:
  // `kind` needs `this->` because the base depends on the template parameter.
  std::string who() const { return this->kind == WaitingRoomKind::box ? "box" : "lobby"; }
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
    auto box = storyboard().newScene<Traced<Box>>();
    keepShownBox(box);
    return ScenePtr(box);
  });
}

void useRealLobby(std::shared_ptr<DS> ds) {
  useRealWaitingRoomParts(std::move(ds));
  registerSceneModule("src.lobby", [] {
    auto lobby = storyboard().newScene<Traced<Lobby>>();
    keepShownLobby(lobby);
    return ScenePtr(lobby);
  });
}

}  // namespace morvane::testing
