// The stage list "stageList" (module "src.stageList"): the cities of the stage campaign the player
// has reached, one banner row each, under a 68-high band with the back button "回首頁". A tap on an
// open city starts a plain stage match, opens the boss screen for the city's next boss, or opens the
// city's map; coming back after beating a boss, the completed city is stamped and the next one opens.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/highlight_redirect.hpp"
#include "src/data/stage.hpp"

namespace morvane {

class StageBanner;
class StageMap;

using StagePtr = std::shared_ptr<data::StageRecord>;
using QuestPtr = std::shared_ptr<data::QuestRecord>;
// What the module "src.ext.tutor.tutor_stageList" gives: the stage-list tutorial, run after each
// entry (it shows once and waits for the player).
using StageListTutorial = std::function<void(Scene&)>;

class StageListScene : public Scene, public HighlightRedirect {
 public:
  static constexpr double kBandHeight = 68, kRowHeight = 90, kRowGap = 6, kMargin = 10, kBottomMargin = 140;
  static constexpr double kUnlockTop = 200;  // where a city to animate stands below the view's top

  using Scene::Scene;

  // The campaign position, read on every entry (getStageStatus of `_USER`).
  StagePtr activeStage, unlockStage;
  QuestPtr activeQuest, unlockQuest;
  std::shared_ptr<StageMap> stageMap;  // the open city map, or none
  std::shared_ptr<ScrollView> scrollView;
  eng::DisplayPtr btnBack;

  void create();
  void beforeEnter(const SceneParams& params);
  void afterEnter();
  void beforeExit();
  bool onBack();

  // Removes and rebuilds every row (and the bottom filler).
  void buildScrollView();
  // The list child `skip` places after the row of the city (0: the row itself); none when the city
  // has no row or the list ends first. It may be the bottom filler, which carries no stage.
  eng::DisplayPtr getItem(const std::string& code, int skip = 0) const;
  std::shared_ptr<StageBanner> getRow(const std::string& code) const;
  // The city-completion animation of `unlockStage`; inside a task. Returns at once unless that city
  // is `passed` and has a row.
  void showUnlockAnimation();
  // Opens the map of a city unless one is open (the list sleeps meanwhile).
  void showStageMap(const StagePtr& stage, bool instant = false);
  // Closes the open map; once it is gone the list wakes and the light goes.
  void hideStageMap(bool instant = false);
  void showHighlight(StageBanner& row);
  // While a map is open, the scene's hideHighlight clears the map's marker light instead.
  bool redirectHideHighlight(bool immediate) override;
  // The back button's action: home, sliding right.
  void goHome();
  // Banner parallax for the list at offset `y`.
  void parallax(double y);

 private:
  void readStatus();
};

// The stage list's module "src.stageList" and its widgets' modules.
void registerStageListModules();

}  // namespace morvane
