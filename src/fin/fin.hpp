// "fin": the results scene of every mode. It referees the match and applies its outcome on entry
// (FinScreen::prepareFin), then plays the results sequence with the screen locked: the winner's
// flare and WIN label, confetti, crown, bankrupt stamp and coin spray, the title, the streak line,
// the status bubbles, the reward rows (stage) or the series scoreboard with the room prize (duel and
// live), the result dialogs (FinScreen::afterFin) and last the button bar. In duel and live rooms
// the command thread keeps running for bullet comments, rule, prize and seat changes and the
// rematch, whose negotiation is the mode plug-in's. The first child is the group `fin`, so driver
// paths read "fin.buttons.btnRematch", "fin.p1", "fin.groupPrize".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class FinBackground;
class FinTitle;
class WinLabel;
class StreakLine;
class ResultCard;
class ResultButtons;
class RewardRows;
class Scoreboard;
class CoinSpray;
class PrizeDisplay;
class RoundPicture;
class Barr;

class ResultsScene : public Scene, public match::FinScreen, public dialog::RuleTarget {
 public:
  explicit ResultsScene(Storyboard& board);

  std::shared_ptr<CommandTarget> commandTarget() override;
  void mixInPlugin(const std::string& path) override;

  // Stores the prize as the record's and shows it on the prize display at once.
  void setPrize(const std::string& prize) override;
  void flyPrizeToUser(const std::string& seat, const std::string& speed) override;
  match::ChatBubble& chatBubble(const std::string& side) override;
  match::FinScreen::RematchButtons& buttons() override;
  match::BarrLayer& barr() override;
  match::FinScreen::Bg& bg() override;
  void cleanup() override;
  // {old, new} of the host's settings: the record's rule, the room's `rule`, the barrage lines.
  void setRule(const Json& change) override;
  // The barrage lines of a rule change, one per changed setting (time, rounds, privacy).
  void ruleChanged(const Json& oldRule, const Json& newRule);
  // Main music, the queue cancelled, the room left in a task of its own, the back scene, and the
  // command thread stopped last (the caller may be that thread).
  virtual void leaveGame();
  void preload(const std::vector<std::string>& paths);

  // The results sequence (inside a task, from entering to the unlock); one step each.
  void playSequence();
  // Whether a tap on the prize display does something now.
  bool prizeTapTaken() const;

  std::shared_ptr<eng::Group> root;
  std::shared_ptr<FinBackground> bgWidget;
  std::shared_ptr<FinTitle> title;
  std::shared_ptr<StreakLine> groupCombo;
  std::shared_ptr<ResultCard> p1, p2;
  std::shared_ptr<WinLabel> labelWin;
  std::shared_ptr<ResultButtons> buttonBar;
  std::shared_ptr<RewardRows> reward;
  std::shared_ptr<Scoreboard> declaration;
  std::shared_ptr<PrizeDisplay> groupPrize;
  std::shared_ptr<Barr> barrLayer;
  std::shared_ptr<RoundPicture> host;
  eng::DisplayPtr confetti, crown, broke;
  std::shared_ptr<CoinSpray> betAnima;
  std::vector<std::string> preloadList;
  TaskRef sequence;

 protected:
  // The parts of one step of the sequence, for the scene to show (a subclass may note them).
  virtual void sequenceStep(const std::string& step);

 private:
  void build();
  void enter();
  void exitAnimations();
  void statusBubbles();
  void installHandlers();
  bool developerKey(const SceneParams& params);
};

// A text from a peer as the results show it: emoji removed, then cut (match::peerText).
std::string finPeerText(const std::string& text);
// The stage match of test builds when no mode is set: "london", quest 5.
void setUpSampleFin();

// Makes "src.fin" and the "ui.fin.*" widget modules loadable.
void registerFinScene();
void registerFinWidgetModules();

}  // namespace morvane
