// "ui.room.combo_live": the streak banner of a side in live rooms and duels (`style` "left" or
// "right"): a clipping container half the screen wide at the screen's edge on its side, holding
// the background, the title with the counter in the font "mono" and a flare.
#pragma once

#include <memory>

#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ui/room/streak.hpp"

namespace morvane {

class StreakBannerLive : public StreakBanner {
 public:
  eng::DisplayPtr background, flare;
  std::shared_ptr<BitmapLabel> counterLabel;

 protected:
  void prepare(int streak) override;
  void playParts() override;
  double openShare() const override { return 0.4; }
  double holdShare() const override { return 0.45; }
  double titleDrift() const override { return -sign * 10.0; }
  bool titleFades() const override { return true; }
};

void registerStreakBannerLiveModule();

}  // namespace morvane
