// "ui.room.labelRound": the round banner, the subject's chip over "第  k  題", or "最後一題" with
// "分數 2 倍" for the last question. It stands below the top bar, placed from the scene's score gauge
// `scoreBarP1`, which must exist when the banner is made.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class RoundBanner : public eng::Group, public match::RoomScreen::LabelRound {
 public:
  static constexpr const char* kTag = "ui.room.labelRound";
  static constexpr double kHoldMs = 1600;

  std::shared_ptr<eng::Group> category;
  std::shared_ptr<eng::RoundedRect> categoryBg;
  std::shared_ptr<Label> categoryLabel;
  std::shared_ptr<ShadowLabel> title, subtitle;

  void build(const eng::Group& parent);
  // The parts, with the banner placed from the height of the area below it.
  void buildAt(double areaHeight);
  // Inside a task: the chip, the title's pop and the fade; holds its caller 1600 ms.
  void show() override;

 protected:
  // The banner's show with its texts chosen: the chip, and the last question's title or round k's.
  void play(const std::string& chip, bool last, int k);
};

// Makes "src.ui.room.labelRound" loadable by `_UI` (built against the record's parent).
void registerRoomLabelRoundModule();

}  // namespace morvane
