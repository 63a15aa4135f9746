// `_SCROLLVIEW`: the kit's vertical list. A clipping window onto a taller group of rows that the user
// drags and flicks into a glide (the physics live in lib/ui/scrollviewMomentum).
//
// Inside the clipping container, bottom to top: `_background` (the window's size, always
// hit-testable; every touch of the view arrives there), `_view` (the moving group: its y is the
// scroll offset), `groupItem` (the rows, a child of `_view` at (-width/2, -height/2), so row
// coordinates start at the window's top left at offset 0) and `groupFix` (the scroll bar's fixed
// group).
//
// Rows never handle their own touches: a tappable row registers the view's `touch` as its touch
// listener (rowListener()), and the view decides afterwards whether the touch was a tap on the row
// (onTouchStart, onTouchEnd) or the start of a scroll (onTouchCancel). Rows that are groups are drawn
// only near the window (onRenderItem) and freed again far from it (onEraseItem).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "engine/input/input.hpp"
#include "lib/base.hpp"
#include "lib/display.hpp"
#include "lib/locker.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/scrollviewMomentum.hpp"

namespace morvane {

class ScrollView;

// What the scroll view keeps of a row beside the engine's properties: the screen's `data` (what
// `find` looks at), the grid cell `info` of the list filler, and the drawing state.
struct RowRecord {
  Json data = nullptr;
  Json info = nullptr;  // {id, data, x, y, width, height}
  int renderStatus = 0;  // 0 not drawn, 1 a delayed render is scheduled, 2 drawn
};
// The row's record, made on first use (the row must be owned by a std::shared_ptr).
RowRecord& rowRecord(eng::DisplayObject& row);
const RowRecord* findRowRecord(const eng::DisplayObject& row);

// Given to onStop and onScroll.
struct ScrollEvent {
  ScrollView* target = nullptr;
  double x = 0, y = 0;   // the content offset
  double velocity = 0;
};
// Given to onTouchStart, onTouchCancel and onTouchEnd.
struct RowEvent {
  eng::DisplayPtr target;  // the row
};

using ScrollCallback = std::function<void(const ScrollEvent&)>;
using RowCallback = std::function<void(const RowEvent&)>;
// The row to draw and the delay it was drawn after (0 for an immediate render).
using RenderCallback = std::function<void(const eng::DisplayPtr& row, double delay)>;
using EraseCallback = std::function<void(const eng::DisplayPtr& row)>;

struct ScrollViewOptions {
  eng::Group* parent = nullptr;  // the active scene, else the scene manager's root
  ScenePtr scene = nullptr;      // the scene being built, as the scene manager finds it
  std::optional<std::string> id = {};
  double x = 0, y = 0;           // centre of the window
  std::optional<double> width = {}, height = {};  // the content area's size when absent
  std::string align = {};        // "bottom" or "top": against that edge of the content area
  bool showBackground = false;
  ColorValue background = {};    // opaque black when absent
  bool showScrollbar = false;
  ScrollBarOptions scrollbar = {};
  bool isScrollEventEnabled = false;
  double scrollEventThrottle = 0.5;
  std::optional<double> friction = {}, maxVelocity = {}, timeSnapBack = {}, maxMovementY = {};
  bool isKeepPosition = false;
  double onReleaseDelay = 100;   // ms, unscaled
  double lazyDrawDelay = 300;    // ms, scaled
  double delayedRenderDelay = 10;  // ms, scaled
  std::optional<double> marginRender = {};         // _CY when absent
  std::optional<double> marginDelayedRender = {};  // _H when absent
  std::optional<double> marginErase = {};          // 2 _H when absent
  ScrollCallback onStop = {}, onScroll = {};
  RowCallback onTouchStart = {}, onTouchCancel = {}, onTouchEnd = {};
  RenderCallback onRenderItem = {};
  EraseCallback onEraseItem = {};
  // The remaining options, applied through `set` (their placement and size keys are ignored; the
  // parent and the id are the ones above).
  SetOptions props = {};
};

struct ScrollToParams {
  std::optional<double> x = {}, y = {};  // the current offset when absent
  double time = 400;                     // ms, unscaled; 0 jumps
  std::string pos = {};                  // "top", "bottom", "center", "left", "right"
  bool keepLimit = false;                // clamp to the content
  std::function<void()> onComplete = {};
};

struct LazyDrawOptions {
  std::optional<double> range = {};   // the near band's widening; base when absent
  std::optional<double> delay = {};   // lazyDrawDelay when absent
  std::optional<double> factor = {};  // ms per point of distance; 1.8 when absent
};
// Draws a row; `deferred` tells whether the draw waited on a timer. The screen that owns the rows
// is the function's own capture.
using LazyDrawFn = std::function<void(const eng::DisplayPtr& row, const Json& cell, bool deferred)>;

class ScrollView : public eng::Container, public SceneListener, public HasInsert, public LayoutScrollParent {
 public:
  // Builds the window and its groups; SCROLLVIEW makes a complete view.
  ScrollView(double width, double height, ScrollViewOptions options);

  ScrollViewOptions opt;
  bool isSleeping = true;
  bool isScrollStop = true;
  eng::DisplayWeak activeTarget;  // the row the current touch began on, while it may become a tap
  double tapScrollRangeX = 10, tapScrollRangeY = 10;
  double lastPositionY = 0;
  std::string lastPositionYId;    // the key of the remembered position in _TMP, or empty
  bool isScrollEventEnabled = false;
  double scrollEventThrottle = 0.5;
  double marginRender = 0, marginDelayedRender = 0, marginErase = 0, delayedRenderDelay = 10;
  int counterDelayedRender = 0;
  ScrollCallback onStop, onScroll;
  RowCallback onTouchStart, onTouchCancel, onTouchEnd;
  RenderCallback onRenderItem;
  EraseCallback onEraseItem;

  std::shared_ptr<eng::Rect> _background;
  std::shared_ptr<ScrollContent> _view;
  std::shared_ptr<eng::Group> groupItem, groupFix;

  // Puts a row into groupItem (at the 1-based position when given), watches its removal and marks
  // the content for measuring at the next frame. Hides Group::insert on purpose.
  void insert(const eng::DisplayPtr& row);
  void insert(int index1, const eng::DisplayPtr& row);
  void insertChild(const eng::DisplayPtr& row, std::optional<int> index1) override;

  // Brings back the remembered position, announces rest and position, makes the first render pass.
  void init();
  // Cancels pending draws, ends any touch or glide, removes every row, measures and goes back to 0.
  void clear();
  void stop() { _view->_velocity = 0; }
  void sleep();
  void wakeup();
  void scrollTo(ScrollToParams params);
  std::pair<double, double> getScrollXY() const { return {_view->x(), _view->y()}; }
  // Measures the content, sets the limits and the glide parameters, remakes the scroll bar.
  void setScrollHeight();
  // One render pass; the init pass draws only the immediate band.
  void delayedRender(bool isInit = false);
  void lazyDraw(LazyDrawFn draw, const eng::DisplayPtr& row, const Json& cell, LazyDrawOptions options = {});
  // The first row, in display order, whose data has `value` under `key`; null when none.
  eng::DisplayPtr find(const std::string& key, const Json& value) const;
  // Clamps the offset (the given y, else the current one) to the content and records it.
  std::pair<double, double> savePosition(std::optional<double> x, std::optional<double> y);
  void savePosition() override { savePosition(std::nullopt, std::nullopt); }
  // The list filler draws rows as wide as the window.
  double layoutWidth() const override { return width(); }
  double loadPosition();
  void clearLazyDrawHandler();

  // The row listener: notes the row a touch began on; never consumes.
  bool touch(eng::TouchEvent& event);
  // `touch` as a listener for a row's "touch" event (holds the view weakly).
  eng::Listener rowListener();

  // Scene hooks.
  void afterEnter(Scene&) override { wakeup(); }
  void beforeExit(Scene& scene) override;
  void onDestroy(Scene&) override { clearLazyDrawHandler(); }
  void onSleep(Scene&) override { sleep(); }
  void onWakeup(Scene&) override { wakeup(); }

  bool isMeasurePending() const { return measureFlag_; }
  bool hasPendingRelease() const { return releaseLock_ && releaseLock_->held(); }

 protected:
  void onFinalize() override;

 private:
  friend std::shared_ptr<ScrollView> SCROLLVIEW(ScrollViewOptions options);
  std::weak_ptr<ScrollView> weakSelf() {
    return std::static_pointer_cast<ScrollView>(shared_from_this());
  }
  bool handle(eng::Event& event);  // _view's _listener
  void touchBegan(eng::TouchEvent& e);
  void touchMoved(eng::TouchEvent& e);
  void touchEnded(eng::TouchEvent& e);
  void frameStep(const eng::FrameEvent& e);
  void resetMotion();
  void dropTouch();          // the current touch, its timers and a pending release lock
  double contentHeight();    // measures first when a measure is pending
  double clampToContent(double y);
  void fireStop();
  void fireScroll(double velocity);

  bool measureFlag_ = false;
  eng::ListenerId frameListener_ = 0, backgroundListener_ = 0;
  std::optional<long> touchId_;  // the touch whose began the view took
  double touchStartX_ = 0, touchStartY_ = 0, touchTime_ = 0;
  eng::TimerHandle pressTimer_, releaseTimer_;
  std::shared_ptr<ScreenLock> releaseLock_;
  struct PendingRender {
    eng::DisplayWeak row;
    eng::TimerHandle timer;
  };
  std::vector<PendingRender> pendingRenders_;
  std::vector<eng::TimerHandle> lazyDraws_;
  std::optional<double> lastDeferredY_;
  eng::TweenHandle scrollTween_;
  Storyboard* board_ = nullptr;
};

// `_SCROLLVIEW`: a view inserted into its parent and subscribed to its scene's afterEnter,
// beforeExit, onDestroy, onSleep and onWakeup; asleep until the scene wakes it. Without a scene it
// fails with the scene manager's error and leaves nothing behind.
std::shared_ptr<ScrollView> SCROLLVIEW(ScrollViewOptions options);
// The data form (the kit's table): the options by name, `scrollbar` as {width, alpha}; the rest of
// the record goes through `set`.
eng::DisplayPtr SCROLLVIEW(const Json& options, eng::Group* parent);

}  // namespace morvane
