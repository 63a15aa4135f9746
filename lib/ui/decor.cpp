/*
 * Runs a repeating glow on display objects, scales objects until they cover a box, and masks them
 * with a generic shape. Each engine keeps one record per glowing object: showGlowEffect creates it
 * with a loop timer that starts two tweens per cycle, and hideGlowEffect or the object's finalize
 * event stops them and erases it. Both scaleToFit forms only work out the box and share fit.
 */
#include "lib/ui/decor.hpp"

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "lib/fileSystem.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"

namespace morvane {

namespace {

struct Glow {
  eng::TimerHandle timer;
  eng::TweenHandle in, out;
  eng::ListenerId onRemove = 0;
};

// The glows of one engine, by object (an id could be shared or missing).
struct Glows {
  explicit Glows(eng::Engine&) {}
  // Ordered by ownership rather than address, so an entry can still be found and erased after its
  // object has expired.
  std::map<eng::DisplayWeak, Glow, std::owner_less<>> byObject;
  Glow* find(const eng::DisplayObject& o) {
    auto it = byObject.find(std::const_pointer_cast<eng::DisplayObject>(o.shared_from_this()));
    return it == byObject.end() ? nullptr : &it->second;
  }
};

Glows& glows() { return eng::engine().service<Glows>(); }

void stop(Glow& g) {
  timer::cancel(g.timer);
  transition::cancel(g.in);
  transition::cancel(g.out);
}

}  // namespace

bool isGlowing(const eng::DisplayObject& object) { return glows().find(object) != nullptr; }

void showGlowEffect(const eng::DisplayPtr& object, double i, double h, double o, double p, double a) {
  if (!object || object->isRemoved() || isGlowing(*object)) return;
  object->setVisible(true);
  Glows& all = glows();
  const eng::DisplayWeak weak = object;
  Glow& g = all.byObject[weak];
  // The weak capture keeps the listener from holding the object alive; without this cleanup the
  // timer would go on after the removal.
  g.onRemove = object->addListener("finalize", [weak](eng::Event&) {
    Glows& all = glows();
    if (auto it = all.byObject.find(weak); it != all.byObject.end()) {
      stop(it->second);
      all.byObject.erase(it);
    }
    return false;
  });
  // With i 300, h 200, o 300 and p 100 the period is 900: the rise runs from 100 to 400 and the
  // fall from 600 to 900, so one cycle ends as the next begins.
  g.timer = timer::loop(i + h + o + p, [weak, i, h, o, p, a](const eng::TimerEvent&) {
    eng::DisplayPtr obj = weak.lock();
    if (!obj || obj->isRemoved()) return;
    Glow* glow = glows().find(*obj);
    if (!glow) return;
    glow->in = transition::play(obj, TransitionParams{.alpha = a, .time = i, .delay = p});
    glow->out = transition::play(obj, TransitionParams{.alpha = 0, .time = o, .delay = p + i + h});
  });
}

void hideGlowEffect(const eng::DisplayPtr& object) {
  if (!object || !object->parent()) return;
  Glows& all = glows();
  auto it = all.byObject.find(eng::DisplayWeak(object));
  if (it == all.byObject.end()) return;
  stop(it->second);
  // The listener's id lives in the record, so it must be used before the erase.
  object->removeListener(it->second.onRemove);
  all.byObject.erase(it);
  object->setVisible(false);
  object->setAlpha(0);
}

namespace {

std::optional<FitResult> fit(eng::DisplayObject* object, double bw, double bh, double screenW, double screenH,
                             double e, bool ignoreOffset) {
  if (!object) return std::nullopt;
  const double ow = object->width(), oh = object->height();
  double wr = ow > 0 ? bw / ow + e : 0, hr = oh > 0 ? bh / oh + e : 0;
  if (ow <= 0 || oh <= 0) return FitResult{wr, false, wr, hr};  // no size: no finite scale
  if (!ignoreOffset) {
    // An object 100 wide at x 20 in a box 200 wide gets 2 + 0.1 = 2.1 with e 0.
    if (object->x() != 0 && bw != 0) wr += std::abs(object->x() / bw);
    if (object->y() != 0 && bh != 0) hr += std::abs(object->y() / bh);
  }
  const eng::Bounds on = object->contentBounds();
  // An object scaled earlier that still covers the box on screen keeps its scale; an x scale of 1
  // counts as not yet fitted.
  if (object->xScale() == 1 || on.width() < screenW || on.height() < screenH) {
    // The larger ratio covers both directions: ratios 2 and 1.5 give 2, and the height overflows
    // the box.
    const double s = wr > hr ? wr : hr;
    object->setScale(s, s);
    return FitResult{s, true, wr, hr};
  }
  return FitResult{wr, false, wr, hr};
}

}  // namespace

std::optional<FitResult> scaleToFit(eng::DisplayObject* object, std::optional<eng::Size> box, double extra,
                                    bool ignoreOffset) {
  const eng::Size b = box ? *box : eng::Size{W(), H()};
  return fit(object, b.width, b.height, b.width, b.height, extra, ignoreOffset);
}

std::optional<FitResult> scaleToFit(eng::DisplayObject* object, const eng::DisplayObject& box, double extra,
                                    bool ignoreOffset) {
  const eng::Bounds on = box.contentBounds();
  return fit(object, box.width(), box.height(), on.width(), on.height(), extra, ignoreOffset);
}

void setDynamicMask(eng::DisplayObject& object, const std::string& shape, double width, double height,
                    std::optional<double> x, std::optional<double> y) {
  eng::Mask mask{.file = "img/mask/generic_mask_" + shape + ".png",
                 .baseDir = fileLayer().getDir(DirCode()).value_or(""),
                 .scaleX = width / 200,
                 .scaleY = height / 200};
  if (x) mask.offsetX = *x;
  if (y) mask.offsetY = *y;
  object.setMask(mask);
}

}  // namespace morvane
