// "ui.room.bg.storm": fast dark clouds racing across the room from its centre.
#include "src/ui/room/bg/weather.hpp"

#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void registerStormWeather() {
  registerModule("src.ui.room.bg.storm", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      return smokeWeather("emtRoomBgStorm", "weather_storm",
                          {.speed = 825, .speedVar = 400, .fadeIn = 0.5, .fadeOutDelay = 2000, .life = 1000, .rate = 5});
    }));
  });
}

}  // namespace morvane
