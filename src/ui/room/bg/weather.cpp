/*
 * Runs a weather as one emitter in the particle library, which finds emitters by name across the
 * whole program. `show` registers the types, creates the emitter in a group of its own, attaches
 * the types and starts it, in that order. Comparing that group with the library's tells whether
 * the name belongs to this object, and cleanup depends on the answer.
 */
#include "src/ui/room/bg/weather.hpp"

#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// A weather keeps emitting until it is removed: its emitter loops over cycles of this length.
constexpr double kCycleMs = 1000;

}  // namespace

Json weatherTypeBase(const std::string& image, const std::string& blend) {
  return Json{{"imagePath", image}, {"size", 256}, {"blend", blend}, {"alphaStart", 1}, {"followEmitterTurn", true}};
}

// The drift supplies pace, fade-in, life, rate and lead time; everything else is common to both
// smoke weathers. The emitter keeps x = y = 0, the centre.
std::shared_ptr<ParticleWeather> smokeWeather(const std::string& emitter, const std::string& type, SmokeDrift d) {
  Json smoke = weatherTypeBase("img/cloud/smoke_3.png", "screen");
  smoke.update(Json{{"speed", d.speed}, {"speedVar", d.speedVar}, {"fadeInSpeed", d.fadeIn}, {"fadeOutSpeed", 0.001},
                    {"fadeOutDelay", d.fadeOutDelay}, {"scaleStart", 1.5}, {"scaleVar", 1.5}, {"rotationSpread", 360},
                    {"spin", 10}, {"emissionLine", 150}, {"life", d.life}});
  return std::make_shared<ParticleWeather>(
      WeatherEmitter{.name = emitter, .direction = 120, .leadMs = d.leadMs, .types = {{type, smoke, d.rate}}});
}

// False before the first `show`, and also when creation failed because another object holds the
// name.
bool ParticleWeather::ownsEmitter() const {
  return emitterGroup_ && eng::Fx::emitterGroup(spec_.name) == emitterGroup_;
}

void ParticleWeather::show() {
  if (emitterGroup_) return;  // started already
  for (const WeatherType& t : spec_.types)
    if (!eng::Fx::typeProps(t.name)) eng::Fx::registerType(t.name, eng::ParticleProps::fromJson(t.props));
  // Set before the emitter is created, so after a failed attempt later calls return early instead
  // of trying again.
  emitterGroup_ = std::make_shared<eng::Group>();
  emitterGroup_->setId(spec_.name);
  insert(emitterGroup_);
  if (!eng::Fx::createEmitter(spec_.name, spec_.x, spec_.y, spec_.direction, false, true, false, emitterGroup_)) {
    ps("[ui.room.bg] the emitter \"" + spec_.name + "\" exists already: the weather shows nothing");
    return;
  }
  for (const WeatherType& t : spec_.types) eng::Fx::attach(spec_.name, t.name, t.rate, kCycleMs, 0);
  eng::Fx::start(spec_.name, false, spec_.leadMs);
}

void ParticleWeather::onFinalize() {
  // Without this test, removing a weather whose emitter was refused would stop and delete the one
  // that another weather is using.
  if (!ownsEmitter()) return;
  eng::Fx::stop(spec_.name);
  eng::Fx::clear(spec_.name);
  eng::Fx::deleteEmitter(spec_.name);
}

}  // namespace morvane
