// "dialog.showBoss": the boss challenge screen of the stage campaign. The city's room tinted in the
// boss's colour, the boss sliding in with an opening line, the city's name, a "BOSS" tag on a city's
// last boss, the wins asked and won, the entry fee with the rule's seconds and rounds and, once the
// boosters are unlocked, three booster toggles. Yes starts the match through the matchmaking
// overlay (or offers the entrance ticket, or the shortage dialog, when coins are short); Cancel goes
// back. The screen is destroyed once hidden.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/shapes.hpp"
#include "lib/color.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/data/avatar.hpp"
#include "src/data/rule.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/bossTalk.hpp"
#include "src/ui/showBoss/spButton.hpp"

namespace morvane::dialog {

// The tint of a boss colour: the duotone of the room picture (none: no filter), the overlay's two
// colours and opacity (none: unchanged), the panel plate's opacity, and the white plate of "white".
struct BossTint {
  std::optional<std::pair<Color, Color>> duotone;
  struct Overlay {
    Color first, second;
    double alpha = 0.2;
  };
  std::optional<Overlay> overlay;
  double plateAlpha = 1;
  bool whitePlate = false;
};
BossTint bossTint(const std::string& color);
// The city name's font size: 66 above 11 characters, 90 below 7, else 80.
double cityNameSize(const std::string& code);
// The city code as shown: capitals, "_" as a space.
std::string cityNameText(const std::string& code);

// What the module "src.ext.tutor.tutor_booster" gives: the introduction of one booster ("ans",
// "score", "time"); true when it showed (it marks the booster unlocked and resets the boss-loss
// counter itself).
using BoosterTutorial = std::function<bool(Scene&, const std::string& booster)>;
// What the module "src.dialog.showBoss_win" gives: the developer's "w" key (a won match against this
// boss). Without the module the key does nothing.
class BossScreen;
using BossWinShortcut = std::function<void(BossScreen&)>;
inline constexpr const char* kBossWinShortcutModule = "src.dialog.showBoss_win";

class BossScreen : public Scene, public BoosterTagHost {
 public:
  static constexpr double kTagTop = 150, kTagStep = 28, kTagRight = 75;
  static constexpr double kFeeTop = 124, kFeeTopUnderTag = 132;  // the fee line's middle below the top
  static constexpr const char* kBoosters[3] = {"ans", "score", "time"};

  using Scene::Scene;

  // `opt` as records.
  std::shared_ptr<data::StageRecord> stage;
  std::shared_ptr<data::QuestRecord> quest;
  Booster booster;  // toggles checked on entry
  std::shared_ptr<const data::RuleRecord> rule;
  std::shared_ptr<const data::AvatarRecord> avatar;
  bool isBoosterUnlocked = false;
  bool isWakeupMap = false;
  bool isTicketOffered = false;

  std::vector<std::shared_ptr<eng::Group>> boosterTag;
  std::shared_ptr<eng::Group> groupBg, dialog, groupBet;
  eng::DisplayPtr imgRoom, overlay, whitePlate, plate, shade, article;
  eng::DisplayPtr lblCityName, lblBoss, desc, lblCounter, labelBet, imgCoin, labelMoney, labelRule;
  std::shared_ptr<RoundButton> btnYes, btnNo;
  std::shared_ptr<BossTalk> bossTalk;
  std::vector<std::shared_ptr<BoosterToggle>> toggles;
  double infoOffsetX = 0;
  double cityNameFontSize = 80;
  double plateHeight() const { return isBoosterUnlocked ? 180 : 160; }

  // The toggle of a booster key, or null.
  std::shared_ptr<BoosterToggle> toggle(const std::string& key) const;
  // With `flag` the sound "blip"; with `key` that toggle, else every toggle, is updated with the flag
  // as its wish (no flag: each keeps its state and refreshes its count).
  void updateBooster(std::optional<std::string> key = std::nullopt, std::optional<bool> flag = std::nullopt);
  void showBoosterTag(const std::string& key, bool instant) override;
  void hideBoosterTag(const std::string& key, bool instant) override;
  // The strip's y at place n (from 1), in the scene's centred units.
  static double tagY(int n);
  void gotoMatch();
  void onYes();
  void onNo();

  // The steps of the lifecycle (the module's handlers call them).
  void build();
  void prepare(const SceneParams& params);
  void enter();
  void afterEnter();
  void beforeExit();
  void exit();
  bool developerKey(const std::string& key);

 private:
  void buildPanel();
  void buildBet();
  void applyTint();
  void suggestBooster();
  void chooseMusic();
  void passingLabel(const std::string& text);
  eng::TimerHandle music_;
  eng::DisplayPtr catcher_;
};

void registerBossScreen();

}  // namespace morvane::dialog
