/*
 * Implements a vertically scrolling view with dragging, gliding, taps, rows rendered on demand and
 * a remembered position. Rows live in groupItem inside the moving content, whose y is 0 at the top
 * and negative further down. Touches arrive in handle, which drags the content and leaves a
 * velocity; frameStep then measures if needed, advances the glide and renders or erases rows. The
 * frame and background listeners exist only between wakeup and sleep. User callbacks may remove
 * the view, so steps that go on after one hold a reference and check isRemoved again.
 */
#include "lib/ui/_SCROLLVIEW.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/easing.hpp"
#include "lib/color.hpp"
#include "lib/side_table.hpp"
#include "lib/timing.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

// ---------------------------------------------------------------- row records

namespace {

SideTable<RowRecord>& rows() { return sideTable<RowRecord>(); }

// Only groups (and the kinds derived from them) take part in virtualised rendering.
bool isGroup(const eng::DisplayObject& row) {
  const eng::DisplayKind k = row.kind();
  return k == eng::DisplayKind::Group || k == eng::DisplayKind::Container || k == eng::DisplayKind::Stage;
}


}  // namespace

RowRecord& rowRecord(eng::DisplayObject& row) { return rows().get(row); }
const RowRecord* findRowRecord(const eng::DisplayObject& row) { return rows().find(row); }

// ---------------------------------------------------------------- construction

ScrollView::ScrollView(double width, double height, ScrollViewOptions options)
    : eng::Container(width, height), opt(std::move(options)) {
  isScrollEventEnabled = opt.isScrollEventEnabled;
  scrollEventThrottle = opt.scrollEventThrottle;
  // These three are distances from the window's centre to a row's y. Between marginDelayedRender
  // and marginErase a row is neither drawn nor erased, so one hovering near a limit does not flip
  // back and forth.
  marginRender = opt.marginRender.value_or(CY());
  marginDelayedRender = opt.marginDelayedRender.value_or(H());
  marginErase = opt.marginErase.value_or(H() * 2);
  delayedRenderDelay = opt.delayedRenderDelay;
  onStop = opt.onStop;
  onScroll = opt.onScroll;
  onTouchStart = opt.onTouchStart;
  onTouchCancel = opt.onTouchCancel;
  onTouchEnd = opt.onTouchEnd;
  onRenderItem = opt.onRenderItem;
  onEraseItem = opt.onEraseItem;

  _background = std::make_shared<eng::Rect>(width, height);
  // Switched on apart from visibility, because the touch listener and the stage's touch focus both
  // hang on this rectangle.
  _background->setHitTestable(true);
  _background->setVisible(opt.showBackground);
  const std::optional<Color> colour = opt.background.present() ? COLOR(opt.background.value) : std::nullopt;
  const Color fill = colour.value_or(Color{0, 0, 0, 1});
  _background->setFillColor({fill.r, fill.g, fill.b, fill.a});
  // The base insert is named explicitly: the view's own insert would put the object into
  // groupItem, which does not exist yet.
  eng::Container::insert(_background);

  _view = std::make_shared<ScrollContent>();
  _view->_width = width;
  _view->_height = height;
  eng::Container::insert(_view);
  groupItem = std::make_shared<eng::Group>();
  // Moves the row origin from the centre to the top left corner. In a 300 × 400 view a row at (0,
  // 0) lies 150 left of the centre and 200 above it.
  groupItem->setPosition(-width / 2, -height / 2);
  _view->insert(groupItem);

  // Added to the view rather than to the moving content, so what it holds stays in place during a
  // scroll.
  groupFix = std::make_shared<eng::Group>();
  _view->_groupFix = groupFix;
  eng::Container::insert(groupFix);
  setScrollHeight();
}

std::shared_ptr<ScrollView> SCROLLVIEW(ScrollViewOptions options) {
  Storyboard& board = storyboard();
  const double w = options.width.value_or(W()), h = options.height.value_or(H());
  double x = options.x, y = options.y;
  // An alignment replaces the given y. With H() 800 and h 600, bottom gives 100 and top gives
  // -100.
  if (options.align == "bottom") y = (H() - h) / 2;
  else if (options.align == "top") y = -(H() - h) / 2;
  eng::Group* parent = options.parent ? options.parent : defaultParent();
  ScenePtr scene = options.scene ? options.scene : board.getCallerScene();

  // Copied before options is moved into the view. The placement and size fields are cleared
  // because they are already worked out above, and set runs after setPosition and could override
  // it.
  SetOptions props = options.props;
  props.top = props.left = props.bottom = props.right = std::nullopt;
  props.x = props.y = props.w = props.h = props.wh = props.width = props.height = std::nullopt;
  props.xy = std::nullopt;
  props.parent = parent;
  props.id = options.id;

  auto view = std::make_shared<ScrollView>(w, h, std::move(options));
  view->opt.scene = nullptr;  // the scene owns the view, not the other way round
  view->board_ = &board;
  // The view owns the content and the content owns this listener; a strong pointer here would
  // close the circle and keep the view alive for good.
  view->_view->_listener = [weak = view->weakSelf()](eng::Event& e) {
    if (auto self = weak.lock()) return self->handle(e);
    return false;
  };
  view->setPosition(x, y);
  set(view, props);

  if (view->opt.isKeepPosition) {
    ScenePtr keyScene = scene ? scene : board.activeScene;
    if (keyScene && !keyScene->id().empty() && view->opt.id && !view->opt.id->empty()) {
      // Both ids must be non-empty, else the key stays empty and nothing is stored in TMP. Scene
      // "shop" with view "list" gives "shop.list.yScroll". The value is only read here; init moves
      // the content.
      view->lastPositionYId = keyScene->id() + "." + *view->opt.id + ".yScroll";
      view->loadPosition();
    }
  }
  try {
    board.registerAutoTrigger({"afterEnter", "beforeExit", "onDestroy", "onSleep", "onWakeup"}, view, scene);
  } catch (const ProgrammingError&) {
    view->removeSelf();  // a half-made view stays nowhere
    throw;
  }
  return view;
}

eng::DisplayPtr SCROLLVIEW(const Json& o, eng::Group* parent) {
  ScrollViewOptions v;
  v.parent = parent;
  v.id = textOption(o, "id");
  v.x = numberOption(o, "x").value_or(0);
  v.y = numberOption(o, "y").value_or(0);
  v.width = firstNumber(o, {"width", "w", "wh"});
  v.height = firstNumber(o, {"height", "h", "wh"});
  v.align = textOption(o, "align").value_or("");
  v.showBackground = flagOption(o, "showBackground").value_or(false);
  v.background = colorOption(o, "background");
  v.showScrollbar = flagOption(o, "showScrollbar").value_or(false);
  if (auto it = o.find("scrollbar"); it != o.end() && it->is_object())
    v.scrollbar = {.width = numberOption(*it, "width"), .alpha = numberOption(*it, "alpha")};
  v.isScrollEventEnabled = flagOption(o, "isScrollEventEnabled").value_or(false);
  v.scrollEventThrottle = numberOption(o, "scrollEventThrottle").value_or(0.5);
  v.friction = numberOption(o, "friction");
  v.maxVelocity = numberOption(o, "maxVelocity");
  v.timeSnapBack = numberOption(o, "timeSnapBack");
  v.maxMovementY = numberOption(o, "maxMovementY");
  v.isKeepPosition = flagOption(o, "isKeepPosition").value_or(false);
  v.onReleaseDelay = numberOption(o, "onReleaseDelay").value_or(100);
  v.lazyDrawDelay = numberOption(o, "lazyDrawDelay").value_or(300);
  v.delayedRenderDelay = numberOption(o, "delayedRenderDelay").value_or(10);
  v.marginRender = numberOption(o, "marginRender");
  v.marginDelayedRender = numberOption(o, "marginDelayedRender");
  v.marginErase = numberOption(o, "marginErase");
  v.props = restOptions(o,
                        {"id", "x", "y", "top", "left", "width", "height", "w", "h", "wh", "align", "showBackground",
                         "background", "showScrollbar", "scrollbar", "isScrollEventEnabled", "scrollEventThrottle",
                         "friction", "maxVelocity", "timeSnapBack", "maxMovementY", "isKeepPosition",
                         "onReleaseDelay", "lazyDrawDelay", "delayedRenderDelay", "marginRender",
                         "marginDelayedRender", "marginErase", "scene"},
                        parent);
  return SCROLLVIEW(std::move(v));
}

// ---------------------------------------------------------------- rows

void ScrollView::insert(const eng::DisplayPtr& row) { insertChild(row, std::nullopt); }
void ScrollView::insert(int index1, const eng::DisplayPtr& row) { insertChild(row, index1); }

void ScrollView::insertChild(const eng::DisplayPtr& row, std::optional<int> index1) {
  if (!row) return;
  if (index1) groupItem->insert(*index1, row);
  else groupItem->insert(row);
  // A row that goes away changes the content height just as a new one does. The reference is weak,
  // so a row that outlives the view does not hold it.
  row->addListener("finalize", [weak = weakSelf()](eng::Event&) {
    if (auto self = weak.lock()) self->measureFlag_ = true;
    return false;
  });
  // Measuring is put off to the next frame or contentHeight call, so a long run of inserts costs a
  // single measurement.
  measureFlag_ = true;
}

eng::DisplayPtr ScrollView::find(const std::string& key, const Json& value) const {
  // Scans in child order and returns the first match; rows without a record or with non-object
  // data are passed over.
  for (const eng::DisplayPtr& row : groupItem->children()) {
    const RowRecord* r = findRowRecord(*row);
    if (!r || !r->data.is_object()) continue;
    auto it = r->data.find(key);
    if (it != r->data.end() && *it == value) return row;
  }
  return nullptr;
}

// ---------------------------------------------------------------- measuring and position

void ScrollView::setScrollHeight() {
  ScrollContent& v = *_view;
  const double h = height();
  // The content counts as at least as tall as the window. For a window of 400, content of 1000
  // gives an upperLimit of -600, while content of 300 gives 0 and therefore no scroll range.
  v._scrollHeight = std::max(v.height(), h);
  v.bottomLimit = 0;
  v.upperLimit = h - v._scrollHeight;
  if (opt.showScrollbar) {
    if (v._scrollBar) {
      // The bar is rebuilt on each measurement, and its tween is stopped first so that it does not
      // go on animating a detached bar.
      eng::cancelTween(v._scrollBar->_tween);
      v._scrollBar->removeSelf();
      v._scrollBar = nullptr;
    }
    if (v._scrollHeight > h) {
      v._scrollBar = createScrollBar(v, opt.scrollbar);
      v._scrollBar->repositionY();
    }
  }
  // Worked out again here because the result depends on the content height just measured.
  const GlideParameters p = glideParameters(
      h, v._scrollHeight, CY(),
      {.friction = opt.friction, .maxVelocity = opt.maxVelocity, .timeSnapBack = opt.timeSnapBack,
       .maxMovementY = opt.maxMovementY});
  v.friction = p.friction;
  v.maxVelocity = p.maxVelocity;
  v.timeSnapBack = p.timeSnapBack;
  v.maxMovementY = p.maxMovementY;
}

double ScrollView::contentHeight() {
  // Lets callers get the right height straight after an insert, without waiting for a frame.
  if (measureFlag_) {
    setScrollHeight();
    measureFlag_ = false;
  }
  return _view->_scrollHeight;
}

double ScrollView::clampToContent(double y) {
  const double h = height(), content = contentHeight();
  // Content no taller than the window has one valid position. Otherwise, with h 400 and content
  // 1000, -800 becomes -600 and 50 becomes 0.
  if (content <= h) return 0;
  return std::clamp(y, h - content, 0.0);
}

std::pair<double, double> ScrollView::savePosition(std::optional<double> x, std::optional<double> y) {
  const double px = x.value_or(_view->x());
  // The clamp keeps an overshoot past either end from being remembered. x is returned as it is and
  // not stored.
  const double py = clampToContent(y.value_or(_view->y()));
  lastPositionY = py;
  if (!lastPositionYId.empty()) TMP()[lastPositionYId] = py;
  return {px, py};
}

double ScrollView::loadPosition() {
  if (lastPositionYId.empty()) return 0;
  const Json& tmp = TMP();
  auto it = tmp.is_object() ? tmp.find(lastPositionYId) : tmp.end();
  // A missing or non-numeric entry counts as the top. Only the field is set; the content does not
  // move.
  lastPositionY = it != tmp.end() && it->is_number() ? it->get<double>() : 0;
  return lastPositionY;
}

void ScrollView::scrollTo(ScrollToParams p) {
  // finish runs user callbacks that may drop the last outside reference to the view.
  auto keep = shared_from_this();
  const double h = height(), content = contentHeight();
  double x = p.x.value_or(_view->x()), y = p.y.value_or(_view->y());
  // pos overrides y, except that center reads y as the content point to bring to the middle: h 400
  // and y 500 give -300, while y 100 would give 100 and is cut to 0.
  if (p.pos == "top") y = 0;
  else if (p.pos == "bottom") y = std::min(h - content, 0.0);
  else if (p.pos == "center") y = std::min(h / 2 - y, 0.0);
  else if (p.pos == "left" || p.pos == "right") x = 0;  // the content is as wide as the window
  if (p.keepLimit) y = clampToContent(y);
  // Set to the destination before any animation starts, so that lazyDraw measures distances from
  // where the view will be.
  lastPositionY = y;

  eng::cancelTween(scrollTween_);
  scrollTween_ = nullptr;
  // Shared by the immediate and the animated path. The tween may end after the view is gone, hence
  // the weak reference and the check. onStop fires before onComplete.
  auto finish = [weak = weakSelf(), onComplete = std::move(p.onComplete)] {
    auto self = weak.lock();
    if (!self || self->isRemoved()) return;
    self->_view->_velocity = 0;
    eng::Event stop("stop");
    stop.data = {{"y", self->_view->y()}};
    self->handle(stop);
    if (onComplete) onComplete();
  };
  // Without a time, finish and its callbacks run before scrollTo returns.
  if (p.time <= 0) {
    _view->setPosition(x, y);
    finish();
    return;
  }
  // A running glide would fight the animation.
  _view->_updateRuntime = false;
  _view->_velocity = 0;
  scrollTween_ = eng::tweenTo(_view, {.x = x, .y = y, .timeMs = p.time, .easing = eng::easing::inOutQuad,
                                      .onComplete = std::move(finish)});
}

// ---------------------------------------------------------------- lifecycle

void ScrollView::resetMotion() {
  _view->_trackVelocity = false;
  _view->_updateRuntime = false;
  _view->_velocity = 0;
  // touchBegan takes a touch during a glide as a mere stop, so this must be true for the next
  // touch to be able to become a tap.
  isScrollStop = true;
}

void ScrollView::dropTouch() {
  eng::cancelTimer(pressTimer_);
  pressTimer_ = nullptr;
  eng::cancelTimer(releaseTimer_);
  releaseTimer_ = nullptr;
  // Cancelling the release timer also cancels its unlock, so the screen lock has to be given back
  // here.
  if (releaseLock_) releaseLock_->release();
  releaseLock_ = nullptr;
  activeTarget.reset();
  _view->_direction.reset();
  if (touchId_) {
    eng::Stage& st = eng::stage();
    // Focus is cleared only while the background still holds it; another object may have taken it
    // since.
    if (st.touchFocus() == _background) st.setTouchFocus(nullptr);
  }
  touchId_.reset();
}

void ScrollView::wakeup() {
  // A repeated call must not add a second pair of listeners, which would run each frame and touch
  // twice.
  if (!isSleeping || isRemoved()) return;
  isSleeping = false;
  resetMotion();
  frameListener_ = eng::engine().onFrame([weak = weakSelf()](const eng::FrameEvent& e) {
    if (auto self = weak.lock()) self->frameStep(e);
  });
  backgroundListener_ = _background->addListener("touch", [weak = weakSelf()](eng::Event& e) {
    if (auto self = weak.lock()) return self->handle(e);
    return false;
  });
}

void ScrollView::sleep() {
  if (isSleeping) return;
  isSleeping = true;
  resetMotion();
  if (frameListener_) eng::engine().removeFrame(frameListener_);
  frameListener_ = 0;
  if (backgroundListener_) _background->removeListener(backgroundListener_);
  backgroundListener_ = 0;
  // A touch under way ends here; a tap already released still gets its onTouchEnd and unlock.
  eng::cancelTimer(pressTimer_);
  pressTimer_ = nullptr;
  // A held lock means that a released tap still waits for its timer, which compares activeTarget
  // with the tapped row; clearing it now would lose the onTouchEnd.
  if (!releaseLock_) activeTarget.reset();
  if (touchId_ && eng::stage().touchFocus() == _background) eng::stage().setTouchFocus(nullptr);
  touchId_.reset();
  if (opt.isKeepPosition) savePosition();
}

void ScrollView::beforeExit(Scene& scene) {
  sleep();
  // Queued draws are cancelled only when the scene is removed automatically; otherwise they still
  // run while the view sleeps.
  if (scene.isAutoRemove) clearLazyDrawHandler();
  // sleep returns early if the view already slept, so the position is saved here as well.
  if (opt.isKeepPosition) savePosition();
}

void ScrollView::clearLazyDrawHandler() {
  for (const eng::TimerHandle& t : lazyDraws_) eng::cancelTimer(t);
  lazyDraws_.clear();
  // Rows whose render was cancelled count as not drawn, so a later pass draws them.
  for (const PendingRender& p : pendingRenders_) {
    eng::cancelTimer(p.timer);
    if (auto row = p.row.lock())
      if (RowRecord* r = rows().find(*row); r && r->renderStatus == 1) r->renderStatus = 0;
  }
  pendingRenders_.clear();
  // Cancelled timers never reach the line that lowers this count, and a leftover count would
  // lengthen later delays.
  counterDelayedRender = 0;
}

void ScrollView::clear() {
  auto keep = shared_from_this();
  // Timers, touch and motion end before the rows go, so nothing queued reaches a row that is being
  // removed.
  clearLazyDrawHandler();
  dropTouch();
  resetMotion();
  if (auto& bar = _view->_scrollBar) {
    eng::cancelTween(bar->_tween);
    bar->_tween = nullptr;
    bar->setAlpha(0);
  }
  eng::cancelTween(scrollTween_);
  scrollTween_ = nullptr;
  removeAllChildren(groupItem.get());
  setScrollHeight();
  // Removed rows raise the flag through their finalize listeners, but the measurement just made
  // already covers them.
  measureFlag_ = false;
  _view->setPosition(0, 0);
}

void ScrollView::onFinalize() {
  clearLazyDrawHandler();
  dropTouch();  // gives back a pending release lock
  eng::cancelTween(scrollTween_);
  // The view can be finalised after the engine is gone, so the engine is touched only if it still
  // exists.
  if (frameListener_ && eng::hasEngine()) eng::engine().removeFrame(frameListener_);
  frameListener_ = 0;
  if (board_) board_->removeAutoTrigger(this);
}

void ScrollView::init() {
  auto keep = shared_from_this();
  if (opt.isKeepPosition) {
    const double y = loadPosition();
    if (y < 0) {
      // The content may be shorter than when the position was saved: a stored -900 with h 400 and
      // content 1000 is restored as -600.
      const double at = clampToContent(y);
      lastPositionY = at;
      _view->setY(at);
    }
  }
  // Both notifications fire even if nothing moved, which gives listeners the starting position.
  fireStop();
  fireScroll(0);
  // Draws only rows within marginRender; those in the delayed band are left to the frame passes.
  if (onRenderItem) delayedRender(true);
}

// ---------------------------------------------------------------- notifications

void ScrollView::fireStop() {
  if (onStop) onStop({.target = this, .x = _view->x(), .y = _view->y(), .velocity = 0});
}

void ScrollView::fireScroll(double velocity) {
  if (onScroll) onScroll({.target = this, .x = _view->x(), .y = _view->y(), .velocity = velocity});
}

// ---------------------------------------------------------------- touches

bool ScrollView::touch(eng::TouchEvent& event) {
  if (isSleeping) return false;
  // Remembers the touched row weakly, so it may disappear during the press. The view's own touch
  // steps then decide whether this becomes a tap.
  if (event.phase == eng::TouchPhase::Began && event.target)
    activeTarget = event.target->weak_from_this();
  return false;
}

eng::Listener ScrollView::rowListener() {
  // For attaching to rows: it reports which row a touch began on, and does nothing for other
  // events or once the view is gone.
  return [weak = weakSelf()](eng::Event& e) {
    auto self = weak.lock();
    auto* t = e.as<eng::TouchEvent>();
    return self && t ? self->touch(*t) : false;
  };
}

bool ScrollView::handle(eng::Event& event) {
  auto keep = shared_from_this();
  // Handled ahead of the sleep check, so a scrollTo that ends on a sleeping view still reports its
  // stop.
  if (event.name == "stop") {
    isScrollStop = true;
    fireStop();
    return false;
  }
  auto* t = event.as<eng::TouchEvent>();
  if (!t || isRemoved() || isSleeping) return false;
  switch (t->phase) {
    case eng::TouchPhase::Began: touchBegan(*t); break;
    case eng::TouchPhase::Moved:
      // Moves and ends of other fingers are ignored. A new Began is not filtered and becomes the
      // touch that is followed.
      if (touchId_ == t->id) touchMoved(*t);
      break;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Cancelled:
      if (touchId_ == t->id) touchEnded(*t);
      break;
  }
  return false;  // the stage's focus binds the touch to the view; it is never claimed
}

void ScrollView::touchBegan(eng::TouchEvent& e) {
  ScrollContent& v = *_view;
  v._prevPosY = e.y;
  v._prevViewY = v.y();
  v._deltaY = 0;
  v._velocity = 0;
  v._prevTime = 0;
  v._lastVelocity = 0;
  v._trackVelocity = true;
  // Halts a running glide, so that finger and frame step do not both move the content.
  v._updateRuntime = false;
  touchTime_ = e.timeMs;
  touchStartX_ = e.x;
  touchStartY_ = e.y;
  v._isTouchStartCalled = false;
  touchId_ = e.id;
  // With the focus set, the drag keeps reporting to the background after the finger has left it.
  eng::stage().setTouchFocus(_background, e.id);
  eng::cancelTimer(pressTimer_);
  pressTimer_ = nullptr;

  if (!isScrollStop) {  // this touch only stops the glide; it never becomes a tap
    isScrollStop = true;
    activeTarget.reset();
    fireStop();
    return;
  }
  // The wait lets a drag clear activeTarget before onTouchStart fires. A tap shorter than this
  // gets its onTouchStart from touchEnded.
  pressTimer_ = eng::after(100, [weak = weakSelf()](const eng::TimerEvent&) {
    auto self = weak.lock();
    if (!self || self->isRemoved()) return;
    self->pressTimer_ = nullptr;
    if (auto row = self->activeTarget.lock()) {
      self->_view->_isTouchStartCalled = true;
      if (self->onTouchStart) self->onTouchStart({row});
    }
  });
}

void ScrollView::touchMoved(eng::TouchEvent& e) {
  ScrollContent& v = *_view;
  isScrollStop = false;
  if (v._scrollBar && v._scrollHeight > height()) v._scrollBar->show();
  double step = e.y - v._prevPosY;
  const double y = v.y();
  // Past either limit the content follows at half speed: a finger step of 10 moves it by 5.
  if (y > v.bottomLimit || y < v.upperLimit) {
    v.setY(y + step / 2);
  } else {
    step = std::clamp(step, -v.maxMovementY, v.maxMovementY);
    // 0 stands for an upward step and 1 for a downward one; a step of 0 keeps the last direction.
    // A turn drops the velocity, which belonged to the opposite movement.
    const std::optional<int> direction = step < 0 ? 0 : step > 0 ? std::optional<int>(1) : v._direction;
    if (direction != v._direction) v._velocity = 0;
    v._direction = direction;
    // Until the finger is far enough from its start on either axis, the content stays put and the
    // touch can still be a tap. Beyond that, the row is released and its press timer cancelled, so
    // a quick drag can bring onTouchCancel without an onTouchStart before it.
    if (std::abs(e.x - touchStartX_) >= tapScrollRangeX || std::abs(e.y - touchStartY_) >= tapScrollRangeY) {
      if (auto row = activeTarget.lock()) {
        activeTarget.reset();
        eng::cancelTimer(pressTimer_);
        pressTimer_ = nullptr;
        if (onTouchCancel) onTouchCancel({row});
      }
      v.setY(y + step);
    }
  }
  v._prevDeltaY = v._deltaY;
  // Kept for touchEnded, which takes the glide's direction from the last step.
  v._deltaY = step;
  v._prevPosY = e.y;
  if (v._scrollBar) v._scrollBar->move(v.y());
}

void ScrollView::touchEnded(eng::TouchEvent& e) {
  ScrollContent& v = *_view;
  touchId_.reset();
  v._lastTime = e.timeMs;
  v._trackVelocity = false;
  v._updateRuntime = true;
  v._direction.reset();
  // Too slow to glide, so the stop is reported now instead of by a later frame.
  if (std::abs(v._velocity) < 0.2) {
    v._velocity = 0;
    isScrollStop = true;
    fireStop();
  }
  // The glide must follow the finger's last step: a step of 6 with a velocity of -0.8 leaves 0.8.
  if ((v._deltaY > 0 && v._velocity < 0) || (v._deltaY < 0 && v._velocity > 0)) v._velocity = -v._velocity;
  if (eng::stage().touchFocus() == _background) eng::stage().setTouchFocus(nullptr);
  // The onStop above may have removed the view.
  if (isRemoved()) return;

  auto row = activeTarget.lock();
  if (!row) return;
  // A tap: input stays locked until onTouchEnd, whatever happens to the row or the view meanwhile.
  if (releaseLock_) releaseLock_->release();
  // Shared between the member and the timer below, so that either dropTouch or the timer can give
  // it back.
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  releaseLock_ = lock;
  eng::cancelTimer(pressTimer_);
  pressTimer_ = nullptr;
  // The tap ended before the press timer fired, so onTouchStart is made up for here and still
  // precedes onTouchEnd.
  if (!v._isTouchStartCalled) {
    v._isTouchStartCalled = true;
    if (onTouchStart) onTouchStart({row});
  }
  if (isRemoved()) {  // removed by onTouchStart: finalising gave the lock back
    lock->release();
    return;
  }
  eng::cancelTimer(releaseTimer_);
  releaseTimer_ = eng::after(opt.onReleaseDelay, [weak = weakSelf(), lock, rowWeak = eng::DisplayWeak(row)](
                                                     const eng::TimerEvent&) {
    auto self = weak.lock();
    if (self && !self->isRemoved()) {
      self->releaseTimer_ = nullptr;
      auto active = self->activeTarget.lock();
      auto tapped = rowWeak.lock();
      // During the delay another touch may have picked a different row or cleared this one;
      // onTouchEnd is then skipped.
      if (active && active == tapped) {
        self->activeTarget.reset();
        if (self->onTouchEnd) self->onTouchEnd({active});
      }
      // A later tap may have stored its own lock, which must not be dropped here.
      if (self->releaseLock_ == lock) self->releaseLock_ = nullptr;
    }
    // Outside the check above, so input is unlocked even when the view is gone.
    lock->release();
  });
}

// ---------------------------------------------------------------- frame

void ScrollView::frameStep(const eng::FrameEvent& e) {
  if (isRemoved()) return;
  auto keep = shared_from_this();
  // Comes before the glide step, which needs limits that match the current rows.
  if (measureFlag_) {
    setScrollHeight();
    measureFlag_ = false;
  }
  _runtime(*_view, e);
  if (isRemoved() || isSleeping) return;  // a callback of the step may have removed or slept the view
  if (onRenderItem) delayedRender(false);
  if (isScrollEventEnabled) {
    const double y = _view->y();
    // The throttle is a distance moved since the previous frame, not since the last report: at
    // 0.5, a steady drift of 0.4 per frame is never reported.
    if (onScroll && std::abs(y - _view->_prevScrollY) > scrollEventThrottle) fireScroll(_view->_velocity);
    _view->_prevScrollY = y;
  }
}

void ScrollView::delayedRender(bool isInit) {
  if (!onRenderItem && !onEraseItem) return;
  // The window's centre in row coordinates: with height 400 and the content at -600, it is 800.
  const double centre = -_view->y() + height() / 2;
  const auto& children = groupItem->children();
  SideTable<RowRecord>& table = rows();  // looked up once: the pass runs every frame
  // Callbacks may add or remove rows: walk by position and re-read the list each time.
  for (std::size_t i = 0; i < children.size(); ++i) {
    eng::DisplayObject& at = *children[i];
    if (!isGroup(at)) continue;
    const double d = at.y() - centre;
    const RowRecord* record = table.find(at);
    const int status = record ? record->renderStatus : 0;
    if (std::abs(d) <= marginRender) {
      if (onRenderItem && status == 0) {
        const eng::DisplayPtr row = children[i];  // held while the callbacks run
        // Status 1 is set before the callback, so a pass started from inside it does not draw the
        // row again. 0 means not drawn, 2 drawn.
        table.get(*row).renderStatus = 1;
        onRenderItem(row, 0);
        fireScroll(0);
        if (!row->isRemoved()) table.get(*row).renderStatus = 2;
        if (isRemoved()) return;  // a callback removed the view
      }
    } else if (!isInit && std::abs(d) <= marginDelayedRender) {
      if (onRenderItem && status == 0) {
        const eng::DisplayPtr row = children[i];
        table.get(*row).renderStatus = 1;
        ++counterDelayedRender;
        // Nearer rows come first, and the queue length spreads the load: a distance of 500 as
        // second in the queue, with delayedRenderDelay 10, waits 50 + 20 = 70.
        const double delay = std::abs(d) * 0.1 + counterDelayedRender * delayedRenderDelay;
        auto timer = timer::delay(delay, [weak = weakSelf(), rowWeak = eng::DisplayWeak(row),
                                          delay](const eng::TimerEvent& te) {
          auto self = weak.lock();
          if (!self || self->isRemoved()) return;
          // The timer takes out its own entry, so that list holds only renders still to come when
          // clearLazyDrawHandler cancels them.
          std::erase_if(self->pendingRenders_, [&](const PendingRender& p) { return p.timer == te.timer; });
          self->counterDelayedRender = std::max(0, self->counterDelayedRender - 1);
          auto target = rowWeak.lock();
          if (!target || target->isRemoved()) return;
          if (self->onRenderItem) self->onRenderItem(target, delay);
          self->fireScroll(0);
          if (!target->isRemoved()) rowRecord(*target).renderStatus = 2;
        });
        pendingRenders_.push_back({row, std::move(timer)});
      }
    } else if (d <= -marginErase || d >= marginErase) {
      // Only finished rows are erased; one still queued has status 1 and is left alone. Going back
      // to 0 lets the row be drawn again when it returns.
      if (onEraseItem && status == 2) {
        const eng::DisplayPtr row = children[i];
        onEraseItem(row);
        if (!row->isRemoved()) table.get(*row).renderStatus = 0;
        if (isRemoved()) return;
      }
    }
  }
}

void ScrollView::lazyDraw(LazyDrawFn draw, const eng::DisplayPtr& row, const Json& cell, LazyDrawOptions o) {
  if (!draw || !row) return;
  const double base = height() / 2.5;
  const double cellY = cell.is_object() ? toNumber(cell.value("y", Json(0))).value_or(0) : 0;
  // Measured from a point 1 / 2.5 down the window. With height 400, base is 160: a cell at 600
  // with lastPositionY -200 is 240 away, within the default reach of 320, and is drawn at once.
  double distance = std::abs(cellY + lastPositionY - base);
  if (distance <= base + o.range.value_or(base)) {
    draw(row, cell, false);
    return;
  }
  if (lastDeferredY_ && row->y() == *lastDeferredY_) distance *= 1.1;  // the next cell of one grid line
  lastDeferredY_ = row->y();
  // Farther cells wait longer: a distance of 540 with a delay of 300 and the default factor gives
  // 300 + 972 = 1272.
  const double ms = o.delay.value_or(opt.lazyDrawDelay) + distance * o.factor.value_or(1.8);
  // Finished timers are dropped before each addition, otherwise the list would grow with every
  // deferred cell.
  std::erase_if(lazyDraws_, [](const eng::TimerHandle& t) { return !t || !t->isActive(); });
  // The cell data is copied into the timer, so the caller's object need not live until the draw.
  lazyDraws_.push_back(timer::delay(ms, [rowWeak = eng::DisplayWeak(row), draw = std::move(draw),
                                         cell](const eng::TimerEvent&) {
    auto target = rowWeak.lock();
    if (target && !target->isRemoved()) draw(target, cell, true);  // a row gone meanwhile is skipped
  }));
}

}  // namespace morvane
