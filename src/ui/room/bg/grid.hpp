// "ui.room.bg.grid": a hexagon grid over the room, seen only through a scan band that sweeps
// upward every 5500 ms (the first sweep 5500 ms after `show`).
#pragma once

#include <memory>

#include "engine/core/timer.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "src/ui/room/bg/weather.hpp"

namespace morvane {

class GridWeather : public RoomWeather {
 public:
  static constexpr double kEveryMs = 5500, kSweepMs = 5000, kBeyond = 50;
  static constexpr const char* kImage = "img/bg/hex_grid.png";
  static constexpr const char* kMask = "img/ui/mask/mask_scanline_2.png";

  std::shared_ptr<eng::Rect> grid;

  void show() override;
  int sweeps() const { return sweeps_; }  // sweeps started so far

 protected:
  void onFinalize() override;

 private:
  void sweep();
  eng::TimerHandle timer_;
  eng::TweenHandle sweep_;
  int sweeps_ = 0;
};

}  // namespace morvane
