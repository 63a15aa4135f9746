/*
 * Moves a scroll view's content after a release and keeps its thin bar in step. While a finger is
 * down, _runtime only measures speed from the change in offset; once gliding is switched on, it
 * spends that speed through friction and spring-back until it reaches zero. Both phases share
 * _velocity, which is how a drag carries over into a glide.
 */
#include "lib/ui/scrollviewMomentum.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/easing.hpp"

namespace morvane {

GlideParameters glideParameters(double windowHeight, double scrollHeight, double cy, const GlideOptions& fixed) {
  // Content shorter than the window counts as ratio 1. For a window of 400 over content of 800
  // with cy 200, r is 2 and s is 1: maxVelocity 1.0, friction capped at 0.985, timeSnapBack 200,
  // maxMovementY 23. Fixed options bypass these limits.
  const double r = windowHeight > 0 ? std::max(scrollHeight / windowHeight, 1.0) : 1.0;
  const double s = cy > 0 ? (windowHeight - cy) / cy : 0;
  GlideParameters p;
  p.maxVelocity = fixed.maxVelocity.value_or(std::clamp(0.4 * r + s / 5, 0.45, 3.5));
  p.friction = fixed.friction.value_or(std::min(0.91 + r / 500 + s / 13, 0.985));
  p.timeSnapBack = fixed.timeSnapBack.value_or(std::min(100 * r, 200.0));
  p.maxMovementY = fixed.maxMovementY.value_or(std::clamp(9 + 4 * r + 6 * s, 10.0, 50.0));
  return p;
}

// ---------------------------------------------------------------- scroll bar

ScrollBar::ScrollBar(double width, double shownAlpha, double viewHeight, double viewContentHeight)
    : eng::Rect(width, 24), _alpha(shownAlpha), _viewHeight(viewHeight), _viewContentHeight(viewContentHeight) {
  setFillColor({1, 1, 1, 1});
  setAlpha(0);
}

void ScrollBar::repositionY() {
  if (_viewContentHeight > 0) setHeight(_viewHeight * _viewHeight / _viewContentHeight);
}

void ScrollBar::move(double offset) {
  // Reads the bar's height, so repositionY must come first. With window 400 and content 800 the
  // bar is 200 high, and offset -400 puts its centre at 100 + 200 = 300.
  if (_viewContentHeight > 0) setY(height() / 2 - offset * _viewHeight / _viewContentHeight);
}

void ScrollBar::show() {
  eng::cancelTween(_tween);
  // Clearing the handle is what lets the next hide start a new fade.
  _tween = nullptr;
  setAlpha(_alpha);
}

void ScrollBar::hide() {
  if (_tween) return;  // a fade was started since the last show
  _tween = eng::tweenTo(std::static_pointer_cast<eng::DisplayObject>(shared_from_this()),
                        {.alpha = 0, .timeMs = 400, .easing = eng::easing::outQuad});
}

std::shared_ptr<ScrollBar> createScrollBar(ScrollContent& view, const ScrollBarOptions& options) {
  auto bar = std::make_shared<ScrollBar>(options.width.value_or(2), options.alpha.value_or(0.4), view._height,
                                         view._scrollHeight);
  if (auto fix = view._groupFix.lock()) {
    // The bar runs along the right edge, one point in, starting at the window's top edge.
    fix->setPosition((view._width - bar->width()) / 2 - 1, -view._height / 2);
    fix->insert(bar);
  }
  return bar;
}

// ---------------------------------------------------------------- moving group

void ScrollContent::takeFocus(eng::TouchEvent& event) {
  if (!_listener) return;
  eng::TouchEvent began;
  began.phase = eng::TouchPhase::Began;
  // The start point is the current point, so distance covered before the handover does not count
  // as scrolling.
  began.x = began.startX = event.x;
  began.y = began.startY = event.y;
  began.timeMs = event.timeMs;
  began.id = event.id;
  began.target = this;
  _listener(began);
}

// ---------------------------------------------------------------- motion step

void _runtime(ScrollContent& view, const eng::FrameEvent& event) {
  const double t = event.timeMs;
  double& v = view._velocity;
  if (view._updateRuntime) {
    // _lastTime must be fresh when a glide is switched on, or the first dt covers the whole pause
    // and the content jumps by v * dt.
    const double dt = t - view._lastTime;
    view._lastTime = t;
    v = std::clamp(v * view.friction, -view.maxVelocity, view.maxVelocity);
    // Friction alone only shrinks the speed, so this cut-off is what lets the exact test for 0
    // below succeed.
    if (std::abs(v) < 0.01) v = 0;

    double y = view.y();
    if (std::abs(y - view.bottomLimit) <= 0.5) {
      y = view.bottomLimit;
      v = 0;
    }
    if (std::abs(y - view.upperLimit) <= 0.5) {
      y = view.upperLimit;
      v = 0;
    }
    view.setY(y);

    // Spring-back: towards the limit that was passed, never slower than 0.03, a quarter at a time.
    if (y > view.bottomLimit) {
      // At 50 points past the limit with timeSnapBack 200, back is -0.25, and a speed of 1 drops
      // to 1 - 1.25 / 4 = 0.6875.
      const double back = std::min((view.bottomLimit - y) / view.timeSnapBack, -0.03);
      v += (back - v) / 4;
    } else if (y < view.upperLimit) {
      const double back = std::max((view.upperLimit - y) / view.timeSnapBack, 0.03);
      v += (back - v) / 4;
    }

    if (v == 0) {
      view._updateRuntime = false;
      if (view._scrollBar) view._scrollBar->hide();
      // _lastVelocity still holds the previous frame's speed here, so a view that was already at
      // rest sends no "stop".
      if (view._lastVelocity != 0 && view._listener) {
        eng::Event stop("stop");
        stop.data = {{"y", y}};
        view._listener(stop);
      }
    } else if (dt > 0) {
      view.setY(y + v * dt);
      if (view._scrollBar) view._scrollBar->move(view.y());
    }
  }
  if (view._trackVelocity) {
    const double dt = t - view._prevTime;
    view._prevTime = t;
    const double y = view.y();
    // A frame of no length measures nothing (a speed over dt 0 would be infinite or NaN).
    if (view._prevViewY && dt > 0) {
      const double speed = (y - *view._prevViewY) / dt;
      // A frame without movement keeps the earlier speed. Moving 12 points in 16 ms gives 0.75.
      if (speed != 0) v = std::clamp(speed, -view.maxVelocity, view.maxVelocity);
    }
    view._prevViewY = y;
  }
  view._lastVelocity = v;
}

}  // namespace morvane
