// The weather layers of the match room's background. A weather is a group with `show`, which
// starts it; removing it stops it. The particle weathers register their particle types on the
// first show and run one emitter each, created in their own group; removal stops, clears and
// deletes the emitter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/particles/particles.hpp"
#include "lib/base.hpp"

namespace morvane {

class RoomWeather : public eng::Group {
 public:
  virtual void show() = 0;
};

// One particle type of a weather: its name, its settings and how many a second it emits.
struct WeatherType {
  std::string name;
  Json props;  // eng::ParticleProps keys
  double rate = 0;
};

struct WeatherEmitter {
  std::string name;
  double x = 0, y = 0;
  double direction = 0;  // degrees clockwise from straight up
  double leadMs = 0;     // emission simulated before the first frame
  std::vector<WeatherType> types;
};

class ParticleWeather : public RoomWeather {
 public:
  explicit ParticleWeather(WeatherEmitter emitter) : spec_(std::move(emitter)) {}
  // Registers the types (a name taken already keeps its settings) and starts the emitter.
  void show() override;
  const std::string& emitterName() const { return spec_.name; }
  // Whether the library's emitter of that name is this weather's.
  bool ownsEmitter() const;

 protected:
  void onFinalize() override;
  std::shared_ptr<eng::Group> emitterGroup_;

 private:
  WeatherEmitter spec_;
};

// The settings every weather type starts from: a 256 x 256 image, particles that take the
// emitter's turn, and a fade-in up to full opacity. The library fades a particle in from 0 to its
// start alpha, so the start alpha is full and the fade-in speeds rise toward it.
Json weatherTypeBase(const std::string& image, const std::string& blend);

// The clouds and the storm: one type of smoke drifting from the centre toward the lower right
// (120 degrees), turning slowly and barely fading; they differ in pace, fade-in and life.
struct SmokeDrift {
  double speed = 0, speedVar = 0, fadeIn = 0, fadeOutDelay = 0, life = 0, rate = 0, leadMs = 0;
};
std::shared_ptr<ParticleWeather> smokeWeather(const std::string& emitter, const std::string& type, SmokeDrift drift);

// "src.ui.room.bg." + the weather's name.
void registerCloudWeather();
void registerRainWeather();
void registerSnowWeather();
void registerStormWeather();
void registerGridWeather();

}  // namespace morvane
