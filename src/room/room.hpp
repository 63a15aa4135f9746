// "room": the match scene of every mode and role. It builds the match screen from the room widgets
// (the answer area, question and round banner lay themselves out from the left score gauge, so the
// gauges come first), mixes in the mode's room plug-in on entry, plays the locked opening, then runs
// the command thread from "round_start" 1. Leaving by role, the kick and the quick-chat lines are the
// scene's own; the rounds are the plug-in's. The first child is the group `room`, so driver paths
// read "room.buttons.btn1", "room.clock", "room.p1".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class RoomBackground;
class AnswerButtons;
class RoundClock;
class QuestionLabel;
class RoundBanner;
class RoomPortrait;
class ScoreGauge;
class WrongFlash;
class SpeedLines;
class FeverBorder;

class MatchRoom : public Scene, public match::RoomScreen {
 public:
  explicit MatchRoom(Storyboard& board);

  std::shared_ptr<CommandTarget> commandTarget() override;
  void mixInPlugin(const std::string& path) override;
  void addEmitter(const EmitterSpec& spec) override;

  Bg& bg() override;
  Buttons& buttons() override;
  Clock& clock() override;
  LabelQuestion& labelQuestion() override;
  LabelRound& labelRound() override;
  Portrait& p1() override;
  Portrait& p2() override;
  ScoreBar& scoreBarP1() override;
  ScoreBar& scoreBarP2() override;
  Combo& comboP1() override;
  Combo& comboP2() override;
  Flash& userWrong() override;
  Flash& speedLine() override;

  void leave() override;
  void cleanup() override;
  void leaveGame() override;
  void openBackground() override;
  void openPortraits() override;
  void openScoreBars() override;
  void openClock() override;

  // Keeps the textures in the cache until the scene is destroyed.
  void preload(const std::vector<std::string>& paths);

  std::shared_ptr<eng::Group> root;
  std::shared_ptr<FeverBorder> fever;  // the superpower's border, hidden until a rune arrives
  std::shared_ptr<RoomBackground> bgWidget;
  std::shared_ptr<ScoreGauge> bar1, bar2;
  std::shared_ptr<QuestionLabel> question;
  std::shared_ptr<AnswerButtons> answers;
  std::shared_ptr<RoundBanner> banner;
  std::shared_ptr<RoomPortrait> pic1, pic2;
  std::shared_ptr<RoundClock> roundClock;
  std::shared_ptr<eng::DisplayObject> combo1, combo2;  // combo2 is null in the stage mode
  std::shared_ptr<WrongFlash> wrongFlash;
  std::shared_ptr<SpeedLines> lines;
  std::vector<std::string> preloadList;

 private:
  void build();
  void enter();
  bool developerKey(const SceneParams& params);
  TaskRef opening_;
};

// The music a rule names when the manifest has it, else "play_2" (a host may name any code).
std::string roomMusic(const std::optional<std::string>& name);

// Makes "src.room" loadable.
void registerRoomScene();

}  // namespace morvane
