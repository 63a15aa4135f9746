// "ui.room.bg.cloud": slow clouds drifting across the room from its centre.
#include "src/ui/room/bg/weather.hpp"

#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void registerCloudWeather() {
  registerModule("src.ui.room.bg.cloud", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      return smokeWeather("emtRoomBgCloud", "weather_clouds",
                          {.speed = 100, .speedVar = 50, .fadeIn = 0.2, .fadeOutDelay = 1500, .life = 4000, .rate = 2,
                           .leadMs = 300});
    }));
  });
}

}  // namespace morvane
