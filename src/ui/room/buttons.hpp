// "ui.room.buttons": the answer area of the match scene. Four answer buttons (`btn1`-`btn4`,
// button i showing option i; only their places are shuffled), both sides' marks, the tints, the hit
// light, the bonus pop-ups, the button effects and the lock `rectDisable` that lies in front of the
// buttons and takes every touch while the set is locked.
//
// The set lays itself out from its parent's left score gauge `scoreBarP1`, which must exist when
// the set is made: each button is the screen width less 100 wide and (gauge height - 40) / 4 high,
// and button 4's bottom lies 20 above the gauge's bottom.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/room/button.hpp"

namespace morvane {

class AnswerButtons : public eng::Group, public match::RoomScreen::Buttons {
 public:
  static constexpr const char* kTag = "ui.room.buttons";
  static constexpr double kShowCorrectHoldMs = 1000;
  static inline const eng::Color kGreen{0.106, 0.737, 0.608, 1}, kRed{0.9, 0.29, 0.3, 1}, kBlue{0.36, 0.53, 0.8, 1};

  std::array<std::shared_ptr<AnswerButton>, 4> btnAns;  // by index 1 to 4 (at 0 to 3)
  std::map<std::string, eng::DisplayPtr> marks;         // "img_p1_correct" ... "img_p2_wrong"
  eng::DisplayPtr imgHitLight, rectDisable;
  std::shared_ptr<eng::Sprite> answerAnimation;
  double timeAudiencePress = 0;  // wall-clock second of the last spectating notice
  TaskRef syncHit, syncCraft, syncSkill, syncBuff, syncAudience;
  // The named emitters made on first use ("emtAnsFlare_p1" ...).
  std::map<std::string, std::shared_ptr<EmitterWidget>> emitters;

  // Builds the set in `parent`, whose part `scoreBarP1` it lays out from.
  void build(eng::Group& parent);

  std::shared_ptr<AnswerButton> button(int index) const;  // null outside 1 to 4

  // The contract.
  void reset() override;
  void setAnswer(const Json& options, bool shuffle, const std::optional<std::vector<int>>& seq = {}) override;
  void show() override;
  void hide() override;
  void lock() override;
  void unlock() override;
  bool isLocked() const override;
  bool isLock() const { return isLocked(); }
  void tint(const std::string& side, int code) override;
  void tintUnknow(const std::string& side, int code) override;
  void showMark(const std::string& side, int code);
  void showButtonEffect(int code, const std::string& kind, const std::string& side) override;
  bool showSkillPlus(const std::string& side, double percent) override;
  void showBuffPlus(const std::string& side, bool shifted) override;
  void showBoosterPlus(const std::string& side, bool shifted) override;
  void showCorrectAnswer() override;

  // A tap on button `index` (its release): refused when the button is disabled or the set locked.
  void press(int index);
  // A touch on the locked area at a stage point: the spectating notice for a non-player.
  void pressLocked(double stageX, double stageY);

 protected:
  void onHit(int code) override;  // the hit light and the sound "hit"
  void onFinalize() override;

  // What a variant of the set changes: the lock's opacity and its spectating notice, the hide-a-
  // wrong-answer booster, the score booster's pop-up and whether "electric" fires the booster's
  // emitter too.
  struct Variant {
    double lockAlpha = 0.01;
    bool spectatorNotice = true;
    bool hidesWrongAnswer = true;
    std::string boosterPlus = "分數加成+30%";
    bool electricBooster = true;
  };
  Variant variant;
  // Builds the four buttons (`w` by `h`, button 4's bottom at `bottom`, made by `make`) and the rest.
  void buildParts(double w, double h, double bottom,
                  const std::function<std::shared_ptr<AnswerButton>(ButtonOptions)>& make);

 private:
  eng::DisplayPtr mark(const std::string& side, const char* kind) const;
  // The shared bonus pop-up by the side's correct mark; removes itself 3 s after it shows.
  void popUp(const std::string& side, const std::string& text, const char* glow, double rise);
  std::shared_ptr<EmitterWidget> namedEmitter(const std::string& name, const char* type, double rate, double durationMs);
  eng::TweenHandle fade_;
};

// The particle emitter the scene makes from a plug-in's description: named, inside `parent`, not
// looping and not started. "electric" of the answer buttons fires `emtAnsElectric` (and
// `emtAnsBooster`) made this way.
std::shared_ptr<EmitterWidget> makeRoomEmitter(const match::RoomScreen::EmitterSpec& spec, eng::Group* parent);

// Makes "src.ui.room.buttons" loadable by `_UI` (built into the record's parent) and preloads the
// set's six sounds when it loads.
void registerRoomButtonsModule();

}  // namespace morvane
