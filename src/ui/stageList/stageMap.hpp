// The city map: a framed picture of a city of type "map" over the dimmed stage list, one marker per
// boss, drifting clouds and scan waves on open ground. A marker acts on the press: the current boss
// opens the boss screen, a beaten or unreached one shakes. Coming back after a boss was beaten, the
// next marker fades in (or, after the city's last boss, the completion splash leads to the list's
// stamp).
#pragma once

#include <functional>
#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "src/stageList.hpp"
#include "src/ui/stageList/marker.hpp"
#include "src/ui/stageList/sky.hpp"

namespace morvane {

class StageMap : public eng::Group {
 public:
  static constexpr double kWidth = 255, kScanRange = 10;

  StageMap(StagePtr stage, StageListScene& owner);
  // Builds the parts; once the map is owned.
  void create();

  StagePtr stage;
  std::weak_ptr<StageListScene> owner;
  bool isWaiting = false;
  bool startScan = false;
  eng::Point scanFrom;
  eng::DisplayWeak activeHighLight;

  std::shared_ptr<eng::Rect> bg;
  eng::DisplayPtr lblTitle, border, imgClose;
  std::shared_ptr<eng::Container> map;
  std::shared_ptr<eng::Group> layerGround, layerMarker;
  std::shared_ptr<Sky> sky;

  double containerHeight() const;
  // Replaces the container's content; raises "stage not found" without a stage.
  void buildMap(const StagePtr& stage);
  void updateStatus();
  // The marker `skip` places after the quest's marker (0: itself), or none.
  std::shared_ptr<Marker> getMarker(int questId, int skip = 0) const;
  // The completion of a beaten boss (or of the whole city); inside a task.
  void showUnlockAnimation(const StagePtr& stage, const QuestPtr& quest);
  // Two waves from a point of the container.
  void scan(double x, double y);
  void sleep();
  void wakeup();
  void show(bool instant = false);
  // Closes, removes itself, then calls `done`.
  void hide(std::function<void()> done, bool instant = false);
  void showHighlight(Marker& marker);
  void hideHighlight(bool immediate = false);
  // A marker's press (acts at once).
  void execItem(Marker& marker);

 private:
  void shake(Marker& marker);
  bool onGroundTouch(eng::TouchEvent& e);
};


}  // namespace morvane
