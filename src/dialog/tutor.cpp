/*
 * Runs a scripted tutorial as an overlay: a dark layer with one hole, an arrow, texts, a canvas
 * and a zoom of the layer beneath. A script gets the presenter from showTutor, sets up a step with
 * setTouchArea and the show calls, then blocks in waitInput until the step ends. Touches in the
 * area are forwarded to the step's target, whose release ends the step through a hook; isRunning,
 * isLocking and step_ tie these parts together. The zoom works on a layer outside the presenter,
 * so leaving the scene has to put that layer back.
 */
#include "src/dialog/tutor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/input/input.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/display.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"

namespace morvane::dialog {

namespace {

constexpr eng::Color kDark{0.1, 0.1, 0.15, 1};
const ColorValue kLightGrey{0.88, 0.88, 0.9};
// Half the side of the cut-out's outer edge, in hole units: it covers the screen down to a hole
// scale well below any the scripts use.
constexpr double kOuter = 20000;
constexpr int kCircleSteps = 96;

// The dark screen with one hole at the origin: the outer square one way round, the hole the other
// way, joined by a seam walked both ways, so the hole is left unfilled.
std::vector<eng::Point> cutoutPoints(const std::string& style) {
  // The outline starts halfway down the left edge and returns there before the seam runs in to the
  // hole. The polygon's closing edge, from (-r, 0) back to the first point, is the seam's second
  // pass.
  std::vector<eng::Point> pts = {{-kOuter, 0}, {-kOuter, -kOuter}, {kOuter, -kOuter}, {kOuter, kOuter}, {-kOuter, kOuter}};
  if (style == "rect") {
    const double r = TutorPresenter::kRectBase / 2;
    pts.insert(pts.end(), {{-kOuter, 0}, {-r, 0}, {-r, r}, {r, r}, {r, -r}, {-r, -r}, {-r, 0}});
  } else {
    const double r = TutorPresenter::kCircleBase / 2;
    pts.push_back({-kOuter, 0});
    // Inclusive on purpose: step 96 lands on (-r, 0) again and closes the hole before the seam
    // leads back out. One step turns 3.75 degrees.
    for (int i = 0; i <= kCircleSteps; ++i) {
      const double t = 2 * std::numbers::pi * i / kCircleSteps;
      pts.push_back({-r * std::cos(t), r * std::sin(t)});
    }
  }
  return pts;
}

bool anchoredLeft(const eng::DisplayObject& o) { return o.anchorX() == 0; }

// The offset plus, for a left-anchored target, the way to its middle.
eng::Point aimed(const eng::DisplayObject& target, eng::Point offset) {
  if (!anchoredLeft(target)) return offset;
  // For a left-anchored target of 100 by 40 with no offset this gives (50, 14): half the width,
  // and half the height less 6.
  return {offset.x + target.width() / 2, offset.y + target.height() / 2 - 6};
}

void fade(TutorPresenter& s, const eng::DisplayPtr& o, double alpha, double time, double delay = 0) {
  if (!o) return;
  s.transition(o, TransitionParams{.alpha = alpha, .time = time, .delay = delay, .easing = eng::easing::outQuad});
}

// The zoom's shift on one axis: toward the target, clamped so that the enlarged layer keeps the
// screen covered on the target's side.
double zoomShift(double o, double c, double scale, double extent) {
  // Example with extent 320 and scale 2: m is 160, and a target at -50 gives d = -100, which is
  // raised to 160. A layer as wide as the extent then spans -160 to 480, its left edge exactly on
  // the screen's. A target at 50 mirrors this with -160.
  double d = c * scale;
  const double m = extent * (scale - 1) / 2;
  if (o < 0 && d < m) d = m;
  else if (o > 0 && d > m) d = -m;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- steps and touches

void TutorPresenter::setTouchArea() {
  isRunning = true;
  isLocking = false;
  // A new number makes hooks left over from earlier touches stale: they compare it with the one
  // they captured and do nothing.
  ++step_;
  touchArea->setSize(W(), H());
  touchArea->setPosition(0, 0);
}

// Opens a step on a target or on a plain rectangle. Without a target, w, h, x and y are used as
// given and a tap inside the area ends the step; with one, the area copies the target's size and
// place at this moment and does not follow it later.
void TutorPresenter::setTouchArea(const TutorTouchArea& o) {
  isRunning = true;
  isLocking = false;
  ++step_;
  if (o.target) {
    touchTaget = o.target;
    // touchTaget is a weak reference, so this flag is what tells a target that has since been
    // destroyed from a step that never had one.
    hasTarget_ = true;
    const eng::Point at = onScreen(*o.target), off = aimed(*o.target, o.offset);
    touchArea->setSize(o.target->width(), o.target->height());
    touchArea->setPosition(at.x + off.x, at.y + off.y);
  } else {
    touchTaget.reset();
    hasTarget_ = false;
    touchArea->setSize(o.w, o.h);
    touchArea->setPosition(o.x, o.y);
  }
}

// Also true when no target was ever set, so callers test hasTarget_ as well.
bool TutorPresenter::targetGone() const {
  auto t = touchTaget.lock();
  return !t || t->isRemoved();
}

// Clearing isRunning releases waitInput, while isLocking keeps further touches from doing anything
// until the next setTouchArea. A second call for the same step has no effect.
void TutorPresenter::endStep() {
  if (isLocking) return;
  isLocking = true;
  isRunning = false;
}

// Takes the touch focus on itself and replays the phases to the target as copies of the event. The
// touch is swallowed in all cases, even while locked, so nothing under the area reacts on its own.
bool TutorPresenter::onAreaTouch(eng::TouchEvent& e) {
  if (isLocking) return true;
  eng::Stage& stage = eng::stage();
  // Null both for a step without a target and for one whose target was removed; the two are then
  // handled alike.
  const eng::DisplayPtr target = hasTarget_ && !targetGone() ? touchTaget.lock() : nullptr;
  const auto forward = [&](eng::TouchPhase phase, std::function<void(eng::TouchEvent&)> hook) {
    // A copy, so that changing phase, target and hook leaves the event being delivered here
    // untouched.
    eng::TouchEvent f = e;
    f.phase = phase;
    f.target = nullptr;
    f.tutor = std::move(hook);
    eng::input().dispatchTouch(*target, f);
  };
  switch (e.phase) {
    case eng::TouchPhase::Began: {
      stage.setTouchFocus(touchArea);
      if (!target) return true;
      // The release may come after the presenter is gone or the script has moved on, so the hook
      // holds a weak pointer and the step number instead of `this`.
      std::weak_ptr<Scene> weak = self();
      const int step = step_;
      // Called by the target after its own release handler ran.
      forward(eng::TouchPhase::Began, [weak, step](eng::TouchEvent&) {
        auto live = std::static_pointer_cast<TutorPresenter>(weak.lock());
        if (live && live->step_ == step) live->endStep();
      });
      return true;
    }
    case eng::TouchPhase::Moved:
      if (target) forward(eng::TouchPhase::Moved, nullptr);
      return true;
    case eng::TouchPhase::Ended:
      stage.setTouchFocus(nullptr);
      // A step without a target, or one whose target is gone, ends on this tap.
      if (!target) endStep();
      else forward(eng::TouchPhase::Ended, nullptr);
      return true;
    // Unlike Ended, this branch does not call endStep: a step without a target stays open for
    // another tap.
    case eng::TouchPhase::Cancelled:
      stage.setTouchFocus(nullptr);
      if (target) forward(eng::TouchPhase::Cancelled, nullptr);
      return true;
  }
  return true;
}

bool TutorPresenter::onBgTouch(eng::TouchEvent& e) {
  // The dark layer swallows every touch; only a step whose target was removed ends on it.
  if (e.phase == eng::TouchPhase::Ended && isRunning && hasTarget_ && targetGone()) endStep();
  return true;
}

// Blocks the calling script until endStep clears isRunning, or until the presenter starts hiding
// or is destroyed. Call it after setTouchArea, which sets isRunning; otherwise there is nothing to
// wait for. The screen lock is lowered meanwhile so that the player's touch can get through.
void TutorPresenter::waitInput() {
  ScreenLocker& locker = uiCore().locker;
  // One level is given up only when held, and taken back only when it was and no forced unlock
  // came meanwhile: a tutorial that runs unlocked leaves the count as it was.
  const bool lowered = locker.count() > 0;
  const std::uint64_t generation = locker.generation();
  if (lowered) locker.unlockScreen();
  std::weak_ptr<Scene> weak = self();
  WAIT(std::function<bool()>([weak] {
    auto live = std::static_pointer_cast<TutorPresenter>(weak.lock());
    return live && live->isRunning && live->lifecycle < SceneDef::hiding;
  }));
  // Uses locals and the shared locker, no members, because the presenter may have been destroyed
  // during the wait.
  if (lowered && locker.generation() == generation) locker.lockScreen();
}

// ---------------------------------------------------------------- spotlight

eng::Point TutorPresenter::onScreen(const eng::DisplayObject& target) const {
  // Goes through stage coordinates, so the result is right for a target in another branch of the
  // display tree, such as a zoomed layer.
  return stageToLocal(target.localToStage({0, 0}));
}

// Full darkness without a hole. Exactly one of shade_ and cutout_ is visible after either setMask;
// whether it can be seen at all depends on the alpha of bg, which showMask and hideMask fade.
void TutorPresenter::setMask() {
  cutout_->setVisible(false);
  shade_->setVisible(true);
}

void TutorPresenter::setMask(const TutorMask& o) {
  const std::string style = o.style == "rect" ? "rect" : "circle";
  const double base = style == "rect" ? kRectBase : kCircleBase;
  // The points have a fixed base size and the hole is sized by scaling, so they are rebuilt only
  // when the style changes. Any style other than "rect" counts as "circle".
  if (style != style_) {
    cutout_->setPoints(cutoutPoints(style));
    style_ = style;
  }
  double cx = 0, cy = 0, sx = 1, sy = 1, turn = 0;
  if (o.target) {
    const eng::Point at = onScreen(*o.target), off = aimed(*o.target, o.offset);
    const eng::Point k = o.scale.value_or(eng::Point{1, 1});
    // w takes precedence over width, and width over the target's own; o.scale then multiplies the
    // result. A w of twice the base with a scale of 1.5 gives sx = 3.
    sx = o.w.value_or(o.width.value_or(o.target->width())) / base * k.x;
    sy = o.h.value_or(o.height.value_or(o.target->height())) / base * k.y;
    // A given x or y is the final position on that axis: the target's place and the offset are
    // both ignored for it.
    cx = o.x.value_or(at.x + off.x);
    cy = o.y.value_or(at.y + off.y);
  } else {
    // Without a target there is no size to derive the hole from, so the scale is compulsory and is
    // applied as it is. Rotation is honoured in this branch alone; a hole on a target stays
    // upright.
    if (!o.scale) throw ProgrammingError("dialog.tutor", "setMask without a target needs a scale");
    cx = o.x.value_or(o.offset.x);
    cy = o.y.value_or(o.offset.y);
    sx = o.scale->x;
    sy = o.scale->y;
    turn = o.roataion;
  }
  cutout_->setPosition(cx, cy);
  cutout_->setScale(sx, sy);
  cutout_->setRotation(turn);
  cutout_->setVisible(true);
  shade_->setVisible(false);
}

// Slides and resizes the present hole. The scale goes straight to the cut-out and multiplies its
// base size; unlike in setMask, the target's size plays no part. It does not switch the cut-out
// on, so a setMask with a hole has to come first.
void TutorPresenter::moveMask(const TutorMoveMask& o) {
  if (!o.target) return;
  // The target's own position in its parent, as the callers lay their steps out.
  const eng::Point off = aimed(*o.target, o.offset);
  transition(cutout_, TransitionParams{.x = o.x.value_or(o.target->x() + off.x),
                                       .y = o.y.value_or(o.target->y() + off.y),
                                       .xScale = o.scale.x,
                                       .yScale = o.scale.y,
                                       .time = o.time,
                                       .delay = o.delay});
}

// Fades the parent of shade_ and cutout_, so whichever of them setMask chose appears.
void TutorPresenter::showMask(const TutorShowMask& o) { fade(*this, bg, o.alpha, o.time); }

void TutorPresenter::hideMask() {
  // Touches in the area are swallowed from the start of the fade until the next setTouchArea.
  isLocking = true;
  fade(*this, bg, 0, 500);
}

std::optional<TutorPresenter::Hole> TutorPresenter::hole() const {
  if (!cutout_->isVisible()) return std::nullopt;
  return Hole{style_, cutout_->x(), cutout_->y(), cutout_->xScale(), cutout_->yScale(), cutout_->rotation()};
}

// ---------------------------------------------------------------- zoom

eng::Group& TutorPresenter::zoomLayer() const {
  // "storyboard", an empty name and a name the board does not know all lead to the root. The name
  // is the one stored by the last targeted zoom, so zoom(), reset and afterExit act on that same
  // layer.
  if (layer != "storyboard" && !layer.empty())
    if (eng::Group* g = board().getLayer(layer)) return *g;
  return *board().root;
}

// Both stages are cancelled together because the first starts the slow one when it completes; a
// survivor would go on changing a layer that has just been reset or zoomed anew.
void TutorPresenter::cleanup() {
  transition::cancel(handleTrans1);
  transition::cancel(handleTransSlowZoomin);
  handleTrans1 = {};
  handleTransSlowZoomin = {};
}

// Puts the layer back at once, without animation.
void TutorPresenter::zoom() {
  cleanup();
  eng::Group& g = zoomLayer();
  g.setPosition(0, 0);
  g.setScale(1, 1);
}

void TutorPresenter::zoom(const TutorZoom& o) {
  cleanup();
  layer = o.layer;
  eng::Group& g = zoomLayer();
  eng::Point at{o.x, o.y}, mid{o.x, o.y};
  if (o.target) {
    // The target's origin and middle in the layer's unzoomed units.
    at = g.stageToLocal(o.target->localToStage({0, 0}));
    // The anchor decides the way to the middle: for a width of 100 it is +50 at anchor 0, 0 at
    // anchor 0.5 and -50 at anchor 1.
    mid = {at.x + o.target->width() * (0.5 - o.target->anchorX()), at.y + o.target->height() * (0.5 - o.target->anchorY())};
  }
  const double dx = zoomShift(at.x, mid.x, o.scale, W()), dy = zoomShift(at.y, mid.y, o.scale, H());
  const eng::DisplayPtr target = g.shared_from_this();
  std::function<void()> slow;
  if (o.slowZoomIn) {
    std::weak_ptr<Scene> weak = self();
    // Copied out of `o`, since the closure runs after this call has returned. The slow zoom
    // continues from the first one: a scale of 1.5 with slowZoomInScale 1.2 ends at 1.8.
    const double to = o.scale * o.slowZoomInScale, ms = *o.slowZoomIn;
    slow = [weak, to, ms] {
      auto live = std::static_pointer_cast<TutorPresenter>(weak.lock());
      if (!live) return;
      live->handleTransSlowZoomin =
          live->transition(live->zoomLayer().shared_from_this(), TransitionParams{.xScale = to, .yScale = to, .time = ms});
    };
  }
  // The offset is added after the clamping in zoomShift, so it can move the layer beyond the
  // covered range.
  handleTrans1 = transition(target, TransitionParams{.x = dx + o.offset.x,
                                                     .y = dy + o.offset.y,
                                                     .xScale = o.scale,
                                                     .yScale = o.scale,
                                                     .time = o.time,
                                                     .delay = o.delay,
                                                     .easing = eng::easing::outQuad,
                                                     .onComplete = slow});
}

// ---------------------------------------------------------------- arrow, texts, canvas

void TutorPresenter::showArrow(const TutorArrow& o) {
  // Hidden before it is moved, so an arrow still showing from the last step does not jump across
  // the screen; it also stays hidden through the delay.
  arrow->setAlpha(0);
  arrow->setScale(o.scale.x, o.scale.y);
  arrow->setRotation(o.rotation);
  arrow->setPosition(o.x, o.y);
  fade(*this, arrow, 1, o.time, o.delay);
}

void TutorPresenter::showLabel(const eng::DisplayPtr& label, const TutorText& o, const char* defaultSize) {
  auto* l = dynamic_cast<Label*>(label.get());
  label->setAlpha(0);
  if (l) {
    // Set on every call, so a size chosen for one step does not carry over to the next. The text
    // goes through the translation lookup.
    l->setFontSize(o.fontSize.value_or(Json(defaultSize)));
    l->setText(_(o.text));
  }
  label->setPosition(o.x, o.y);
  fade(*this, label, 1, 500, o.delay);
}

void TutorPresenter::showText(const TutorText& o) { showLabel(text, o, "+3"); }
void TutorPresenter::showDesc(const TutorText& o) { showLabel(desc, o, "-1"); }

// Places and fades in whatever the script has put into the canvas. Its alpha is not zeroed first,
// so a canvas that is already showing moves at once.
void TutorPresenter::showCanvas(const TutorCanvas& o) {
  canvas->setPosition(o.x, o.y);
  fade(*this, canvas, 1, 500, o.delay);
}

void TutorPresenter::reset(double time, const std::function<void()>& done) {
  // The transitions get 10 ms less than the wait: a time of 300 animates for 290 and waits 300. A
  // time of 10 or less gives 0, which takes the immediate branch with no wait at all.
  const double t = std::max(0.0, time - 10);
  // Must precede the way back, or a running zoom would pull the layer the other way.
  cleanup();
  eng::Group& g = zoomLayer();
  const std::vector<eng::DisplayPtr> faded = {bg, arrow, text, desc, canvas};
  if (t == 0) {
    g.setPosition(0, 0);
    g.setScale(1, 1);
    for (const auto& o : faded) o->setAlpha(0);
    removeAllChildren(canvas.get());
    if (done) done();
    return;
  }
  transition(g.shared_from_this(),
             TransitionParams{.x = 0, .y = 0, .xScale = 1, .yScale = 1, .time = t, .easing = eng::easing::outQuad});
  for (const auto& o : faded) fade(*this, o, 0, t);
  WAIT(t + 10);
  // Emptied only after the fade, so the contents do not vanish while still visible.
  removeAllChildren(canvas.get());
  if (done) done();
}

// ---------------------------------------------------------------- the scene

struct TutorParts {
  static void build(TutorPresenter& s) {
    // The listeners belong to objects the scene owns; a strong pointer in them would form a cycle
    // and keep the scene alive.
    std::weak_ptr<Scene> weak = s.self();
    const auto me = [weak] { return std::static_pointer_cast<TutorPresenter>(weak.lock()); };
    s.bg = std::make_shared<eng::Group>();
    s.bg->setId("bg");
    s.bg->setAlpha(0);
    s.bg->setHitTestable(true);
    s.insert(s.bg);
    s.shade_ = std::make_shared<eng::Rect>(W() * 2, H() * 2);
    s.shade_->setId("shade");
    s.shade_->setFillColor(kDark);
    s.shade_->setHitTestable(true);  // still swallows while the cut-out is shown instead
    s.bg->insert(s.shade_);
    s.style_ = "circle";
    s.cutout_ = std::make_shared<eng::Polygon>(cutoutPoints(s.style_));
    s.cutout_->setId("spotlight");
    s.cutout_->setFillColor(kDark);
    s.cutout_->setVisible(false);
    s.bg->insert(s.cutout_);
    s.bg->addListener("touch", [me](eng::Event& e) {
      auto* t = e.as<eng::TouchEvent>();
      auto live = me();
      return !t || !live || live->onBgTouch(*t);
    });

    // The size is a placeholder until setTouchArea sets the real one.
    s.touchArea = std::make_shared<eng::Rect>(100, 100);
    s.touchArea->setId("touchArea");
    s.touchArea->setFillColor({0, 0, 0, 0});
    // The fill is fully transparent, so the area has to be marked as hit-testable to receive
    // touches.
    s.touchArea->setHitTestable(true);
    s.insert(s.touchArea);
    // Taps that follow a touch go no further than the presenter either.
    for (const auto& o : {eng::DisplayPtr(s.bg), eng::DisplayPtr(s.touchArea)})
      o->addListener("tap", [](eng::Event&) { return true; });
    s.touchArea->addListener("touch", [me](eng::Event& e) {
      auto* t = e.as<eng::TouchEvent>();
      auto live = me();
      return !t || !live || live->onAreaTouch(*t);
    });

    s.arrow = IMG(ImgOptions{.image = {.path = "img/ui/arrow.png"}, .set = {.alpha = 0, .id = "arrow", .parent = &s}});
    s.text = LABEL({.fontSize = "+3", .color = kLightGrey, .set = {.alpha = 0, .id = "text", .parent = &s}});
    s.desc = LABEL({.fontSize = "-1", .color = kLightGrey, .set = {.alpha = 0, .id = "desc", .parent = &s}});
    s.canvas = std::make_shared<eng::Group>();
    s.canvas->setId("canvas");
    s.canvas->setAlpha(0);
    s.insert(s.canvas);
  }
};

// Returns once the presenter is fully shown. Callers must check for null, which comes back when
// the overlay is not a TutorPresenter or is no longer in the shown state after the wait.
std::shared_ptr<TutorPresenter> showTutor(Storyboard& board, TutorOptions options) {
  auto s = std::dynamic_pointer_cast<TutorPresenter>(board.showOverlay("dialog.tutor", {.options = std::move(options)}));
  if (!s) return nullptr;
  s->wait(SceneDef::shown);
  return s->lifecycle == SceneDef::shown ? s : nullptr;
}

ScenePtr makeTutorPresenter() {
  auto scene = storyboard().newScene<TutorPresenter>();
  scene->isAutoRemove = true;
  TutorParts::build(*scene);
  // The pointer form of any_cast yields null instead of throwing when the scene was opened without
  // TutorOptions, hence the test of `o` in the handlers.
  const auto options = [](Scene& s) -> const TutorOptions* { return std::any_cast<TutorOptions>(&s.opt.options); };
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<TutorPresenter&>(base);
    // onEnter and onExit find the script's callbacks through s.opt.
    s.opt = p;
    s.bg->setAlpha(0);
  });
  scene->on("onEnter", [options](Scene& s) {
    if (const auto* o = options(s); o && o->onEnter) o->onEnter(s);
  });
  scene->on("onExit", [options](Scene& base) {
    auto& s = static_cast<TutorPresenter&>(base);
    // Stops the zoom before the script's own onExit runs, so the callback does not compete with it
    // over the layer.
    s.cleanup();
    if (const auto* o = options(s); o && o->onExit) o->onExit(s);
  });
  scene->on("afterExit", [](Scene& base) {
    auto& s = static_cast<TutorPresenter&>(base);
    s.touchTaget.reset();
    s.hasTarget_ = false;
    // Hidden mid-step (the match scene closes its overlays when it stops): the zoomed layer is put
    // back, so the screen underneath is not left enlarged.
    eng::Group& g = s.zoomLayer();
    g.setPosition(0, 0);
    g.setScale(1, 1);
  });
  // Covers a presenter destroyed without passing through onExit; after a normal exit the handles
  // are already empty.
  scene->on("onDestroy", [](Scene& s) { static_cast<TutorPresenter&>(s).cleanup(); });
  return scene;
}

void registerTutorPresenter() { registerSceneModule("src.dialog.tutor", [] { return makeTutorPresenter(); }); }

}  // namespace morvane::dialog
