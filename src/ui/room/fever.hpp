// "ui.room.fever": the fever border of the match scene. Two "sp_fever" sparks run around the screen's
// edge opposite each other: corners 20 outside the screen (1 top left, 2 bottom left, 3 bottom right,
// 4 top right); spark 1 starts at corner 1, spark 2 at corner 3, and every 1010 ms each moves on to
// its next corner in 1000 ms.
#pragma once

#include <array>
#include <memory>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_EMITTER.hpp"

namespace morvane {

class FeverBorder : public eng::Group {
 public:
  static constexpr double kStepMs = 1010, kMoveMs = 1000;
  std::array<std::shared_ptr<EmitterWidget>, 2> emitters;
  std::array<int, 2> path{1, 3};  // the corner each spark moved to last
  bool isShow = false;

  void build();
  void show();
  void hide();
  static eng::Point corner(int n);

 protected:
  void onFinalize() override;

 private:
  void step();
  eng::TimerHandle timer_;
  std::array<eng::TweenHandle, 2> moves_{};
};

void registerFeverBorderModule();

}  // namespace morvane
