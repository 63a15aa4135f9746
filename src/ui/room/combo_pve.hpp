// "ui.room.combo_pve": the user's streak banner in stage matches: a clipping container 70 % of the
// screen wide at the left edge with the background, the score multiplier and the title with the
// counter, and the streak picture, which flies in and away on every show.
#pragma once

#include <memory>
#include <string>

#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ui/room/streak.hpp"

namespace morvane {

// "x" and 1 + (streak - 1) x 0.2 with at most one decimal and no trailing zero: x1.2, x2, x2.8.
std::string comboBonus(int streak);
// "img/ui/combo/" and the streak (at most 17) and ".png".
std::string comboPicture(int streak);

class StreakBannerPve : public StreakBanner {
 public:
  std::shared_ptr<BitmapLabel> bonus, counterLabel, counterShadow;
  eng::DisplayPtr adj;  // the streak picture of the last show

 protected:
  void prepare(int streak) override;
  void playParts() override;
  double openShare() const override { return 0.6; }
  double holdShare() const override { return 0.7; }
  double titleDrift() const override { return 10; }
  bool titleFades() const override { return false; }  // it vanishes with the container
};

void registerStreakBannerPveModule();

}  // namespace morvane
