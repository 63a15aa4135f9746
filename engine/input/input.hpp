// Touches, taps, keys, system events and the launch arguments of one engine (eng::input()).
//
// Touches and taps are delivered front to back to the objects under the point until a listener
// consumes them; an object after its descendants, the stage last.
//
// Hit-testing: an object takes part when it is visible with alpha above 0, or when isHitTestable is
// set (then even invisible or transparent). An object that does not take part excludes its whole
// subtree: children of an invisible or transparent group are not hit unless the group itself is
// hit-testable (its children are then tested by their own rule). Shapes, images and texts are hit
// inside their box; a group is hit when one of its children is; a container clips its children to
// its box and is hit anywhere inside it. Masks are ignored.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/display/display_object.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Ended, Cancelled };
const char* touchPhaseName(TouchPhase phase);  // "began", "moved", "ended", "cancelled"

// Sent as "touch". Coordinates in stage units.
struct TouchEvent : Event {
  TouchPhase phase = TouchPhase::Began;
  double x = 0, y = 0;
  double startX = 0, startY = 0;  // where this touch began
  double timeMs = 0;              // frame clock
  long id = 0;
  // A began event may carry a function (the tutorial's) that the receiving control calls after its
  // release; it travels with the event only.
  std::function<void(TouchEvent&)> tutor = {};
  TouchEvent() : Event("touch") {}
};

// Sent as "tap" after a touch ended near where it began.
struct TapEvent : Event {
  int numTaps = 1;
  double x = 0, y = 0;
  TapEvent() : Event("tap") {}
};

struct KeyEvent {
  std::string keyName;  // "back", "b", "a".."z", "1".."4" ...
  std::string phase;    // "down" or "up"
};

struct SystemEvent {
  std::string type;  // "suspend", "resume", "exit", "openUrl", "applicationOpen"
  std::string url;   // for "openUrl" and "applicationOpen" when opened by a link
};

struct LaunchArgs {
  std::string url;  // a deep link the app was started with
};

class Input {
 public:
  static constexpr double kTapSlop = 10;         // stage units a tap may move
  static constexpr double kMultiTapMs = 350;     // between taps that count together

  explicit Input(Engine& engine);

  // --- touches from the window or the test driver, in stage units; true when consumed
  bool touch(TouchPhase phase, double x, double y, long id = 0);
  // Sends a touch to `target` only (the tutorial forwarding a touch to a control).
  bool dispatchTouch(DisplayObject& target, TouchEvent& event);
  // Objects under a stage point that take part in hit-testing, front to back, the stage last.
  std::vector<DisplayPtr> hitTest(Point stagePoint) const;

  // --- keys: listeners in order until one consumes; nothing is delivered when the simulated OS is
  // iOS (returns false)
  ListenerId onKey(std::function<bool(const KeyEvent&)> fn);
  void removeKey(ListenerId id);
  bool key(const std::string& name, const std::string& phase);
  // The objects listening for keys (the scene manager alone in a sound run).
  std::size_t keyListenerCount() const { return keyListeners_.size(); }

  // --- system events: every listener, in order
  ListenerId onSystem(std::function<void(const SystemEvent&)> fn);
  void removeSystem(ListenerId id);
  void system(const SystemEvent& event);

  LaunchArgs& launchArgs() { return launch_; }

 private:
  struct Active {
    Point start;
  };
  bool deliver(std::vector<DisplayPtr> targets, Event& event);
  void maybeTap(const TouchEvent& ended);

  Engine& engine_;
  std::map<long, Active> active_;
  CallbackList<const KeyEvent&, bool&> keyListeners_;  // bool&: consumed so far
  CallbackList<const SystemEvent&> systemListeners_;
  LaunchArgs launch_;
  struct LastTap {
    double timeMs = -1e18;
    Point at;
    int count = 0;
  } lastTap_;
};

Input& input();

}  // namespace eng
