/*
 * Turns touch events into presses and releases around one flag, isFocus, kept in the button's
 * object data: "began" starts a press, and "ended" leads to a release only while that flag still
 * stands. Scrolling, moving out, a cancelled touch or reset() can end the press earlier. trigger()
 * sends its events through the same listener as real touches. Work that has to wait sits in
 * deferred_, where each entry pairs a timer with a screen lock, so finalize() can cancel the one
 * and release the other.
 */
#include "lib/ui/_BASE_BUTTON.hpp"

#include <cmath>

#include "engine/display/group.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// A move of this many content units in either axis hands a scroll-enabled button's touch on.
constexpr double kScrollSlop = 2;

}  // namespace

bool BaseButton::isFocus() const {
  const ObjectData* d = findObjectData(*this);
  return d && d->isFocus;
}

void BaseButton::setupCore() {
  // The press and unfocus steps (focus/unfocus of lib/display) call the handlers kept on the
  // object; they read `opt` at each call, so a kind or caller may replace them later.
  ObjectData& data = objectData(*this);
  data.onPress = [this](eng::TouchEvent& e) {
    if (opt.onPress) opt.onPress(e);
  };
  data.onCancel = [this](eng::TouchEvent& e) {
    if (opt.onCancel) opt.onCancel(e);
  };
  addListener("touch", [this](eng::Event& e) {
    auto* touch = e.as<eng::TouchEvent>();
    return touch ? onTouch(*touch) : true;
  });
  // Only a button with isAutoCancel off needs the scene, since its release leaves the pressed look
  // in place until reset() runs on beforeEnter. The listener is already installed, so touches work
  // even when no scene is found.
  if (opt.isAutoCancel.value_or(true)) return;
  Storyboard* board = findStoryboard();
  ScenePtr scene = board ? board->getCallerScene() : nullptr;
  if (!scene) {
    ps("[_BASE_BUTTON] no scene is being built: the pressed look is not reset on beforeEnter");
    return;
  }
  board->registerAutoTrigger({"beforeEnter"}, std::static_pointer_cast<BaseButton>(shared_from_this()), scene);
}

bool BaseButton::onTouch(eng::TouchEvent& e) {
  e.target = this;
  switch (e.phase) {
    case eng::TouchPhase::Began:
      if (isFocus()) return true;
      if (e.tutor) uiCore().tutorRelease = e.tutor;
      morvane::focus(e);
      return true;
    case eng::TouchPhase::Moved:
      if (opt.isScrollEnabled.value_or(false)) {
        // Distance is measured per axis from where the touch began: a start at x 100 is handed on
        // at 102 but not at 101. Either way the move-out test below is skipped.
        if (std::abs(e.x - e.startX) >= kScrollSlop || std::abs(e.y - e.startY) >= kScrollSlop) handOn(e);
        return true;
      }
      if (isFocus()) {
        const eng::Point m = opt.contentBounds.value_or(eng::Point{0, 0});
        if (!hitTest(e.x, e.y, contentBounds(), Margin{m.x, m.y})) morvane::unfocus(e);
      }
      return true;
    case eng::TouchPhase::Ended:
      if (!isFocus()) return true;
      if (opt.isAutoCancel.value_or(true)) {
        morvane::unfocus(e);
      } else {
        // Ends the press without calling unfocus(), so the pressed look stays; the touch focus
        // then has to be freed by hand.
        objectData(*this).isFocus = false;
        eng::stage().setTouchFocus(nullptr);
      }
      if (!isVisible()) {
        morvane::unfocus(e);
        return true;
      }
      if (opt.onRelease && opt.clickDelay) {
        // The event is copied because the step runs after this handler has returned.
        defer(*opt.clickDelay, holdScreenLock(), [ev = e](BaseButton& b) mutable { b.fireRelease(ev); });
      } else {
        fireRelease(e);
      }
      return true;
    case eng::TouchPhase::Cancelled:
      if (isFocus()) morvane::unfocus(e);
      return true;
  }
  return true;
}

void BaseButton::handOn(eng::TouchEvent& e) {
  morvane::unfocus(e);
  eng::Group* p1 = parent();
  eng::Group* p2 = p1 ? p1->parent() : nullptr;
  eng::Group* p3 = p2 ? p2->parent() : nullptr;
  if (auto* taker = dynamic_cast<HasTakeFocus*>(p3)) taker->takeFocus(e);
  else if (p1) eng::stage().setTouchFocus(p1->shared_from_this());
}

void BaseButton::fireRelease(eng::TouchEvent& e) {
  if (opt.onRelease) opt.onRelease(e);
  // Emptied before the call, so the handler runs once and may store a new one without losing it.
  if (auto tutor = std::exchange(uiCore().tutorRelease, nullptr)) tutor(e);
}

void BaseButton::reset() {
  objectData(*this).isFocus = false;
  unfocus();
}

void BaseButton::trigger(double delayMs) {
  ScreenLock lock = holdScreenLock();
  eng::TouchEvent began;
  began.phase = eng::TouchPhase::Began;
  began.timeMs = eng::engine().nowMs();
  began.target = this;
  dispatch(began);
  eng::stage().setTouchFocus(nullptr);
  // If reset() runs during the delay, this "ended" finds no press and onRelease does not fire. A
  // release with a clickDelay takes its own lock before this one is given back, so input stays
  // locked throughout.
  defer(delayMs, std::move(lock), [](BaseButton& b) {
    eng::TouchEvent ended;
    ended.phase = eng::TouchPhase::Ended;
    ended.timeMs = eng::engine().nowMs();
    ended.target = &b;
    b.dispatch(ended);
  });
}

void BaseButton::defer(double ms, ScreenLock lock, std::function<void(BaseButton&)> step) {
  const int id = ++lastDeferred_;
  Deferred& d = deferred_[id];
  d.lock = std::move(lock);
  std::weak_ptr<BaseButton> weak = std::static_pointer_cast<BaseButton>(shared_from_this());
  d.timer = timer::delay(ms, [weak, id, step = std::move(step)](const eng::TimerEvent&) {
    auto self = weak.lock();
    if (!self || self->isRemoved()) return;  // finalize gave the lock back
    auto it = self->deferred_.find(id);
    if (it == self->deferred_.end()) return;
    // Taken out of the map before the step runs, because the step may defer more work or finalize
    // the button, which clears the map.
    Deferred held = std::move(it->second);
    self->deferred_.erase(it);
    step(*self);
    held.lock.release();  // after the step: the step runs with input still locked
  });
}

void BaseButton::finalize() {
  if (Storyboard* board = findStoryboard()) board->removeAutoTrigger(this);
  for (auto& [id, d] : deferred_) {
    timer::cancel(d.timer);
    d.lock.release();
  }
  deferred_.clear();
}

void placeButton(const std::shared_ptr<BaseButton>& button) {
  SetOptions applied = button->opt.set;  // `set` writes resolved values into what it is given
  applied.onPress = applied.onRelease = applied.onCancel = {};  // the core handles the touches
  defaultParentOf(applied);
  set(eng::DisplayPtr(button), applied);
}

std::shared_ptr<BaseButton> BASE_BUTTON(ButtonOptions options) {
  // A clickDelay of 0 differs from none: onRelease still goes through a timer instead of running
  // inside the "ended" event.
  if (!options.clickDelay) options.clickDelay = 0;
  if (!options.isAutoCancel) options.isAutoCancel = true;
  if (!options.isScrollEnabled) options.isScrollEnabled = false;
  return makeButton<BaseButton>(std::move(options));
}

}  // namespace morvane
