// One row of the stage list: a city's banner with its name, entry fee and rule, and a look by the
// city's status (dark cover and lock, the next boss's ring, the completion stamp). The row never
// takes its own touches: the list decides whether a touch was a tap (onExec).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "src/data/avatar.hpp"
#include "src/stageList.hpp"

namespace morvane {

class StageBanner : public eng::Group {
 public:
  static constexpr double kRingRadius = 35;

  StagePtr data;
  std::weak_ptr<StageListScene> scene;
  double cellWidth = 0, cellHeight = StageListScene::kRowHeight;
  bool drawn = false;

  eng::DisplayPtr banner, bet, betAmount, rule, rectDisabled, imgLock, stamp;
  std::shared_ptr<eng::Group> ring;

  // Builds the row's pictures and texts in its cell; a row drawn late fades in over 100 ms.
  void draw(StageListScene& owner, double width, double height, bool deferred);
  // The look of the city's status (see the table in the source).
  void updateStatus();
  // The boss ring: a disc (the colour, else the avatar's ring colour), the boss's silhouette cut
  // round, and the frame.
  void addBossPic(const data::AvatarRecord& avatar, const std::optional<std::string>& color = std::nullopt);
  // The tap; run from the list's touch end.
  void onExec();
  // The completion stamp in its place.
  eng::DisplayPtr makeStamp();
  // The stamp's resting x in the row.
  double stampX() const;

 private:
  void setFee(int rlv);
  void removePart(eng::DisplayPtr& part);
};

// The city's next boss: its first quest below its goal.
QuestPtr firstActiveQuest(const StagePtr& stage);
// Whether the player has the entry fee of the rule level; opens the shortage dialog when not.
bool checkEntryFee(int rlv);

}  // namespace morvane
