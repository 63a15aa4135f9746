/*
 * Moves properties of display objects from a stepper registered with the engine. start turns the
 * options that are set into tracks on a shared record, and step passes each active record to
 * advance, which writes eased values until the time is up. Cancelling only marks the record; the
 * end of a step takes it off the list.
 */
#include "engine/display/tween.hpp"

#include <algorithm>

namespace eng {

Tweens::Tweens(Engine& engine) : engine_(engine) {
  stepper_ = engine.addStepper([this](double now) { step(now); });
}

// The stepper's lambda captures this, so it must not outlive the object.
Tweens::~Tweens() { engine_.removeStepper(stepper_); }

// Takes the options by reference because it moves onComplete out of them; to and from pass their
// own copies. A tween started during a step goes to added_, so running_ does not grow under the
// loop in step.
TweenHandle Tweens::start(const DisplayPtr& object, TweenOptions& o) {
  if (!object || object->isRemoved()) return nullptr;
  auto t = std::make_shared<TweenRecord>();
  t->object_ = object;
  const std::pair<const std::optional<double>*, Prop> fields[] = {
      {&o.x, Prop::X},           {&o.y, Prop::Y},           {&o.alpha, Prop::Alpha},
      {&o.xScale, Prop::XScale}, {&o.yScale, Prop::YScale}, {&o.rotation, Prop::Rotation},
      {&o.width, Prop::Width},   {&o.height, Prop::Height}, {&o.maskX, Prop::MaskX},
      {&o.maskY, Prop::MaskY},   {&o.maskScaleX, Prop::MaskScaleX}, {&o.maskScaleY, Prop::MaskScaleY},
      {&o.maskRotation, Prop::MaskRotation}};
  for (auto& [value, prop] : fields)
    if (value->has_value()) t->tracks_.push_back({prop, **value});
  t->startMs_ = engine_.nowMs();
  t->delayMs_ = std::max(0.0, o.delayMs);
  // A time of 0 ends the tween in the first step after its delay.
  t->timeMs_ = std::max(0.0, o.timeMs);
  t->easing_ = o.easing ? o.easing : easing::linear;
  t->onComplete_ = std::move(o.onComplete);
  (stepping_ ? added_ : running_).push_back(t);
  return t;
}

TweenHandle Tweens::to(const DisplayPtr& object, TweenOptions options) { return start(object, options); }

TweenHandle Tweens::from(const DisplayPtr& object, TweenOptions options) {
  TweenHandle t = start(object, options);
  if (!t) return t;
  // The given values become the start; the current ones the targets.
  for (auto& track : t->tracks_) {
    const double given = track.target;
    // Must read before the write below. With the object at x 100 and 20 given, the target becomes
    // 100 and the object jumps to 20, where it also waits out any delay.
    track.target = read(*object, track.prop);
    write(*object, track.prop, given);
  }
  return t;
}

bool Tweens::cancel(const TweenHandle& t) {
  if (!t || !t->isActive()) return false;
  t->cancelled_ = true;
  t->onComplete_ = nullptr;
  return true;
}

// Checks each record because cancelled tweens, and those whose object is gone, stay listed until a
// step ends.
std::size_t Tweens::activeCount() const {
  std::size_t n = 0;
  for (auto* list : {&running_, &added_})
    for (auto& t : *list) {
      const DisplayPtr o = t->object_.lock();
      n += t->isActive() && o && !o->isRemoved() ? 1 : 0;
    }
  return n;
}

double Tweens::read(const DisplayObject& o, Prop p) {
  // Without a mask the reads give neutral values: offset 0, scale 1, rotation 0.
  const std::optional<Mask>& m = o.mask();
  switch (p) {
    case Prop::X: return o.x();
    case Prop::Y: return o.y();
    case Prop::Alpha: return o.alpha();
    case Prop::XScale: return o.xScale();
    case Prop::YScale: return o.yScale();
    case Prop::Rotation: return o.rotation();
    case Prop::Width: return o.width();
    case Prop::Height: return o.height();
    case Prop::MaskX: return m ? m->offsetX : 0;
    case Prop::MaskY: return m ? m->offsetY : 0;
    case Prop::MaskScaleX: return m ? m->scaleX : 1;
    case Prop::MaskScaleY: return m ? m->scaleY : 1;
    case Prop::MaskRotation: return m ? m->rotation : 0;
  }
  return 0;
}

void Tweens::write(DisplayObject& o, Prop p, double v) {
  switch (p) {
    case Prop::X: return o.setX(v);
    case Prop::Y: return o.setY(v);
    case Prop::Alpha: return o.setAlpha(v);
    case Prop::XScale: return o.setXScale(v);
    case Prop::YScale: return o.setYScale(v);
    case Prop::Rotation: return o.setRotation(v);
    case Prop::Width: return o.setWidth(v);
    case Prop::Height: return o.setHeight(v);
    case Prop::MaskX: return o.setMaskX(v);
    case Prop::MaskY: return o.setMaskY(v);
    case Prop::MaskScaleX: return o.setMaskScaleX(v);
    case Prop::MaskScaleY: return o.setMaskScaleY(v);
    case Prop::MaskRotation: return o.setMaskRotation(v);
  }
}

bool Tweens::advance(TweenRecord& t, DisplayObject& o, double nowMs) {
  // Started at 1000 with delay 200 and time 500: at 1100 this is -100 and the tween waits, at 1450
  // it is 250, halfway, and at 1700 it is 500 and the tween ends.
  const double elapsed = nowMs - t.startMs_ - t.delayMs_;
  if (elapsed < 0) return true;
  if (!t.started_) {
    // Read only now, so changes made to the object during the delay count.
    for (auto& track : t.tracks_) track.begin = read(o, track.prop);
    t.started_ = true;
  }
  // Writes the targets without the easing, which avoids rounding and keeps a time of 0 from
  // reaching it.
  if (elapsed >= t.timeMs_) {
    for (auto& track : t.tracks_) write(o, track.prop, track.target);
    return false;
  }
  for (auto& track : t.tracks_)
    write(o, track.prop, t.easing_(elapsed, t.timeMs_, track.begin, track.target - track.begin, 0, 0));
  return true;
}

void Tweens::step(double nowMs) {
  stepping_ = true;
  // Drops the ended tweens and takes in the new ones however the step ends: a task's unwind may
  // pass through an onComplete.
  struct EndStep {
    Tweens& self;
    ~EndStep() {
      // Erasing here and not in the loop keeps the loop's indexes valid.
      std::erase_if(self.running_, [](const TweenHandle& t) { return !t->isActive(); });
      self.stepping_ = false;
      for (auto& t : self.added_) self.running_.push_back(std::move(t));
      self.added_.clear();
    }
  } end{*this};
  for (std::size_t i = 0; i < running_.size(); ++i) {
    const TweenHandle t = running_[i];  // onComplete may cancel or start others
    if (!t->isActive()) continue;
    const DisplayPtr o = t->object_.lock();
    if (!o || o->isRemoved()) {
      // Makes the handle report inactive and frees whatever the callback captured.
      t->cancelled_ = true;
      t->onComplete_ = nullptr;
      continue;
    }
    bool running = true;
    engine_.guard([&] { running = advance(*t, *o, nowMs); }, "tween");
    if (running) continue;
    // Set before the callback runs, so a cancel of this tween from inside onComplete returns
    // false.
    t->done_ = true;
    if (auto done = std::move(t->onComplete_)) engine_.guard(done, "tween onComplete");
  }
}

Tweens& tweens() { return engine().service<Tweens>(); }
TweenHandle tweenTo(const DisplayPtr& object, TweenOptions options) { return tweens().to(object, std::move(options)); }
TweenHandle tweenFrom(const DisplayPtr& object, TweenOptions options) {
  return tweens().from(object, std::move(options));
}
bool cancelTween(const TweenHandle& tween) { return tweens().cancel(tween); }

}  // namespace eng
