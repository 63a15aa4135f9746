// "ui.race.labelRound": the race screen's round banner. The match banner placed over the fixed
// answer area, and always the last question's: the chip "xxx", "最後一題" and "分數 2 倍".
#pragma once

#include "src/ui/room/labelRound.hpp"

namespace morvane {

class RaceRoundBanner : public RoundBanner {
 public:
  static constexpr const char* kTag = "ui.race.labelRound";
  // The race screen's answer area: this share of the content height.
  static constexpr double kAreaShare = 0.48;

  void build(const eng::Group& parent);
  void show() override;
};

// Makes "src.ui.race.labelRound" loadable by `_UI`.
void registerRaceLabelRoundModule();

}  // namespace morvane
