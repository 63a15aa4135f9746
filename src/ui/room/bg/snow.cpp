/*
 * Adds a named force field to the ordinary particle weather. The field is created after the
 * emitter has started and removed before the emitter is torn down, and `field_` records whether
 * this object made it.
 */
#include "src/ui/room/bg/snow.hpp"

#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void SnowWeather::show() {
  // Read before the base `show`, which sets `emitterGroup_`; afterwards a first call could not be
  // told from a repeated one.
  const bool first = !emitterGroup_;
  ParticleWeather::show();
  // If another weather holds the emitter's name, this one shows nothing and must not create the
  // shared field either.
  if (!first || !ownsEmitter()) return;
  // The library's field directions count from the right (+x); the weather's from straight up.
  const double direction = 125 - 90;
  // The field sits at the lower right corner, as coordinates start from the centre. The weather's
  // 125 degrees become 125 - 90 = 35 in the library's count.
  field_ = eng::Fx::createField(kField, W() / 2, H() / 2, 400, 7, direction,
                                std::static_pointer_cast<eng::Group>(shared_from_this()));
}

void SnowWeather::onFinalize() {
  // The flag keeps a weather that created no field from deleting one of the same name that belongs
  // to another.
  if (field_) {
    eng::Fx::enableField(kField, false);
    eng::Fx::deleteField(kField);
    field_ = false;
  }
  ParticleWeather::onFinalize();
}

void registerSnowWeather() {
  registerModule("src.ui.room.bg.snow", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      Json snow = weatherTypeBase("img/particle/stars3.png", "add");
      snow.update(Json{{"speed", 75}, {"speedVar", 100}, {"directionSpread", 45}, {"fadeInSpeed", 0.5},
                       {"fadeOutSpeed", 1.5}, {"fadeOutDelay", 2000}, {"scaleStart", 1}, {"scaleVar", 0.5},
                       {"scaleSpeed", 0.25}, {"spin", 20}, {"weight", 0.02}, {"emissionLine", 300},
                       {"life", 4000}, {"followEmitterTurn", false}});
      Json smoke = weatherTypeBase("img/cloud/smoke_3.png", "screen");
      smoke.update(Json{{"speed", 0}, {"speedVar", 100}, {"fadeInSpeed", 0.5}, {"fadeOutSpeed", 0.5},
                        {"fadeOutDelay", 2000}, {"scaleStart", 1.2}, {"scaleVar", 1.5}, {"rotationSpread", 360},
                        {"spin", -30}, {"weight", 0.02}, {"emissionLine", 300}, {"life", 4000}});
      return std::make_shared<SnowWeather>(WeatherEmitter{
          .name = "emtRoomBgSnow", .y = TOP(), .direction = 180,
          .types = {{"weather_snow", snow, 5}, {"weather_smoke", smoke, 2}}});
    }));
  });
}

}  // namespace morvane
