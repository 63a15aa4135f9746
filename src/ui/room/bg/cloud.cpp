// "ui.room.bg.cloud": slow clouds drifting across the room from its centre.
#include "src/ui/room/bg/weather.hpp"

#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void registerCloudWeather() {
  registerModule("src.ui.room.bg.cloud", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      Json clouds = weatherTypeBase("img/cloud/smoke_3.png", "screen");
      clouds.update(Json{{"speed", 100}, {"speedVar", 50}, {"fadeInSpeed", 0.2}, {"fadeOutSpeed", 0.001},
                         {"fadeOutDelay", 1500}, {"scaleStart", 1.5}, {"scaleVar", 1.5}, {"rotationSpread", 360},
                         {"spin", 10}, {"emissionLine", 150}, {"life", 4000}});
      return std::make_shared<ParticleWeather>(WeatherEmitter{
          .name = "emtRoomBgCloud", .direction = 120, .leadMs = 300, .types = {{"weather_clouds", clouds, 2}}});
    }));
  });
}

}  // namespace morvane
