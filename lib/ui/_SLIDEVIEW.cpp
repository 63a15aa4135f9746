/*
 * Shows one page of a row and moves to a neighbour by drag, flick or call. `pageList` maps page
 * numbers to groups: the active page rests at x 0, its neighbours at -_W and +_W, and a finished
 * slide reuses the group that is now two pages away. Touches on the background reach `touch`,
 * which drags the pages and at release picks moveNext, movePrev or moveCancel. `isTween` bars a
 * second motion while one runs, and `motion_` lets a completion recognise that its motion has been
 * superseded. The factory makes no pages; `init` does, and can be called again to start afresh.
 */
#include "lib/ui/_SLIDEVIEW.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/engine.hpp"
#include "lib/timing.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"

namespace morvane {

namespace {

constexpr double kDragStart = 8;    // points a finger moves before the pages follow it
constexpr double kFlickSpeed = 0.2;  // points per ms, averaged over the whole touch

// An empty page marks the end of the row: its onRender put nothing in it. A missing page gives
// false, so callers that need a page test for null as well.
bool isEmptyPage(const std::shared_ptr<eng::Group>& page) { return page && page->childCount() == 0; }

}  // namespace

std::shared_ptr<SlideView> SLIDEVIEW(SlideViewOptions o) {
  auto v = std::make_shared<SlideView>();
  // The first one given counts: `width`, `w`, `wh`, then the screen width.
  v->opt.width = o.width ? *o.width : o.w ? *o.w : o.wh.value_or(W());
  v->opt.height = o.height ? *o.height : o.h ? *o.h : o.wh.value_or(400);
  const ColorValue& colour = o.background.present() ? o.background : o.bg;
  v->opt.bg = engColorOf(colour).value_or(eng::Color{50 / 255.0, 50 / 255.0, 50 / 255.0, 1});
  v->opt.speed = o.speed;
  v->opt.easing = o.easing ? o.easing : eng::easing::outSine;
  v->opt.isScrollEventEnabled = o.isScrollEventEnabled;

  v->background = std::make_shared<eng::Rect>(v->opt.width, v->opt.height);
  v->background->setFillColor(v->opt.bg);
  // The background takes the view's touches, so it stays hit-testable even when `showBackground`
  // leaves it invisible.
  v->background->setHitTestable(true);
  v->background->setVisible(o.showBackground);
  v->insert(v->background);
  v->view = std::make_shared<eng::Group>();
  v->insert(v->view);

  SetOptions& s = o.set;
  // Size and colour are already in `opt` and on the background; cleared here, they are not applied
  // to the group too.
  s.width = s.height = s.wh = s.w = s.h = std::nullopt;
  s.bg = s.fillColor = {};
  defaultParentOf(s);
  set(v, std::move(s));
  v->wakeup();
  return v;
}

void SlideView::send(const SlideCallback& fn, SlideEvent e) {
  if (!fn) return;
  e.target = this;
  fn(e);
}

std::shared_ptr<eng::Group> SlideView::getPage(int idx) const {
  auto it = pageList.find(idx);
  return it == pageList.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- pages

// The neighbour of page i on that side (-1 previous, +1 next): the group that is there, else the
// far group of the other side handed over, else a new one; then placed at -_W or +_W.
void SlideView::prepare(int i, int side) {
  const int idx = i + side;
  std::shared_ptr<eng::Group> page = getPage(idx);
  if (!page) {
    // After a slide from page 3 to 4, prepare(4, +1) wants page 5 and takes the group of page 2 (4
    // - 2). That group still has its old children, so onRender has to replace them.
    if (auto far = getPage(i - 2 * side)) {
      page = far;
      pageList.erase(i - 2 * side);
    } else {
      page = std::make_shared<eng::Group>();
      view->insert(page);
    }
    // Entered in the list before onRender, so a callback that asks getPage for this index finds
    // the group.
    pageList[idx] = page;
    view->toFront(page.get());
    send(onRender, {.idx = idx, .group = page});
  }
  page->setX(side * W());
}

// Starts over at page i. The active page is rendered before its neighbours, and onSlideStop comes
// last, when all three are in place.
void SlideView::init(int i) {
  clear();
  auto page = std::make_shared<eng::Group>();
  view->insert(page);
  pageList[i] = page;
  activePageIdx = i;
  lastScrollX_ = 0;
  send(onRender, {.idx = i, .group = page});
  send(onSlideStart, {.idx = i, .group = page, .time = opt.speed});
  prepare(i, -1);
  prepare(i, +1);
  send(onSlideStop, {.idx = i, .group = getPage(i)});
}

void SlideView::clear() {
  // Raising the counter disarms completions still to come. They would have reset `isTween` and
  // released the lock, so both are done here instead.
  ++motion_;
  for (const eng::TweenHandle& t : tweens_) transition::cancel(t);
  tweens_.clear();
  isTween = false;
  cancelLock_.release();
  removeAllChildren(view.get());
  pageList.clear();
}

// ---------------------------------------------------------------- slides

void SlideView::moveNext() { slide(+1); }
void SlideView::movePrev() { slide(-1); }

void SlideView::slide(int direction) {
  if (isTween) return;
  const int from = activePageIdx, to = from + direction;
  std::shared_ptr<eng::Group> target = getPage(to), active = getPage(from);
  // At the end of the row the call does nothing, and no event is sent.
  if (!target || isEmptyPage(target)) return;
  isTween = true;
  const int motion = ++motion_;
  tweens_.clear();
  send(onSlideStart, {.idx = to, .group = target, .time = opt.speed});
  // Going forward, the active page leaves to -_W while the target comes in to 0; going back, it
  // leaves to +_W.
  const double out = direction > 0 ? -W() : W();
  if (active)
    tweens_.push_back(transition::play(active, TransitionParams{.x = out, .time = opt.speed, .easing = opt.easing}));
  auto done = [weak = weakSelf(), motion, from, to, direction, out] {
    auto self = weak.lock();
    if (!self || self->motion_ != motion) return;
    self->tweens_.clear();
    // The index changes only once the slide is over, so until then frameStep reports the outgoing
    // page.
    self->activePageIdx = to;
    self->prepare(to, direction);
    // The outgoing page's final position; sent even with `isScrollEventEnabled` off, which governs
    // the frame listener alone.
    self->send(self->onScroll, {.idx = from, .x = out});
    self->send(self->onSlideStop, {.idx = to, .group = self->getPage(to)});
    // Cleared last, so a moveNext or movePrev called from the callbacks above is ignored.
    self->isTween = false;
  };
  tweens_.push_back(
      transition::play(target, TransitionParams{.x = 0, .time = opt.speed, .easing = opt.easing, .onComplete = done}));
}

void SlideView::moveCancel() {
  if (isTween) return;  // a running slide or cancel keeps its own moves
  isTween = true;
  const int motion = ++motion_;
  // Held until `finish` or `clear` releases it.
  cancelLock_ = holdScreenLock();
  tweens_.clear();
  // Shared by the tweens' completions: with three pages it counts 3, 2, 1, 0, and the last one to
  // end runs `finish`.
  auto pending = std::make_shared<int>(0);
  auto finish = [weak = weakSelf(), motion] {
    auto self = weak.lock();
    if (!self || self->motion_ != motion) return;
    self->tweens_.clear();
    if (auto page = self->getPage(self->activePageIdx)) self->send(self->onScroll, {.idx = self->activePageIdx, .x = 0});
    self->isTween = false;
    self->cancelLock_.release();
  };
  const std::pair<int, double> places[] = {{activePageIdx - 1, -W()}, {activePageIdx, 0}, {activePageIdx + 1, W()}};
  for (const auto& [idx, x] : places) {
    std::shared_ptr<eng::Group> page = getPage(idx);
    if (!page) continue;
    ++*pending;
    tweens_.push_back(transition::play(page, TransitionParams{.x = x,
                                                              .time = opt.speed,
                                                              .easing = eng::easing::inOutQuad,
                                                              .onComplete = [pending, finish] {
                                                                if (--*pending == 0) finish();
                                                              }}));
  }
  // With no pages no tween would ever call `finish`, and `isTween` and the lock would stay set.
  if (*pending == 0) finish();
}

// ---------------------------------------------------------------- touches and frames

void SlideView::dropTouch() {
  if (!isFocus) return;
  isFocus = false;
  eng::Stage& stage = eng::stage();
  // The focus is given back only while the background still holds it, so one taken by another
  // object is left alone.
  if (stage.touchFocus() == background) stage.setTouchFocus(nullptr);
}

bool SlideView::touch(eng::TouchEvent& e) {
  switch (e.phase) {
    case eng::TouchPhase::Began:
      if (isFocus) return true;
      eng::stage().setTouchFocus(background, e.id);
      isFocus = true;
      startX_ = prevX_ = e.x;
      touchTime_ = e.timeMs;
      dragStarted_ = false;
      lastStep_ = 0;
      return true;
    case eng::TouchPhase::Moved: {
      if (!isFocus || isTween) return true;
      if (!dragStarted_) {
        if (std::abs(e.x - startX_) < kDragStart) {
          // Keeps following the finger below the threshold, so the first real step is the latest
          // move and not a jump of 8 points or more.
          prevX_ = e.x;
          return true;
        }
        dragStarted_ = true;
      }
      double step = e.x - prevX_;
      prevX_ = e.x;
      // Resistance at the ends: with an empty previous page, a move of 12 points to the right
      // shifts the pages by 6.
      if (step > 0 ? isEmptyPage(getPage(activePageIdx - 1)) : isEmptyPage(getPage(activePageIdx + 1))) step /= 2;
      lastStep_ = step;
      for (int idx : {activePageIdx - 1, activePageIdx, activePageIdx + 1})
        if (auto page = getPage(idx)) page->setX(page->x() + step);
      return true;
    }
    case eng::TouchPhase::Ended: {
      if (!isFocus) return true;
      if (isTween) {  // the slide goes on; the touch is given up
        dropTouch();
        return true;
      }
      const double distance = e.x - startX_;
      const double elapsed = e.timeMs - touchTime_;
      dropTouch();
      if (distance == 0) return true;
      // 60 points left in 200 ms give -0.3, a flick to the next page; 300 points in 2000 ms give
      // -0.15, and the pages go back however far they were dragged. With no time elapsed the speed
      // is infinite in the drag's direction, which counts as a flick.
      const double speed = elapsed > 0 ? distance / elapsed
                                       : std::copysign(std::numeric_limits<double>::infinity(), distance);
      const auto next = getPage(activePageIdx + 1), prev = getPage(activePageIdx - 1);
      if (speed < -kFlickSpeed && next && !isEmptyPage(next)) moveNext();
      else if (speed > kFlickSpeed && prev && !isEmptyPage(prev)) movePrev();
      else moveCancel();
      return true;
    }
    case eng::TouchPhase::Cancelled:
      if (!isFocus) return true;
      dropTouch();
      moveCancel();  // nothing during a slide: it keeps its own moves
      return true;
  }
  return true;
}

// Drags and tweens both change the active page's x, so comparing it with the last reported value
// catches either and stays silent at rest.
void SlideView::frameStep() {
  auto page = getPage(activePageIdx);
  if (!page || page->x() == lastScrollX_) return;
  lastScrollX_ = page->x();
  send(onScroll, {.idx = activePageIdx, .x = lastScrollX_});
}

// Gives up the touch and both listeners but leaves running tweens alone; `clear` is what cancels
// those. Exchanging the ids for 0 marks them as removed.
void SlideView::sleep() {
  if (isSleeping) return;
  isSleeping = true;
  dropTouch();
  if (touchListener_) background->removeListener(std::exchange(touchListener_, 0));
  if (frameListener_) eng::engine().removeFrame(std::exchange(frameListener_, 0));
}

void SlideView::wakeup() {
  if (!isSleeping) return;
  isSleeping = false;
  // The weak pointer keeps the listener from holding the view alive; once the view is gone the
  // touch is simply consumed.
  touchListener_ = background->addListener("touch", [weak = weakSelf()](eng::Event& e) {
    auto self = weak.lock();
    auto* t = e.as<eng::TouchEvent>();
    return self && t ? self->touch(*t) : true;
  });
  if (opt.isScrollEventEnabled)
    frameListener_ = eng::engine().onFrame([weak = weakSelf()](const eng::FrameEvent&) {
      if (auto self = weak.lock()) self->frameStep();
    });
}

// `sleep` detaches the view from input and frames first, then `clear` cancels the tweens and frees
// a lock still held by a cancel.
void SlideView::onFinalize() {
  sleep();
  clear();
}

}  // namespace morvane
