/*
 * Simulates particles in game time: named emitters create them from named types, and named fields
 * push them. FxImpl holds this state, and the Fx functions look things up in it by name. An update
 * steps the emitters in turn: an emitter moves to the object it follows, brings the fields into
 * its group's coordinates, advances its living particles and then emits new ones. Particles live
 * in the emitter's ParticleLayer, point at their type and may hold a texture reference, which must
 * be given back the way it was taken whenever a particle goes.
 */
#include "engine/particles/particles.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/display/context.hpp"
#include "engine/display/shapes.hpp"
#include "engine/io/files.hpp"

namespace eng {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 100;     // units per second² for weight 1
constexpr double kFieldPush = 60;    // units per second² for strength 1

using Json = nlohmann::ordered_json;

// Takes three or four numbers; with three, alpha is 1, so [1, 0.5, 0] is opaque. Values are not
// clamped, so the negative steps of a colorChange survive.
std::optional<Color> colorOf(const Json& v) {
  if (!v.is_array() || v.size() < 3 || v.size() > 4) return std::nullopt;
  for (const auto& c : v)
    if (!c.is_number()) return std::nullopt;
  return Color{v[0].get<double>(), v[1].get<double>(), v[2].get<double>(), v.size() == 4 ? v[3].get<double>() : 1.0};
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

struct Field {
  std::string name;
  double x = 0, y = 0, radius = 0, strength = 0, direction = 0;
  bool enabled = true;
  // Tells a field that never had a group, placed in stage coordinates, from one whose group is
  // gone; the weak pointer is empty in both cases.
  bool inGroup = false;
  std::weak_ptr<Group> group;
};

// A field as seen from one emitter's group.
struct LocalField {
  // Centre, squared radius and acceleration in units per second², all in the coordinates of the
  // emitter's group.
  double cx, cy, r2, ax, ay;
};

}  // namespace

// ---------------------------------------------------------------- properties

bool ParticleProps::set(const std::string& key, const Json& v) {
  // Maps each numeric key to its member, so a new numeric property needs a row here to be settable
  // by name. Ranges are not checked. When set() returns false the property keeps its old value.
  static const std::map<std::string, double ParticleProps::*> numbers = {
      {"size", &ParticleProps::size},
      {"speed", &ParticleProps::speed},
      {"speedVar", &ParticleProps::speedVar},
      {"directionSpread", &ParticleProps::directionSpread},
      {"alphaStart", &ParticleProps::alphaStart},
      {"alphaVar", &ParticleProps::alphaVar},
      {"fadeInSpeed", &ParticleProps::fadeInSpeed},
      {"fadeOutSpeed", &ParticleProps::fadeOutSpeed},
      {"fadeOutDelay", &ParticleProps::fadeOutDelay},
      {"scaleStart", &ParticleProps::scaleStart},
      {"scaleVar", &ParticleProps::scaleVar},
      {"scaleSpeed", &ParticleProps::scaleSpeed},
      {"rotationSpread", &ParticleProps::rotationSpread},
      {"spin", &ParticleProps::spin},
      {"weight", &ParticleProps::weight},
      {"emissionLine", &ParticleProps::emissionLine},
      {"life", &ParticleProps::life},
      {"anchorY", &ParticleProps::anchorY},
  };
  if (auto it = numbers.find(key); it != numbers.end()) {
    if (!v.is_number()) return false;
    this->*(it->second) = v.get<double>();
    return true;
  }
  if (key == "imagePath") {
    if (!v.is_string()) return false;
    imagePath = v.get<std::string>();
    return true;
  }
  if (key == "texture") {
    // Collected aside first, so that an array with one wrong entry leaves the old list untouched.
    // An empty array is accepted and makes picturePaths() fall back to imagePath.
    std::vector<std::string> paths;
    if (v.is_string()) {
      paths.push_back(v.get<std::string>());
    } else if (v.is_array()) {
      for (const auto& p : v) {
        if (!p.is_string()) return false;
        paths.push_back(p.get<std::string>());
      }
    } else {
      return false;
    }
    texture = std::move(paths);
    return true;
  }
  if (key == "blend") {
    if (!v.is_string()) return false;
    blend = blendModeFromName(v.get<std::string>());
    return true;
  }
  if (key == "colorStart" || key == "colorChange") {
    const auto c = colorOf(v);
    if (!c) return false;
    (key == "colorStart" ? colorStart : colorChange) = *c;
    return true;
  }
  if (key == "faceMotion" || key == "followEmitterTurn") {
    if (!v.is_boolean()) return false;
    (key == "faceMotion" ? faceMotion : followEmitterTurn) = v.get<bool>();
    return true;
  }
  return false;
}

std::vector<std::string> ParticleProps::picturePaths() const {
  // A sheet wins over `texture`, and `texture` over imagePath. With a sheet there is no path to
  // load, because spawn() takes frames from the sheet itself.
  if (imageSheet) return {};
  if (!texture.empty()) return texture;
  if (!imagePath.empty()) return {imagePath};
  return {};
}

ParticleProps ParticleProps::fromJson(const Json& record) {
  ParticleProps p;
  if (record.is_object())
    for (const auto& [k, v] : record.items()) p.set(k, v);
  return p;
}

int ParticleLayer::imageIndex(const std::string& path, const std::string& requested, bool sheet) {
  // Particles keep the returned index, so entries are appended and not reordered. The requested
  // name is part of the match because giveBack() hands it to the release hook, and two requested
  // names may lead to one path.
  for (std::size_t i = 0; i < images_.size(); ++i)
    if (images_[i].path == path && images_[i].requested == requested && images_[i].sheet == sheet)
      return static_cast<int>(i);
  images_.push_back({path, requested, sheet});
  return static_cast<int>(images_.size()) - 1;
}

std::optional<Size> ParticleLayer::pictureSize(int image) const {
  if (image < 0 || static_cast<std::size_t>(image) >= images_.size()) return std::nullopt;
  if (sizes_.size() < images_.size()) sizes_.resize(images_.size());
  auto& slot = sizes_[static_cast<std::size_t>(image)];
  // The outer optional tells whether the size was asked for, the inner one whether it is known. A
  // failed lookup is remembered too and not repeated.
  if (!slot) slot = context() && context()->imageSize ? context()->imageSize(images_[image].path) : std::nullopt;
  return *slot;
}

std::optional<Bounds> ParticleLayer::ownPaintedArea(const Affine& toTarget) const {
  if (!isVisible() || alpha() <= 0) return std::nullopt;
  std::optional<Bounds> out;
  for (const Particle& p : particles_) {
    if (p.image < 0 || p.alpha * p.color.a <= 0 || p.scale <= 0) continue;  // drawn as nothing
    const bool part = p.frame.width > 0 && p.frame.height > 0;
    std::optional<Size> size = part ? Size{p.frame.width, p.frame.height} : pictureSize(p.image);
    Bounds area;
    if (!size || !(size->width > 0 && size->height > 0)) {
      area = {-1e9, -1e9, 1e9, 1e9};  // a picture of unknown size may cover anything
    } else {
      // A type's size sets the drawn width and the height follows in proportion: size 32 on a
      // picture 64 wide at scale 2 gives k = 1, so it is drawn 64 wide.
      const double k = p.scale * (p.type && p.type->size > 0 ? p.type->size / size->width : 1);
      const double ay = p.type ? p.type->anchorY : 0.5;
      const Affine place = toTarget * Affine::compose(p.x, p.y, p.rotation, k, k);
      // anchorY is the share of the height that lies before the particle's position: with height
      // 10 and anchorY 1 the picture spans -10 to 0.
      area = place.apply(Bounds{-size->width / 2, -ay * size->height, size->width / 2, (1 - ay) * size->height});
    }
    if (out) out->include(area);
    else out = area;
  }
  return out;
}

// ---------------------------------------------------------------- the library's state

struct FxImpl {
  explicit FxImpl(Engine& e) : engine(e) {}
  ~FxImpl() {
    // The stepper's function refers to this object, so it has to go before anything else is torn
    // down.
    if (stepper) engine.removeStepper(stepper);
    hook = {};  // the resource cache may be gone: its textures are only let go
    clockRate = {};
    // The display tree may already be partly gone: give the textures back without touching it.
    for (auto& [name, e] : emitters) clearParticles(*e, false);
  }

  Engine& engine;
  std::map<std::string, ParticleProps> types;  // map: particles point at their type
  std::map<std::string, std::unique_ptr<Emitter>> emitters;
  std::vector<Field> fields;
  ParticleTextureHook hook;
  std::function<double()> clockRate;
  ListenerId stepper = 0;
  double lastNow = 0;
  bool debug = false;
  // Set while an emitter is being stepped, so that deleteEmitter() can refuse to free it under the
  // running code.
  const Emitter* updating = nullptr;

  static FxImpl& get() { return eng::engine().service<FxImpl>(); }

  void log(const std::string& text) const {
    if (debug) std::fprintf(stderr, "[fx] %s\n", text.c_str());
  }

  // `op` names the calling operation in the log. An unknown name gives null, which callers must
  // check.
  Emitter* emitter(const std::string& name, const char* op) {
    auto it = emitters.find(name);
    if (it == emitters.end()) {
      log(std::string(op) + ": no emitter \"" + name + "\"");
      return nullptr;
    }
    return it->second.get();
  }

  Field* field(const std::string& name) {
    // The result points into a vector, so it is good only until a field is added or deleted.
    for (auto& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }

  // --- particle references

  // Gives the particle's texture reference back the way it was taken.
  void giveBack(const ParticleLayer& layer, Particle& p) {
    // Particles drawn from a sheet or without a picture hold no reference. Moving the pointer out
    // first makes a second call for the same particle do nothing. The release hook gets the name
    // that was asked for, not the resolved path.
    if (!p.texture) return;
    auto texture = std::move(p.texture);
    if (!p.hooked) texture->release();
    else if (hook.release) hook.release(layer.images()[p.image].requested);
  }

  void clearParticles(Emitter& e, bool redraw = true) {
    // The old area has to be measured while the particles are still there.
    const auto before = redraw ? areaBefore(e) : std::nullopt;
    for (auto& p : e.layer_->particles_) giveBack(*e.layer_, p);
    e.layer_->particles_.clear();
    if (redraw) touch(e, before);
  }

  // Where the particles lie before they move or go, for the damage of the change.
  static std::optional<Bounds> areaBefore(const Emitter& e) {
    const ParticleLayer& layer = *e.layer_;
    if (layer.isRemoved() || layer.particles_.empty()) return std::nullopt;
    return layer.areaBeforeChange();
  }
  static void touch(Emitter& e, const std::optional<Bounds>& before) {
    if (!e.layer_->isRemoved()) e.layer_->noteChange(before);
  }

  // --- making particles

  void spawn(Emitter& e, const std::string& typeName, double ageMs, const std::vector<LocalField>& local) {
    auto it = types.find(typeName);
    // The type is looked up by name at every spawn, and a name without a type makes nothing.
    if (it == types.end()) return;
    const ParticleProps& t = it->second;
    Rng& rng = engine.rng();
    Particle p;
    p.type = &t;
    // Rotation 0 points along negative y. The spread is the full angle: rotation 90 with a spread
    // of 40 gives directions from -20 to 20 degrees.
    const double base = -90 + e.rotation_;
    const double dir = (base + (rng.uniform01() - 0.5) * t.directionSpread) * kPi / 180;
    // The variation only adds: speed 100 with speedVar 20 gives 100 to 120. Alpha and scale work
    // the same way.
    const double speed = t.speed + rng.uniform01() * t.speedVar;
    p.vx = std::cos(dir) * speed;
    p.vy = std::sin(dir) * speed;
    // emissionLine is half the line's length: 50 places particles from -50 to 50 across the
    // emitter's direction, whatever direction the single particle flies in.
    const double across = (rng.uniform01() * 2 - 1) * t.emissionLine;
    const double perp = (base + 90) * kPi / 180;
    p.x = e.x_ + across * std::cos(perp);
    p.y = e.y_ + across * std::sin(perp);
    p.targetAlpha = clamp01(t.alphaStart + rng.uniform01() * t.alphaVar);
    p.alpha = t.fadeInSpeed > 0 ? 0 : p.targetAlpha;
    p.scale = t.scaleStart + rng.uniform01() * t.scaleVar;
    p.rotation = (rng.uniform01() - 0.5) * t.rotationSpread + (t.followEmitterTurn ? e.rotation_ : 0);
    p.color = t.colorStart;
    p.life = t.life;
    ParticleLayer& layer = *e.layer_;
    if (t.imageSheet && t.imageSheet->frameCount() > 0) {
      // Sheet particles take no texture reference; they need just the index and a frame, counted
      // from 1.
      p.image = layer.imageIndex(t.imageSheet->path(), {}, true);
      p.frame = t.imageSheet->frame(1);
    } else {
      const std::vector<std::string> paths = t.picturePaths();
      const std::string chosen =
          paths.empty() ? std::string() : paths[paths.size() > 1 ? rng.uniformInt(0, std::int64_t(paths.size()) - 1) : 0];
      if (!chosen.empty()) {
        // How the texture was taken is noted on the particle, since the hook may be changed before
        // it is given back.
        p.hooked = bool(hook.acquire);
        p.texture = p.hooked ? hook.acquire(chosen) : Texture::load(chosen, io::root(io::Dir::Resources));
        if (p.texture) p.image = layer.imageIndex(p.texture->path(), chosen, false);
      }
    }
    // Covers the time between the particle's birth and the end of the current step, so particles
    // born in one step do not bunch up. One that dies within that time must still give its texture
    // back.
    if (!advance(p, ageMs, local)) {
      giveBack(layer, p);
      return;
    }
    layer.particles_.push_back(std::move(p));
  }

  // Moves one particle on by dtMs; false when it has died.
  static bool advance(Particle& p, double dtMs, const std::vector<LocalField>& fields) {
    const ParticleProps& t = *p.type;
    const double dt = dtMs / 1000;
    p.age += dtMs;
    // Age already includes this step: with a life of 1000, a particle aged 990 dies in a 20 ms
    // step.
    if (p.age >= p.life) return false;
    // Velocity changes before position, so the new speed counts for the whole step: weight 1 from
    // rest over 0.1 s gives vy = 10 and a move of 1.
    p.vy += t.weight * kGravity * dt;
    for (const LocalField& f : fields) {
      const double dx = p.x - f.cx, dy = p.y - f.cy;
      // Uses the position before this step's move and compares squares to save a root. Overlapping
      // fields add up.
      if (dx * dx + dy * dy <= f.r2) {
        p.vx += f.ax * dt;
        p.vy += f.ay * dt;
      }
    }
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    // Age was already raised by dtMs, so this asks whether the step began before the fade-out
    // delay. A step that crosses the delay can fade both in and out.
    if (t.fadeInSpeed > 0 && p.alpha < p.targetAlpha && p.age < t.fadeOutDelay + dtMs)
      p.alpha = std::min(p.targetAlpha, p.alpha + t.fadeInSpeed * dt);
    if (t.fadeOutSpeed > 0 && p.age >= t.fadeOutDelay) {
      p.alpha -= t.fadeOutSpeed * dt;
      // Fading out ends the particle early: from alpha 1 at fadeOutSpeed 2 it is gone about 500 ms
      // after the delay. At speed 0 it keeps its alpha until its life ends.
      if (p.alpha <= 0) return false;
    }
    p.scale += t.scaleSpeed * dt;
    if (p.scale <= 0) return false;
    // faceMotion overwrites the rotation at each step, so spin and the starting rotation have no
    // effect with it.
    p.rotation = t.faceMotion ? std::atan2(p.vy, p.vx) * 180 / kPi : p.rotation + t.spin * dt;
    p.color = {clamp01(p.color.r + t.colorChange.r * dt), clamp01(p.color.g + t.colorChange.g * dt),
               clamp01(p.color.b + t.colorChange.b * dt), clamp01(p.color.a + t.colorChange.a * dt)};
    if (t.imageSheet && !t.animationInfo.empty()) {
      const SpriteSequence& s = t.animationInfo.front();
      const int n = std::max(1, s.length());
      // timeMs covers the whole sequence: 4 frames in 400 ms last 100 ms each, so age 450 gives
      // step 4. With loopCount 1 that is held at step 3, the last frame; with loopCount 0 it wraps
      // round to the first.
      const double perFrame = s.timeMs > 0 ? s.timeMs / n : kFrameMs;
      long step = static_cast<long>(p.age / perFrame);
      if (s.loopCount > 0 && step >= long(s.loopCount) * n) step = long(s.loopCount) * n - 1;
      p.frame = t.imageSheet->frame(s.sheetFrame(int(step % n) + 1));
    }
    return true;
  }

  // --- stepping

  std::vector<LocalField> fieldsFor(const Emitter& e) const {
    std::vector<LocalField> out;
    const Affine toLocal = e.group_->childToStage().inverse();
    for (const Field& f : fields) {
      if (!f.enabled) continue;
      Affine fieldToStage;
      if (f.inGroup) {
        auto g = f.group.lock();
        // A field whose group is gone is left out rather than read as stage coordinates. Fields
        // without a group keep the identity transform.
        if (!g || g->isRemoved()) continue;
        fieldToStage = g->childToStage();
      }
      const Affine m = toLocal * fieldToStage;
      const Point c = m.apply(Point{f.x, f.y});
      const double rad = f.direction * kPi / 180;
      // Only the linear part of the transform turns the direction, as a shift must not affect it.
      // It is then scaled to length 1, so the group's scale does not alter the push.
      double dx = m.a * std::cos(rad) + m.c * std::sin(rad), dy = m.b * std::cos(rad) + m.d * std::sin(rad);
      const double len = std::hypot(dx, dy);
      if (len <= 0) continue;
      dx /= len;
      dy /= len;
      // The root of the determinant is the mean scale, which keeps the area round: a stage field
      // of radius 100 seen from a group scaled by 2 gets radius 50.
      const double r = f.radius * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
      const double push = f.strength * kFieldPush;
      out.push_back({c.x, c.y, r * r, dx * push, dy * push});
    }
    return out;
  }

  void followTarget(Emitter& e) {
    // True when nothing is followed or the object has been freed. The emitter then stays where it
    // last was.
    if (e.follow_.expired()) return;
    auto o = e.follow_.lock();
    if (!o || o->isRemoved()) {
      e.follow_.reset();
      return;
    }
    // The object's origin goes to the stage and from there into the emitter's group, so the two
    // may sit in different groups.
    const Point p = e.group_->childToStage().inverse().apply(o->localToStage({0, 0}));
    e.x_ = p.x;
    e.y_ = p.y;
    if (e.marker_) e.marker_->setPosition(p.x, p.y);
  }

  void step(Emitter& e, double dtMs) {
    // Must precede fields and emission, so that new particles start at the target's current place.
    followTarget(e);
    const auto local = fieldsFor(e);
    auto& ps = e.layer_->particles_;
    const bool had = !ps.empty();
    // Taken before anything moves, so that the old place is redrawn as well as the new one.
    const auto before = areaBefore(e);
    std::erase_if(ps, [&](Particle& p) {
      if (advance(p, dtMs, local)) return false;
      giveBack(*e.layer_, p);
      return true;
    });
    // Emission follows the advance because spawn() already ages new particles up to the end of
    // this step; the other order would move them twice.
    if (e.running_) emit(e, dtMs, local);
    if (had || !ps.empty()) touch(e, before);
  }

  void emit(Emitter& e, double dtMs, const std::vector<LocalField>& local) {
    const double from = e.elapsed_, to = e.elapsed_ + dtMs;
    double end = 0;
    for (auto& a : e.attached_) {
      if (e.oneShot_) {
        end = std::max(end, a.delay);
        if (!a.burstDone && to >= a.delay) {
          // A one-shot start reads the rate as a count and ignores the duration: rate 20 gives 20
          // particles at once. With delay 100 and a step from 96 to 112 they are born at 100 and
          // begin 12 ms old.
          a.burstDone = true;
          const int n = static_cast<int>(std::lround(std::max(0.0, a.rate)));
          for (int i = 0; i < n; ++i) spawn(e, a.type, to - std::max(from, a.delay), local);
        }
        continue;
      }
      end = std::max(end, a.delay + a.duration);
      // The part of this step in which the type is active, between its delay and its delay plus
      // duration.
      const double lo = std::max(from, a.delay), hi = std::min(to, a.delay + a.duration);
      if (hi <= lo || a.rate <= 0) continue;
      // Fractions carry over between steps: rate 50 over 16 ms owes 0.8 and makes nothing, the
      // next step brings it to 1.6, makes one and keeps 0.6. The tiny term below stops rounding
      // errors from holding back a particle that is due.
      a.owed += a.rate * (hi - lo) / 1000;
      const int n = static_cast<int>(std::floor(a.owed + 1e-9));
      a.owed -= n;
      // Births are spread evenly over the active part: two in a step from 0 to 16 start with ages
      // 8 and 0.
      for (int i = 0; i < n; ++i) spawn(e, a.type, to - (lo + (hi - lo) * (i + 1) / n), local);
    }
    e.elapsed_ = to;
    if (to < end) return;
    // `end` is when the last attached type finishes. The new cycle begins at 0, so time past the
    // end is not carried over. Requiring end > 0 makes an emitter with nothing attached stop
    // rather than restart at every step.
    if (e.loop_ && !e.oneShot_ && end > 0) {
      restartCycle(e);
    } else {
      e.running_ = false;
    }
  }

  static void restartCycle(Emitter& e) {
    // Living particles are left alone; just the clock and the emission state go back.
    e.elapsed_ = 0;
    for (auto& a : e.attached_) {
      a.owed = 0;
      a.burstDone = false;
    }
  }

  // Frame time into the library's game time.
  double scaled(double frameMs) const {
    const double rate = clockRate ? clockRate() : 1;
    // A rate of 0 or less counts as 1, so it does not pause the particles.
    return rate > 0 ? frameMs * rate : frameMs;
  }

  void updateAll(double dtMs) {
    if (dtMs <= 0) return;
    std::vector<std::string> finished;
    // An emitter may be deleted from a texture hook while others run: walk a list of names.
    std::vector<std::string> names;
    for (auto& [name, e] : emitters) names.push_back(name);
    for (const auto& name : names) {
      // Looked up again because an earlier emitter's step may have removed this one.
      auto it = emitters.find(name);
      if (it == emitters.end()) continue;
      Emitter& e = *it->second;
      updating = &e;
      step(e, dtMs);
      updating = nullptr;
      // An emitter never started is kept, and a stopped one waits for its last particle. Names are
      // collected so that the erasing happens after the walk.
      if (e.autoDestroy_ && e.started_ && !e.running_ && e.layer_->particles_.empty()) finished.push_back(name);
    }
    for (const auto& name : finished) erase(name);
  }

  void erase(const std::string& name) {
    auto it = emitters.find(name);
    if (it == emitters.end()) return;
    Emitter& e = *it->second;
    e.running_ = false;
    // Particles go while the layer is still in the display tree, so their area is redrawn. The
    // group stays where it is; only the layer and marker are taken out of it.
    clearParticles(e);
    e.layer_->removeSelf();
    if (e.marker_) e.marker_->removeSelf();
    emitters.erase(it);
  }
};

// ---------------------------------------------------------------- operations

void Fx::registerType(const std::string& name, ParticleProps props) {
  auto& s = FxImpl::get();
  // The first registration of a name stays; a second one changes nothing and is merely logged in
  // debug mode.
  if (!s.types.emplace(name, std::move(props)).second) s.log("registerType: \"" + name + "\" is registered already");
}

const ParticleProps* Fx::typeProps(const std::string& name) {
  auto& s = FxImpl::get();
  auto it = s.types.find(name);
  return it == s.types.end() ? nullptr : &it->second;
}

bool Fx::setTypeProp(const std::string& name, const std::string& key, const Json& value) {
  auto& s = FxImpl::get();
  auto it = s.types.find(name);
  if (it == s.types.end()) {
    s.log("setTypeProp: no type \"" + name + "\"");
    return false;
  }
  // Living particles read their type at each step, so a new weight, spin or fade acts on them at
  // once, while speed, spread and starting values count for later ones.
  return it->second.set(key, value);
}

const Emitter* Fx::createEmitter(const std::string& name, double x, double y, double rotation, bool showMarker,
                                 bool loop, bool autoDestroy, std::shared_ptr<Group> group) {
  auto& s = FxImpl::get();
  if (s.emitters.count(name)) {
    s.log("createEmitter: \"" + name + "\" exists already");
    return nullptr;
  }
  auto e = std::make_unique<Emitter>();
  e->name_ = name;
  e->x_ = x;
  e->y_ = y;
  e->rotation_ = rotation;
  e->showMarker_ = showMarker;
  e->loop_ = loop;
  e->autoDestroy_ = autoDestroy;
  // Without a group the emitter gets one of its own, which the caller can fetch through
  // emitterGroup(). The position is in this group's coordinates.
  e->group_ = group ? std::move(group) : std::make_shared<Group>();
  e->layer_ = std::make_shared<ParticleLayer>();
  e->group_->insert(e->layer_);
  if (showMarker) {
    auto marker = std::make_shared<Circle>(4);
    marker->setFill(Paint::none());
    marker->setStroke(Color{1, 0.2, 0.2, 1}, 1);
    marker->setPosition(x, y);
    e->group_->insert(marker);
    e->marker_ = marker;
  }
  return s.emitters.emplace(name, std::move(e)).first->second.get();
}

std::vector<std::string> Fx::emitterNames() {
  std::vector<std::string> names;
  for (const auto& [name, e] : FxImpl::get().emitters) names.push_back(name);
  return names;
}

const Emitter* Fx::find(const std::string& name) {
  auto& s = FxImpl::get();
  auto it = s.emitters.find(name);
  // Unlike FxImpl::emitter(), an unknown name is not logged here. The pointer is good until the
  // emitter is erased.
  return it == s.emitters.end() ? nullptr : it->second.get();
}

std::shared_ptr<Group> Fx::emitterGroup(const std::string& name) {
  const Emitter* e = find(name);
  return e ? e->group_ : nullptr;
}

bool Fx::attach(const std::string& name, const std::string& type, double rate, double durationMs, double delayMs) {
  auto& s = FxImpl::get();
  Emitter* e = s.emitter(name, "attach");
  if (!e) return false;
  if (!s.types.count(type)) {
    s.log("attach: no type \"" + type + "\"");
    return false;
  }
  // A type can be attached once per emitter, so changeRate() can pick it out by type name.
  for (const auto& a : e->attached_)
    if (a.type == type) {
      s.log("attach: \"" + type + "\" is attached to \"" + name + "\" already");
      return false;
    }
  e->attached_.push_back({type, rate, durationMs, delayMs});
  return true;
}

void Fx::changeRate(const std::string& name, const std::string& type, double rate) {
  auto& s = FxImpl::get();
  if (Emitter* e = s.emitter(name, "changeRate"))
    for (auto& a : e->attached_)
      if (a.type == type) a.rate = rate;
}

void Fx::start(const std::string& name, bool oneShot, double leadTimeMs) {
  auto& s = FxImpl::get();
  Emitter* e = s.emitter(name, "start");
  if (!e) return;
  e->running_ = true;
  e->started_ = true;
  e->oneShot_ = oneShot;
  // Starting a running emitter begins its cycle anew; particles from before stay alive.
  FxImpl::restartCycle(*e);
  // The lead time runs in fixed steps, at most kLeadCapMs of it.
  double left = std::min(std::max(0.0, leadTimeMs), kLeadCapMs);
  // The last step takes what remains below kLeadStepMs. The emitter is marked as updating so that
  // a texture hook cannot delete it meanwhile.
  while (left > 1e-9 && s.emitters.count(name)) {
    const double dt = std::min(kLeadStepMs, left);
    s.updating = e;
    s.step(*e, dt);
    s.updating = nullptr;
    left -= dt;
  }
}

void Fx::stop(const std::string& name) {
  // Ends emission only: living particles run on, and with autoDestroy_ the emitter goes after the
  // last of them.
  if (Emitter* e = FxImpl::get().emitter(name, "stop")) e->running_ = false;
}

void Fx::clear(const std::string& name) {
  auto& s = FxImpl::get();
  if (Emitter* e = s.emitter(name, "clear")) s.clearParticles(*e);
}

void Fx::deleteEmitter(const std::string& name) {
  auto& s = FxImpl::get();
  Emitter* e = s.emitter(name, "delete");
  if (!e) return;
  // The request is dropped, not put off, so the caller has to ask again after the update.
  if (s.updating == e) {
    s.log("delete: \"" + name + "\" is updating");
    return;
  }
  s.erase(name);
}

void Fx::follow(const std::string& name, const DisplayPtr& object) {
  if (Emitter* e = FxImpl::get().emitter(name, "follow")) {
    // Following holds a weak reference and does not keep the object alive. Null or a removed
    // object ends it.
    if (object && !object->isRemoved()) e->follow_ = object;
    else e->follow_.reset();
  }
}

bool Fx::createField(const std::string& name, double x, double y, double radius, double strength, double direction,
                     const std::shared_ptr<Group>& group) {
  auto& s = FxImpl::get();
  if (s.field(name)) {
    s.log("createField: \"" + name + "\" exists already");
    return false;
  }
  Field f;
  f.name = name;
  f.x = x;
  f.y = y;
  f.radius = radius;
  f.strength = strength;
  f.direction = direction;
  f.inGroup = bool(group);
  f.group = group;
  s.fields.push_back(std::move(f));
  return true;
}

void Fx::turnField(const std::string& name, double degrees) {
  // Sets the angle outright rather than adding to it; unknown names are ignored.
  if (Field* f = FxImpl::get().field(name)) f->direction = degrees;
}

void Fx::enableField(const std::string& name, bool on) {
  if (Field* f = FxImpl::get().field(name)) f->enabled = on;
}

void Fx::deleteField(const std::string& name) {
  auto& s = FxImpl::get();
  if (Field* f = s.field(name)) {
    f->enabled = false;
    std::erase_if(s.fields, [&](const Field& g) { return g.name == name; });
  }
}

void Fx::startUpdates() {
  auto& s = FxImpl::get();
  if (s.stepper) return;
  // Starts counting from now, so the time before this call, or between a stop and a new start, is
  // not simulated in one jump.
  s.lastNow = s.engine.nowMs();
  s.stepper = s.engine.addStepper([&s](double now) {
    const double dt = now - s.lastNow;
    s.lastNow = now;
    s.updateAll(s.scaled(dt));
  });
}

void Fx::stopUpdates() {
  auto& s = FxImpl::get();
  if (!s.stepper) return;
  s.engine.removeStepper(s.stepper);
  // 0 marks that no stepper is registered, which lets startUpdates() work again. Particles stay
  // frozen meanwhile unless update() is called.
  s.stepper = 0;
}

void Fx::update(double dtMs) {
  auto& s = FxImpl::get();
  // Works with or without the stepper; when both run, their times add up.
  s.updateAll(s.scaled(dtMs));
}

void Fx::setClockRate(std::function<double()> rate) { FxImpl::get().clockRate = std::move(rate); }

// Particles already taken through a hook are given back through whichever hook is set when they
// go.
void Fx::setTextureHook(ParticleTextureHook hook) { FxImpl::get().hook = std::move(hook); }

void Fx::setDebug(bool on) { FxImpl::get().debug = on; }

}  // namespace eng
