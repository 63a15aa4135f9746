/*
 * Wraps one named emitter of eng::Fx in a display group: EMITTER() creates it, attaches the
 * particle types, starts it and only then places the widget in the tree. The name is the link to
 * the library, so methods check ownsEmitter() before they touch the emitter by name. attach()
 * stores its records with defaults filled in, and start() relies on that when it reads their
 * fields unchecked. Timed stops and rate changes hold only weak references to the widget, and
 * finalize() undoes timers, emitter and texture references in that order.
 */
#include "lib/ui/_EMITTER.hpp"

#include <algorithm>

#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_EMITTER";

// The running number of unnamed emitters, per run (one engine).
struct EmitterCounter {
  explicit EmitterCounter(eng::Engine&) {}
  int last = 0;
};

double number(const Json& record, const char* key, double fallback) {
  return numberOption(record, key).value_or(fallback);
}

bool isTypeRecordKey(const std::string& key) {
  return key == "name" || key == "rate" || key == "duration" || key == "delay" || key == "change";
}

}  // namespace

EmitterOptions EmitterOptions::fromJson(const Json& record) {
  EmitterOptions o;
  // A record that is not an object gives empty options; their null particle later makes attach()
  // throw. Defaults for the other missing keys are supplied by EMITTER().
  if (!record.is_object()) return o;
  o.name = textOption(record, "name");
  if (auto it = record.find("particle"); it != record.end()) o.particle = *it;
  o.leadTime = numberOption(record, "leadTime");
  o.oneShot = flagOption(record, "oneShot");
  o.emtVisible = flagOption(record, "emtVisible");
  o.loop = flagOption(record, "loop");
  o.autoDestroy = flagOption(record, "autoDestroy");
  o.autoStart = flagOption(record, "autoStart");
  o.autoClear = flagOption(record, "autoClear");
  o.set = setOptionsFromJson(record);
  return o;
}

// Compares identity: the group the library holds under this name must be this very object.
bool EmitterWidget::ownsEmitter() const { return eng::Fx::emitterGroup(name).get() == this; }

void EmitterWidget::attach(const Json& particle) {
  if (!particle.is_object() && !particle.is_array()) throw ProgrammingError(kTag, "attach() opt must be a table");
  Json list = particle;  // a deep copy: the caller's record stays as it is
  if (list.is_object()) {
    // Only a lone record needs its own rate. Inside a list a missing one becomes 8 below.
    if (!list.contains("rate")) return;
    list = Json::array({std::move(list)});
  }
  for (Json& typeRecord : list) {
    if (!typeRecord.is_object() || !typeRecord.contains("name") || !typeRecord["name"].is_string())
      throw ProgrammingError(kTag, "attach() missing particle name");
    if (!ownsEmitter()) {
      ps("[_EMITTER] attach(): the emitter \"" + name + "\" is not this widget's");
      return;
    }
    const std::string type = typeRecord["name"].get<std::string>();
    const eng::ParticleProps* props = eng::Fx::typeProps(type);
    if (!props) {
      ps("[_EMITTER] attach(): no particle type \"" + type + "\"");
      continue;
    }
    typeRecord["rate"] = numberJson(number(typeRecord, "rate", 8));
    typeRecord["duration"] = numberJson(number(typeRecord, "duration", 99999));
    typeRecord["delay"] = numberJson(number(typeRecord, "delay", 0));
    // An empty change becomes delay 200 and rate 8; a value that is not an object is replaced and
    // gets the same.
    if (typeRecord.contains("change")) {
      Json& c = typeRecord["change"];
      if (!c.is_object()) c = Json::object();
      c["delay"] = numberJson(number(c, "delay", 200));
      c["rate"] = numberJson(number(c, "rate", 8));
    }
    typeRecords.push_back(typeRecord);
    // Every picture the type draws (its texture list, else its imagePath) stays loaded while the
    // widget lives. Only paths that gave a texture are remembered: each entry is one reference.
    for (const std::string& path : props->picturePaths())
      if (R().preloadTexture(path).first) textures.push_back(path);
    set(type, typeRecord);
    // The library's clock runs at the speed factor: durations and delays go in as game time.
    eng::Fx::attach(name, type, typeRecord["rate"].get<double>(), typeRecord["duration"].get<double>(),
                    typeRecord["delay"].get<double>());
  }
}

void EmitterWidget::start(double durationMs) {
  if (!ownsEmitter()) {
    ps("[_EMITTER] start(): the emitter \"" + name + "\" is not this widget's");
    return;
  }
  for (const Json& typeRecord : typeRecords) {
    if (!typeRecord.contains("change")) continue;
    const Json& c = typeRecord["change"];
    // each start runs the pattern from its beginning: the type's own rate until the change
    eng::Fx::changeRate(name, typeRecord["name"].get<std::string>(), typeRecord["rate"].get<double>());
    // A change with delay 0 takes effect within this call, before the emission starts below.
    change(typeRecord["name"].get<std::string>(), c["rate"].get<double>(), c["delay"].get<double>(),
           c.contains("prop") ? c["prop"] : Json());
  }
  eng::Fx::start(name, oneShot, leadTime);
  // Done even for a duration of 0, so that a plain start() runs on past a stop planned by an
  // earlier one.
  timer::cancel(stopTimer_);
  stopTimer_ = nullptr;
  if (durationMs > 0) {
    std::weak_ptr<EmitterWidget> weak = std::static_pointer_cast<EmitterWidget>(shared_from_this());
    // The delay is scaled: 3000 at speed 2 stops after 1500 ms of real time.
    stopTimer_ = timer::delay(durationMs, [weak](const eng::TimerEvent&) {
      if (auto self = weak.lock(); self && !self->isRemoved()) self->stop();
    });
  }
}

void EmitterWidget::cancelTimers() {
  timer::cancel(stopTimer_);
  stopTimer_ = nullptr;
  for (auto it = rateTimers_.rbegin(); it != rateTimers_.rend(); ++it) timer::cancel(*it);
  rateTimers_.clear();
}

void EmitterWidget::stop() {
  if (!ownsEmitter()) {
    ps("[_EMITTER] stop(): the emitter \"" + name + "\" is not this widget's");
    return;
  }
  // Goes first, so that no pending change alters the rate after the stop.
  cancelTimers();
  eng::Fx::stop(name);
}

void EmitterWidget::clear() {
  if (ownsEmitter()) eng::Fx::clear(name);
}

void EmitterWidget::set(const std::string& typeName, const Json& properties) {
  // The null default of change() ends here, so a change of rate alone writes no properties.
  if (!properties.is_object() || !ownsEmitter()) return;
  for (const auto& [key, value] : properties.items())
    if (!isTypeRecordKey(key)) eng::Fx::setTypeProp(typeName, key, value);
}

void EmitterWidget::change(const std::string& typeName, double rate, double delayMs, const Json& properties) {
  if (!ownsEmitter()) {
    ps("[_EMITTER] change(): the emitter \"" + name + "\" is not this widget's");
    return;
  }
  if (delayMs <= 0) {
    set(typeName, properties);
    eng::Fx::changeRate(name, typeName, rate);
    return;
  }
  // Timers that have fired are dropped here, which keeps the list from growing over repeated
  // starts.
  std::erase_if(rateTimers_, [](const eng::TimerHandle& t) { return !t || !t->isActive(); });
  std::weak_ptr<EmitterWidget> weak = std::static_pointer_cast<EmitterWidget>(shared_from_this());
  rateTimers_.push_back(timer::delay(delayMs, [weak, typeName, rate, properties](const eng::TimerEvent&) {
    auto self = weak.lock();
    // Checked again because the widget may have been removed or lost its emitter during the wait.
    if (!self || self->isRemoved() || !self->ownsEmitter()) return;
    self->set(typeName, properties);
    eng::Fx::changeRate(self->name, typeName, rate);
  }));
}

std::size_t EmitterWidget::pendingTimers() const {
  std::size_t n = stopTimer_ && stopTimer_->isActive() ? 1 : 0;
  // Fired timers may still be in the list, so only active ones count.
  for (const auto& t : rateTimers_) n += t && t->isActive() ? 1 : 0;
  return n;
}

void EmitterWidget::finalize() {
  cancelTimers();
  if (ownsEmitter()) {
    if (autoClear) {
      eng::Fx::stop(name);
      eng::Fx::clear(name);
    }
    // Comes last because stop and clear address the emitter by name.
    eng::Fx::deleteEmitter(name);
  }
  // Stands outside the ownership check, and the exchange empties the list, so a second finalize()
  // releases nothing more. A picture shared by two attached types is listed twice and released
  // twice.
  for (const std::string& path : std::exchange(textures, {})) R().releaseTexture(path);
}

std::shared_ptr<EmitterWidget> EMITTER(EmitterOptions o) {
  auto widget = std::make_shared<EmitterWidget>();
  if (o.name) {
    widget->name = *o.name;
  } else {
    // Counts only unnamed emitters: the first is "emitter1", even after named ones were made.
    EmitterCounter& counter = eng::engine().service<EmitterCounter>();
    widget->name = "emitter" + std::to_string(++counter.last);
  }
  // Has to come before attach(), which skips its records while the widget owns no emitter.
  if (!eng::Fx::createEmitter(widget->name, 0, 0, 0, o.emtVisible.value_or(false), o.loop.value_or(true),
                              o.autoDestroy.value_or(false), widget))
    ps("[_EMITTER] the emitter \"" + widget->name + "\" exists already: this widget does nothing");
  widget->autoClear = o.autoClear.value_or(true);
  widget->oneShot = o.oneShot.value_or(false);
  widget->leadTime = o.leadTime.value_or(0);
  widget->attach(o.particle);
  if (o.autoStart.value_or(true) && widget->ownsEmitter()) widget->start();
  SetOptions s = o.set;
  defaultParentOf(s);
  morvane::set(eng::DisplayPtr(widget), s);
  return widget;
}


}  // namespace morvane
