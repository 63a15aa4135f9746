// "lobby": the waiting room of a live match, and the base of the duel box. It shows the host's
// portrait, the two seats, the match code and rule line, the prize with its sponsor, the series score
// and the barrage layer; it runs the room's commands (seats, kicks, rule and rematch notices) and
// leaves on the user's or the room's word. The start and the prize changes are the live plug-in's
// (installLobbyLive), which shows them through setPrize, barr and makeStartTitle. The first child is
// the group `lobby`, so driver paths read "lobby.btnStart", "lobby.p1", "lobby.groupPrize".
#pragma once

#include <memory>
#include <string>

#include "engine/core/timer.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/lobby/waitingRoom.hpp"

namespace morvane {

class Gears;
class RoundPicture;
class PrizeDisplay;
class Barr;
class SessionGame;

class Lobby : public Scene, public match::WaitingRoomScreen, public dialog::RuleTarget, public SeatOwner {
 public:
  explicit Lobby(Storyboard& board, WaitingRoomKind kind = WaitingRoomKind::lobby, const std::string& id = "lobby");

  std::shared_ptr<CommandTarget> commandTarget() override;
  void mixInPlugin(const std::string& path) override;

  // Once per scene: main music, back to `backSceneId` (or "home"), the queue cancelled, `_NET`'s
  // leave in a task of its own, the thread stopped last.
  void leaveGame() override;
  void setPrize(const std::string& prize, bool instant) override;
  match::BarrLayer* barr() override;
  std::shared_ptr<eng::Group> makeStartTitle(const std::string& text) override;
  void startFailed() override;
  // The room settings' change: the rule merged, the room's `rule` written, then the notices.
  void setRule(const Json& change) override;
  void speak() override;
  void kick(const std::string& uid, const std::string& name) override;

  WaitingRoomKind kind;
  std::shared_ptr<eng::Group> root;
  std::shared_ptr<Gears> gear1, gear2;
  std::shared_ptr<RoundPicture> host;  // the lobby only
  std::shared_ptr<Seat> p1, p2;
  std::shared_ptr<BitmapLabel> lblSeries;
  std::shared_ptr<WaitingButtons> buttons;
  std::shared_ptr<PrizeDisplay> groupPrize;
  std::shared_ptr<Barr> barrLayer;
  eng::TimerHandle handleWaitGameStart;
  bool hasLeft = false;

  // The seat member of a local role ("p1", "p2"), or null.
  Seat* seatOf(const std::string& localRole) const;
  // The room seat's holder as a user record, or null.
  static Json seatUser(const std::string& roomRole);
  // The rule line "%s, %d回合, %d秒內回答".
  static std::string ruleLine(const std::string& privacy, int round, int time);

 protected:
  virtual void build();
  virtual void enter();
  virtual void entered();
  virtual void exit();
  // The welcome line of the local role (the lobby's host, player or audience texts).
  virtual std::string welcome() const;
  virtual void fillSeats();
  void installHandlers();
  void execUserEnter(const Command& c);
  virtual void execUserExit(const Command& c);
  void execRematch(const Command& c);
  void execKickByHost(const Command& c);
  void execRuleChanged(const Command& c);
  void showStartIfReady();
  bool developerKey(const SceneParams& params);
  void askLeave();
  SessionGame* engine() const;
  std::string localRole(const std::string& roomRole) const;

  TaskRef entering_;
  eng::TweenHandle rulePop_;
};

// Registers "src.lobby".
void registerLobbyScene();

}  // namespace morvane
