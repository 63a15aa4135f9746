// "ui.match.radar": the searching animation of the matchmaking screen. A strip of fourteen dots
// (two rows of seven, one sixth of the content width apart) slides one step to the left on every
// beat, a counter above it counts the beats, and a pair of rings (one bright, one dark) grows from
// the centre. A row that has slid more than six steps off jumps seven steps to the right, so the
// strip wraps without a gap.
#pragma once

#include <array>
#include <memory>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class Radar : public eng::Group, public match::Toggle {
 public:
  static constexpr int kDots = 7;
  static constexpr double kDotSize = 48, kBeatMs = 1500, kPlayMs = 1000, kFadeInMs = 1000, kFadeOutMs = 500;

  Radar();

  bool isStop = true;
  int counter = 0;  // beats since the last start
  std::array<std::shared_ptr<eng::Group>, 2> rows;
  std::array<eng::DisplayPtr, 3> ringsBright, ringsDark;  // pair n is index n - 1
  std::shared_ptr<BitmapLabel> label;

  double step() const;
  // Ignored while running: counter 0, transparent, a beat every 1500 ms from 1500 ms on, a 1000 ms fade-in.
  void start() override;
  // Ignored when stopped; fades out in 500 ms, or becomes transparent at once.
  void stop() override { stop(false); }
  void stop(bool immediate);
  bool isRunning() const override { return !isStop; }
  // One beat.
  void play();

 protected:
  void onFinalize() override;

 private:
  void cancelHandles();
  void playRing(int pair);
  eng::TimerHandle handleLoop_, handleHalf_;
  eng::TweenHandle handleFade_;
  std::array<eng::TweenHandle, 2> slide_;
};

// Makes "src.ui.match.radar" loadable by `_UI`.
void registerRadarModule();

}  // namespace morvane
