// The physics of the scroll view: the moving group `_view` with its motion record, the per-frame
// motion step `_runtime` (speed measured while a finger is down, the glide after a release with its
// friction and spring-back at the ends), the glide parameters derived from the sizes, and the thin
// scroll bar along the window's right edge.
//
// Units: offsets in points (0 is the top of the content at the top of the window, negative further
// down), speeds in points per millisecond (positive moves the content down), times in milliseconds
// of the engine's frame clock.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/focus_handoff.hpp"

namespace morvane {

// Glide parameters fixed by the scroll view's options; an absent one is derived from the sizes.
struct GlideOptions {
  std::optional<double> friction = {}, maxVelocity = {}, timeSnapBack = {}, maxMovementY = {};
};

struct GlideParameters {
  double maxVelocity = 0;   // cap on the size of the speed
  double friction = 0;      // factor applied to the speed once a frame while gliding
  double timeSnapBack = 0;  // time scale of the spring-back, ms
  double maxMovementY = 0;  // cap on one finger step, points
};

// The parameters for a window `windowHeight` high over content `scrollHeight` high, in a content area
// whose half height is `cy`; the given options win.
GlideParameters glideParameters(double windowHeight, double scrollHeight, double cy, const GlideOptions& fixed = {});

struct ScrollBarOptions {
  std::optional<double> width = {};  // 2 when absent
  std::optional<double> alpha = {};  // opacity when shown; 0.4 when absent
};

// A plain white bar; hidden (alpha 0) when made.
class ScrollBar : public eng::Rect {
 public:
  ScrollBar(double width, double shownAlpha, double viewHeight, double viewContentHeight);

  double _alpha;                 // the opacity when shown
  eng::TweenHandle _tween;       // the running or last fade; empty after show
  double _viewHeight, _viewContentHeight;

  // Height: window height × window height / content height.
  void repositionY();
  // Places the bar's centre for the content offset `offset`, measured from the window's top edge.
  void move(double offset);
  // Cancels a fade and shows the bar at once.
  void show();
  // Fades to 0 over 400 ms (out-quad, unscaled), once per show.
  void hide();
};

// The moving group of a scroll view. Its y is the scroll offset; it carries the motion record.
// A control inside a row hands a touch over to it (its parent's parent's parent) through takeFocus.
class ScrollContent : public eng::Group, public HasTakeFocus {
 public:
  double _width = 0, _height = 0;  // the window's size
  double _velocity = 0;            // current speed
  double _lastVelocity = 0;        // speed at the end of the previous frame
  bool _trackVelocity = false;     // a finger is down: the frame step measures the speed
  bool _updateRuntime = false;     // gliding: the frame step moves the content
  double _prevPosY = 0;            // the finger's y at the previous touch event
  std::optional<double> _prevViewY;  // the offset at the previous frame (speed measurement)
  double _prevTime = 0, _lastTime = 0;
  double _deltaY = 0, _prevDeltaY = 0;  // the last finger step and the one before
  std::optional<int> _direction;        // 0 up, 1 down; empty between touches
  bool _isTouchStartCalled = false;
  double _scrollHeight = 0;             // the content height, at least the window height
  double bottomLimit = 0, upperLimit = 0;
  double friction = 0, maxVelocity = 0, timeSnapBack = 0, maxMovementY = 0;
  double _prevScrollY = 0;              // the offset at the previous frame (scroll notification)
  std::shared_ptr<ScrollBar> _scrollBar;
  std::weak_ptr<eng::Group> _groupFix;  // where the scroll bar lives
  // The scroll view's touch handler; also receives the "stop" notification (data: {"y": offset}).
  eng::Listener _listener;

  // Restarts the touch on the view as a began phase at the event's point.
  void takeFocus(eng::TouchEvent& event) override;
};

// One motion step, once a frame while the view is awake.
void _runtime(ScrollContent& view, const eng::FrameEvent& event);

// Makes the bar, puts it into the view's fixed group and returns it (the view keeps it as _scrollBar).
std::shared_ptr<ScrollBar> createScrollBar(ScrollContent& view, const ScrollBarOptions& options);

}  // namespace morvane
