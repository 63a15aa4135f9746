// The cloud layer of a city map: clouds drifting to the right, each with a soft shadow and a few
// smoke puffs. Asleep, every cloud stands where it is; woken, each drifts on toward the same target
// over its whole drift time again, and a timer adds a cloud entering from the left every 10 s.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"

namespace morvane {

class Sky : public eng::Group {
 public:
  static constexpr double kAddEveryMs = 10000, kBeyond = 80;

  // One drifting object (a cloud or a puff) and where it goes.
  struct Drift {
    eng::DisplayWeak object;
    double x = 0, rotation = 0, scale = 0, time = 0;
    bool moves = true;  // clouds move and turn; puffs turn and shrink
  };

  Sky();
  ~Sky() override;

  std::vector<eng::TweenHandle> transList;
  eng::TimerHandle timerPlay;
  std::vector<Drift> drifts;

  // A cloud at `x` (random over the screen's width when absent), random y; still clouds wait for
  // `wakeup` before they move.
  std::shared_ptr<eng::Group> addCloud(std::optional<double> x = std::nullopt, bool still = false);
  void wakeup();
  void sleep();
  void clear();
  // The transitions still running.
  int runningTransitions() const;

 private:
  void startDrift(const Drift& d);
};

}  // namespace morvane
