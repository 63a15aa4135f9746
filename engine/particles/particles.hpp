// The particle library: named particle types, named emitters drawn inside a display group, and
// directional force fields. Particles are plain records drawn by the renderer through one display
// object per emitter (a ParticleLayer inside the emitter's group); they live in that group's space.
//
// Angles are degrees clockwise with 0 pointing right (+x); an emitter turned 0 emits upward (-90).
// Times are milliseconds of the library's own clock, which runs at a rate (the game's speed factor,
// set with setClockRate): durations, delays, lead times, ages and motion are all game time, so a
// burst looks the same at every speed, only faster. Every random draw comes from the engine's Rng.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/texture.hpp"

namespace eng {

// The look and motion of one particle type. A random "addition" is drawn from 0 up to its value.
struct ParticleProps {
  // Images: the sheet (with the first sequence of animationInfo) when set, else one path of
  // `texture` picked at random per particle, else imagePath.
  std::string imagePath = {};
  std::vector<std::string> texture = {};
  std::shared_ptr<const ImageSheet> imageSheet = {};
  std::vector<SpriteSequence> animationInfo = {};
  double size = 0;                       // drawn width in units (the height keeps the image's shape); 0 = natural
  double speed = 100, speedVar = 0;      // units per second
  double directionSpread = 0;            // degrees, centred on the emission direction
  double alphaStart = 1, alphaVar = 0;
  double fadeInSpeed = 0;                // alpha per second from 0 up to the start alpha; 0 = shown at once
  double fadeOutSpeed = 0;               // alpha per second, from fadeOutDelay ms of age on
  double fadeOutDelay = 0;
  double scaleStart = 1, scaleVar = 0;
  double scaleSpeed = 0;                 // per second
  double rotationSpread = 0;             // start turn, degrees, centred on 0
  double spin = 0;                       // degrees per second
  double weight = 0;                     // gravity: weight × 100 units per second², downward
  double emissionLine = 0;               // half-length of the line particles start on, across the direction
  double life = 1000;                    // ms
  BlendMode blend = BlendMode::Normal;
  Color colorStart = {};                 // tint
  Color colorChange = {0, 0, 0, 0};      // tint change per second
  bool faceMotion = false;               // turned along the motion
  bool followEmitterTurn = false;        // the start turn adds the emitter's rotation
  double anchorY = 0.5;                  // vertical anchor of the image

  // The picture paths its particles draw from: the `texture` list, else imagePath; none for a
  // type drawn from a sheet.
  std::vector<std::string> picturePaths() const;

  // Sets one property by key (the member names above; "blend" is "add", "screen" or "normal";
  // colours are [r, g, b] or [r, g, b, a]; "texture" is a path or a list). False for an unknown
  // key or a value of the wrong type, which changes nothing.
  bool set(const std::string& key, const nlohmann::ordered_json& value);
  // Every key of a record through set(); keys that do not apply are skipped.
  static ParticleProps fromJson(const nlohmann::ordered_json& record);
};

struct Particle {
  double x = 0, y = 0, vx = 0, vy = 0;
  double age = 0, life = 0;
  double alpha = 1, targetAlpha = 1;
  double scale = 1, rotation = 0;
  Color color = {};
  int image = -1;          // index into the layer's images; -1 draws nothing
  SheetFrame frame = {};   // the part of the image shown (empty = whole)
  const ParticleProps* type = nullptr;
  std::shared_ptr<Texture> texture = {};  // the reference this particle holds, if any
  bool hooked = false;                    // taken through the texture hook
};

// The display object that shows one emitter's particles.
class ParticleLayer : public DisplayObject {
 public:
  struct ImageRef {
    std::string path;       // the picture drawn
    std::string requested;  // the type's path it came from
    bool sheet = false;
  };
  DisplayKind kind() const override { return DisplayKind::Particles; }
  const std::vector<Particle>& particles() const { return particles_; }
  const std::vector<ImageRef>& images() const { return images_; }
  Bounds localBox() const override { return {}; }  // particles add nothing to the group's bounds
  bool containsLocal(Point) const override { return false; }

 protected:
  // Where the particles' pictures lie (each centred across and anchored vertically on its position,
  // turned and scaled as the renderer draws it), so that a frame draws again only around them.
  std::optional<Bounds> ownPaintedArea(const Affine& toTarget) const override;

 private:
  friend struct FxImpl;
  int imageIndex(const std::string& path, const std::string& requested, bool sheet);
  // The picture's size in pixels (read once per picture); nothing when it cannot be read.
  std::optional<Size> pictureSize(int image) const;
  std::vector<Particle> particles_;
  std::vector<ImageRef> images_;
  mutable std::vector<std::optional<std::optional<Size>>> sizes_;  // by image, once read
};

// What an emitter shows to callers.
class Emitter {
 public:
  const std::string& name() const { return name_; }
  double x() const { return x_; }
  double y() const { return y_; }
  double rotation() const { return rotation_; }
  bool running() const { return running_; }
  int particleCount() const { return static_cast<int>(layer_->particles().size()); }
  const std::vector<Particle>& particles() const { return layer_->particles(); }
  const std::shared_ptr<Group>& group() const { return group_; }
  // The attached types with their rates (particles a second), durations and delays (ms).
  struct AttachedType {
    std::string type;
    double rate = 0, duration = 0, delay = 0;
  };
  std::vector<AttachedType> attachedTypes() const {
    std::vector<AttachedType> out;
    for (const auto& a : attached_) out.push_back({a.type, a.rate, a.duration, a.delay});
    return out;
  }

 private:
  friend struct FxImpl;
  friend class Fx;
  struct Attachment {
    std::string type;
    double rate = 0, duration = 0, delay = 0;
    double owed = 0;   // particles due but not yet emitted
    bool burstDone = false;
  };
  std::string name_;
  double x_ = 0, y_ = 0, rotation_ = 0;
  bool showMarker_ = false, loop_ = false, autoDestroy_ = false;
  bool running_ = false, oneShot_ = false, started_ = false;
  double elapsed_ = 0;  // ms since start (within the current cycle when looping)
  std::vector<Attachment> attached_;
  std::shared_ptr<Group> group_;
  std::shared_ptr<ParticleLayer> layer_;
  std::shared_ptr<DisplayObject> marker_;
  DisplayWeak follow_;
};

// How particle images are referenced: the resource cache installs one. Without it the texture
// store is used directly, with paths under the resource root.
struct ParticleTextureHook {
  std::function<std::shared_ptr<Texture>(const std::string& path)> acquire;
  std::function<void(const std::string& path)> release;
};

// The library of the current engine.
class Fx {
 public:
  static constexpr double kLeadStepMs = 1000.0 / 30;
  static constexpr double kLeadCapMs = 10000;  // longer lead times simulate this much

  // --- types (global: a change reaches every emitter using the type)
  static void registerType(const std::string& name, ParticleProps props);  // a taken name is ignored
  static const ParticleProps* typeProps(const std::string& name);          // null when unknown
  static bool setTypeProp(const std::string& name, const std::string& key, const nlohmann::ordered_json& value);

  // --- emitters; a taken name is refused (null) and the first kept. `group` becomes the
  // emitter's display group; without one the library makes a plain group.
  static const Emitter* createEmitter(const std::string& name, double x, double y, double rotation,
                                      bool showMarker, bool loop, bool autoDestroy,
                                      std::shared_ptr<Group> group = nullptr);
  static const Emitter* find(const std::string& name);
  static std::vector<std::string> emitterNames();  // sorted
  static std::shared_ptr<Group> emitterGroup(const std::string& name);
  // False when the emitter is unknown, the type unknown, or the type already attached.
  static bool attach(const std::string& name, const std::string& type, double rate, double durationMs,
                     double delayMs);
  static void changeRate(const std::string& name, const std::string& type, double rate);
  static void start(const std::string& name, bool oneShot = false, double leadTimeMs = 0);
  static void stop(const std::string& name);
  static void clear(const std::string& name);          // removes the live particles
  static void deleteEmitter(const std::string& name);  // stops, clears and forgets it
  // The emission point follows the object (held weakly); null stops following.
  static void follow(const std::string& name, const DisplayPtr& object);

  // --- force fields: within `radius` of (x, y) (in `group`'s space, else stage units), particles
  // are pushed toward `direction` with `strength`.
  static bool createField(const std::string& name, double x, double y, double radius, double strength,
                          double direction, const std::shared_ptr<Group>& group = nullptr);
  static void turnField(const std::string& name, double degrees);
  static void enableField(const std::string& name, bool on);
  static void deleteField(const std::string& name);

  // --- running
  static void startUpdates();  // one update per engine frame from now on
  static void stopUpdates();
  // Moves every emitter on by dtMs of the frame clock (times the clock rate).
  static void update(double dtMs);
  // The rate of the library's clock against the frame clock, asked at every update (1 without one).
  static void setClockRate(std::function<double()> rate);
  static void setTextureHook(ParticleTextureHook hook);
  static void setDebug(bool on);  // "[fx] ..." lines on stderr
};

}  // namespace eng
