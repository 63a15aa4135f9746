// "ui.room.bg.snow": snow and mist falling from the top edge, bent toward the lower right by the
// invisible field "fxBgSnow" in its lower right corner.
#pragma once

#include "src/ui/room/bg/weather.hpp"

namespace morvane {

class SnowWeather : public ParticleWeather {
 public:
  static constexpr const char* kField = "fxBgSnow";
  using ParticleWeather::ParticleWeather;
  void show() override;

 protected:
  void onFinalize() override;

 private:
  bool field_ = false;
};

}  // namespace morvane
