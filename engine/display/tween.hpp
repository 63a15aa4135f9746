// Tweens: properties of a display object moved over time on the frame clock, unscaled.
// A tween starts after its delay from the values the object has then ("to"), or puts the object at
// the given values at once and moves it back to the values it had ("from"). It ends exactly on the
// target values and calls onComplete once. Several tweens may run on one object (a later one wins
// on a shared property). A tween whose object is removed or gone does nothing and is dropped
// without onComplete.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/easing.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/display_object.hpp"

namespace eng {

struct TweenOptions {
  std::optional<double> x = {}, y = {}, alpha = {}, xScale = {}, yScale = {}, rotation = {}, width = {},
                        height = {};
  // The mask's offset, scale and rotation (ignored when the object has no mask).
  std::optional<double> maskX = {}, maskY = {}, maskScaleX = {}, maskScaleY = {}, maskRotation = {};
  double timeMs = 500;
  double delayMs = 0;
  Easing easing = easing::linear;
  std::function<void()> onComplete = {};
};

class TweenRecord {
 public:
  bool isActive() const { return !cancelled_ && !done_; }

 private:
  friend class Tweens;
  enum class Prop { X, Y, Alpha, XScale, YScale, Rotation, Width, Height, MaskX, MaskY, MaskScaleX, MaskScaleY, MaskRotation };
  struct Track {
    Prop prop;
    double target;
    double begin = 0;
  };
  DisplayWeak object_;
  std::vector<Track> tracks_;
  double startMs_ = 0, delayMs_ = 0, timeMs_ = 0;
  Easing easing_ = easing::linear;
  std::function<void()> onComplete_;
  bool started_ = false, cancelled_ = false, done_ = false;
};

using TweenHandle = std::shared_ptr<TweenRecord>;

// The tweens of one engine (eng::tweens()).
class Tweens {
 public:
  explicit Tweens(Engine& engine);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Null (and nothing started) for a null or removed object.
  TweenHandle to(const DisplayPtr& object, TweenOptions options);
  TweenHandle from(const DisplayPtr& object, TweenOptions options);
  // Null, a cancelled or a finished tween is fine. True when it was still running.
  bool cancel(const TweenHandle& tween);
  std::size_t activeCount() const;

 private:
  using Prop = TweenRecord::Prop;
  TweenHandle start(const DisplayPtr& object, TweenOptions& options);
  static double read(const DisplayObject& o, Prop p);
  static void write(DisplayObject& o, Prop p, double v);
  void step(double nowMs);
  bool advance(TweenRecord& t, DisplayObject& o, double nowMs);  // false when finished

  Engine& engine_;
  ListenerId stepper_ = 0;
  std::vector<TweenHandle> running_;
  std::vector<TweenHandle> added_;  // started during a step; run from the next one
  bool stepping_ = false;
};

Tweens& tweens();
TweenHandle tweenTo(const DisplayPtr& object, TweenOptions options);  // on the current engine
TweenHandle tweenFrom(const DisplayPtr& object, TweenOptions options);
bool cancelTween(const TweenHandle& tween);

}  // namespace eng
