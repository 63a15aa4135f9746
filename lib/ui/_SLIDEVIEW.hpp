// `_SLIDEVIEW`: a horizontal pager. Pages are numbered by whole numbers without a range of their
// own; at most three page groups live at a time (the active page at x 0 and its neighbours at
// -_W and +_W, whatever the touch area's width), and a group that leaves on one side is handed
// over to the page entering on the other, where the screen draws it anew (onRender). A page
// whose group the screen leaves empty cannot be reached.
//
// Children: the background (the touch area, centred, hit-testable even when hidden; every touch
// of the pager arrives there and is claimed) and `view`, the group of the page groups.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/easing.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "engine/input/input.hpp"
#include "lib/display.hpp"
#include "lib/locker.hpp"

namespace morvane {

class SlideView;

// What every callback is given; `group`, `time` and `x` as the callback tells.
struct SlideEvent {
  SlideView* target = nullptr;
  int idx = 0;
  std::shared_ptr<eng::Group> group = {};
  double time = 0;  // ms: the slide's duration (onSlideStart)
  double x = 0;     // the page's x (onScroll)
};
using SlideCallback = std::function<void(const SlideEvent&)>;

struct SlideViewOptions {
  // The touch area: width (else w, else wh; default _W) by height (else h, else wh; default 400).
  std::optional<double> width = {}, height = {}, wh = {}, w = {}, h = {};
  ColorValue background = {}, bg = {};  // background wins; default {50, 50, 50, 255}
  double speed = 200;                   // ms of a slide (speed-scaled)
  eng::Easing easing = eng::easing::outSine;
  bool showBackground = true;
  bool isScrollEventEnabled = false;
  SetOptions set = {};  // its size keys are ignored; parent: the active scene, else the root
};

class SlideView : public eng::Group {
 public:
  struct Settings {
    double width = 0, height = 400;
    eng::Color bg = {};
    double speed = 200;
    eng::Easing easing = eng::easing::outSine;
    bool isScrollEventEnabled = false;
  } opt;

  std::shared_ptr<eng::Rect> background;
  std::shared_ptr<eng::Group> view;
  std::map<int, std::shared_ptr<eng::Group>> pageList;
  int activePageIdx = 1;
  bool isSleeping = true;
  bool isTween = false;
  bool isFocus = false;
  SlideCallback onRender, onSlideStart, onSlideStop, onScroll;

  // Clears, then makes page i and its two neighbours: onRender i, onSlideStart i, onRender i - 1,
  // onRender i + 1, onSlideStop i.
  void init(int i);
  // Nothing towards a missing or empty page, or while a slide or a cancel animates.
  void moveNext();
  void movePrev();
  // The three pages back to their places, with the screen locked until they are there; at once
  // when there is nothing to move.
  void moveCancel();
  std::shared_ptr<eng::Group> getPage(int idx) const;
  // Removes everything inside `view`, forgets the pages and ends a running slide or cancel (its
  // screen lock is given back).
  void clear();
  void sleep();
  void wakeup();

 protected:
  void onFinalize() override;

 private:
  friend std::shared_ptr<SlideView> SLIDEVIEW(SlideViewOptions options);
  std::weak_ptr<SlideView> weakSelf() { return std::static_pointer_cast<SlideView>(shared_from_this()); }
  bool touch(eng::TouchEvent& e);
  void dropTouch();
  void frameStep();
  void prepare(int i, int side);
  void slide(int direction);
  void send(const SlideCallback& fn, SlideEvent e);

  eng::ListenerId touchListener_ = 0, frameListener_ = 0;
  double startX_ = 0, prevX_ = 0, touchTime_ = 0;
  bool dragStarted_ = false;
  double lastStep_ = 0;
  double lastScrollX_ = 0;
  std::vector<eng::TweenHandle> tweens_;
  ScreenLock cancelLock_;  // held while a cancel animates
  int motion_ = 0;         // counts slides and cancels, so a stale completion does nothing
};

// `_SLIDEVIEW`: awake at once; it does not follow its scene (screens call sleep and wakeup).
std::shared_ptr<SlideView> SLIDEVIEW(SlideViewOptions options = {});

}  // namespace morvane
