// "ui.room.bg.storm": fast dark clouds racing across the room from its centre.
#include "src/ui/room/bg/weather.hpp"

#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void registerStormWeather() {
  registerModule("src.ui.room.bg.storm", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      Json storm = weatherTypeBase("img/cloud/smoke_3.png", "screen");
      storm.update(Json{{"speed", 825}, {"speedVar", 400}, {"fadeInSpeed", 0.5}, {"fadeOutSpeed", 0.001},
                        {"fadeOutDelay", 2000}, {"scaleStart", 1.5}, {"scaleVar", 1.5}, {"rotationSpread", 360},
                        {"spin", 10}, {"emissionLine", 150}, {"life", 1000}});
      return std::make_shared<ParticleWeather>(
          WeatherEmitter{.name = "emtRoomBgStorm", .direction = 120, .types = {{"weather_storm", storm, 5}}});
    }));
  });
}

}  // namespace morvane
