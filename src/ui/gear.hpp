// "src.ui.gear": a slowly turning cluster of four translucent gear wheels in a screen corner, the
// decoration of the waiting rooms.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"

namespace morvane {

class Gears : public eng::Group {
 public:
  static constexpr double kFadeMs = 1000;

  double alphaWheel = 0.1;  // option `alpha`: the opacity of img1 and img4 (img2, img3: 0.1 more)
  double time = 50000;      // option `time`: ms for one full turn
  std::string style = "top_left";
  std::shared_ptr<eng::DisplayObject> img1, img2, img3, img4;
  eng::TweenHandle handleA;                  // the fade
  eng::TimerHandle handleL;                  // the repeating turn
  std::array<eng::TweenHandle, 4> handleR;  // the turns of img1 to img4

  // Fades the group from 0 to `opacity` and turns the wheels, one full turn every `time` ms.
  void start(double opacity = 0.8);
  // Stops turning and fades out.
  void stop();

 protected:
  void onFinalize() override;

 private:
  void turn();
  void cancelTurns();
};

// Makes "src.ui.gear" loadable by `_UI`; options `alpha`, `time` and `style`.
void registerGearModule();

}  // namespace morvane
