// `lib/motion`: display objects moved along cubic Bézier curves or straight lines with an easing,
// an optional rotation and optional fades, all driven by one frame listener that exists only while
// motions run. `wave` makes the children of a group hop one after another. One per engine.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/easing.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"

namespace morvane {

struct MotionOptions {
  std::optional<double> x1 = {}, y1 = {};  // start; default the object's position at the call
  std::optional<double> x = {}, y = {};    // the end point (x2, y2 when those are absent)
  std::optional<double> x2 = {}, y2 = {};
  std::optional<double> cx1 = {}, cy1 = {}, cx2 = {}, cy2 = {};  // control points; random when absent
  std::string path = "bezier";  // "line"; any other name is "bezier"
  eng::Easing easing = eng::easing::outQuad;  // called with (elapsed, duration, 0, 1, amplitud, period)
  double amplitud = 0, period = 0;
  double time = 500;   // ms, divided by the speed factor
  double delay = 0;    // ms, not divided
  double rotation = 0;  // final rotation; during the motion progress × rotation
  std::optional<double> timeFadein = {}, timeFadeout = {};  // ms, not divided
  std::function<void()> onComplete = {};
  bool showPath = false;  // debug lines of the path into the object's parent
};

struct WaveOptions {
  double time = 250;
  double delay = 70;   // between one child's hop and the next
  double height = 30;  // of the control points; the highest point is 0.75 × height
  eng::Easing easing = eng::easing::outQuad;
  bool showPath = false;
  std::optional<double> timeFadein = {}, timeFadeout = {};
  double rotation = 0;
};

class Motion {
 public:
  explicit Motion(eng::Engine& engine) : engine_(engine) {}
  ~Motion();
  Motion(const Motion&) = delete;
  Motion& operator=(const Motion&) = delete;

  // Starts a motion; returns its id (0, 1, 2 ...). Nothing moves before the first frame after its
  // delay. A motion whose object is gone is dropped without touching it; its onComplete still runs.
  int play(const eng::DisplayPtr& object, MotionOptions options);
  // The motion stops where it is, without onComplete; an id that is not running is ignored.
  void cancel(int id);
  // The children hop one after another; ignored while another wave still has hops to make.
  void wave(const eng::Group& group, WaveOptions options = {});

  std::size_t count() const { return motions_.size(); }
  bool listening() const { return listener_ != 0; }
  int waveHops() const { return hops_; }

 private:
  struct Item {
    int id = 0;
    eng::DisplayWeak object;
    MotionOptions o;
    double x2 = 0, y2 = 0, duration = 0, startMs = 0, startAlpha = 1;
    bool line = false, cancelled = false, dropped = false;
  };
  void step(double nowMs);
  static eng::Point at(const Item& m, double t);
  void drawPath(const Item& m, eng::Group& parent) const;

  eng::Engine& engine_;
  std::vector<std::shared_ptr<Item>> motions_;
  int nextId_ = 0;
  eng::ListenerId listener_ = 0;
  int hops_ = 0;
};

// The current engine's motion module.
Motion& motion();

}  // namespace morvane
