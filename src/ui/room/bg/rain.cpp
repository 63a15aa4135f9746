// "ui.room.bg.rain": rain streaks falling from the top edge, near and distant ones.
#include "src/ui/room/bg/weather.hpp"

#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// The parameters are what tells near rain from distant rain; the other settings are shared.
// `update` lays these entries over the base, replacing any key that both have.
Json rainType(double speed, double speedVar, double scale, double scaleVar) {
  Json t = weatherTypeBase("img/particle/rain.png", "screen");
  t.update(Json{{"speed", speed}, {"speedVar", speedVar}, {"directionSpread", 10}, {"fadeInSpeed", 5},
                {"fadeOutSpeed", 0.75}, {"fadeOutDelay", 500}, {"scaleStart", scale}, {"scaleVar", scaleVar},
                {"scaleSpeed", 1}, {"faceMotion", true}, {"emissionLine", 400}, {"life", 1500},
                {"colorStart", {0.39, 0.39, 0.49}}, {"anchorY", 96.0 / 256}});
  return t;
}

}  // namespace

void registerRainWeather() {
  registerModule("src.ui.room.bg.rain", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      // Direction 170 is ten degrees short of straight down (180), which slants the fall slightly
      // to the right. The second type is slower and smaller than the first, giving depth, and the
      // two rates add up to 25 particles a second.
      return std::make_shared<ParticleWeather>(
          WeatherEmitter{.name = "emtRoomBgRain",
                         .y = TOP(),
                         .direction = 170,
                         .types = {{"weather_rain", rainType(800, 200, 0.5, 0.3), 15},
                                   {"weather_rain_distance", rainType(500, 150, 0.3, 0.25), 10}}});
    }));
  });
}

}  // namespace morvane
