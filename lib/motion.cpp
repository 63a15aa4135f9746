/*
 * Runs timed motions of display objects from a single frame listener. play fills in the missing
 * options, stores an Item and attaches the listener if there is none; step then turns elapsed time
 * into eased progress, and at turns progress into a position. Cancelled and finished items are
 * only flagged at first and leave the list at the end of a step, which also detaches the listener
 * once the list is empty. wave is built on play and counts its unfinished hops through the
 * completion callbacks.
 */
#include "lib/motion.hpp"

#include <algorithm>

#include "engine/display/shapes.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"

namespace morvane {

// The listener's callback holds this object's address, so it must not outlive it.
Motion::~Motion() {
  if (listener_) engine_.removeFrame(listener_);
}

Motion& motion() { return eng::engine().service<Motion>(); }

// The four weights of the cubic curve add up to 1, so progress 0 gives the start and 1 gives the
// end. The start and control points are read without a check; play has to fill them first.
eng::Point Motion::at(const Item& m, double t) {
  const double x1 = *m.o.x1, y1 = *m.o.y1;
  if (m.line) return {x1 + t * (m.x2 - x1), y1 + t * (m.y2 - y1)};
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
  return {a * x1 + b * *m.o.cx1 + c * *m.o.cx2 + d * m.x2, a * y1 + b * *m.o.cy1 + c * *m.o.cy2 + d * m.y2};
}

void Motion::drawPath(const Item& m, eng::Group& parent) const {
  std::vector<eng::Point> points{{*m.o.x1, *m.o.y1}};
  // Samples the eased progress every 50 ms: a duration of 500 gives ten samples, from 1 to 451,
  // after the start point.
  for (double e = 1; e <= m.duration; e += 50)
    points.push_back(at(m, m.o.easing(e, m.duration, 0, 1, m.o.amplitud, m.o.period)));
  auto addLine = [&](std::vector<eng::Point> pts, eng::Color colour) {
    auto line = std::make_shared<eng::Line>(std::move(pts));
    line->setStroke(colour, 2);
    parent.insert(line);
  };
  addLine(std::move(points), {1, 1, 1, 0.5});
  addLine({{*m.o.x1, *m.o.y1}, {*m.o.cx1, *m.o.cy1}}, {1, 0, 1, 1});
  addLine({{m.x2, m.y2}, {*m.o.cx2, *m.o.cy2}}, {0, 1, 1, 1});
}

int Motion::play(const eng::DisplayPtr& object, MotionOptions o) {
  auto m = std::make_shared<Item>();
  m->object = object;
  if (!o.x1) o.x1 = object ? object->x() : 0;
  if (!o.y1) o.y1 = object ? object->y() : 0;
  // x2 wins over x, and with neither the motion ends at 0, not at the object's current position.
  m->x2 = o.x2 ? *o.x2 : o.x ? *o.x : 0;
  m->y2 = o.y2 ? *o.y2 : o.y ? *o.y : 0;
  const double x1 = *o.x1, y1 = *o.y1;
  if (m->x2 <= x1) {  // the end is left of the start, or straight above or below it
    if (!o.cx1) o.cx1 = x1 + double(dice(-20, 0));
    if (!o.cy1) o.cy1 = y1 + double(dice(10, 30));
    if (!o.cx2) o.cx2 = m->x2 + double(dice(-30, -10));
    if (!o.cy2) o.cy2 = m->y2 + double(dice(10, 30));
  } else {
    // Subtracting a negative draw moves to the right: the first control point lies up to 20 right
    // of the start and 10 to 30 above it. Control points are filled in for straight lines too,
    // because drawPath reads them.
    if (!o.cx1) o.cx1 = x1 - double(dice(-20, 0));
    if (!o.cy1) o.cy1 = y1 - double(dice(10, 30));
    if (!o.cx2) o.cx2 = m->x2 - double(dice(-30, 0));
    if (!o.cy2) o.cy2 = m->y2 + double(dice(10, 30));
  }
  if (!o.easing) o.easing = eng::easing::outQuad;
  m->line = o.path == "line";
  m->duration = o.time / speedFactor();
  m->startMs = engine_.nowMs() + o.delay;
  m->o = std::move(o);
  if (object && m->o.showPath && object->parent()) drawPath(*m, *object->parent());
  if (object && m->o.timeFadein) {
    // An opaque object is hidden at once, so it stays invisible through the delay. One that is
    // already translucent fades in from its present alpha.
    if (object->alpha() == 1) object->setAlpha(0);
    m->startAlpha = object->alpha();
  }
  m->id = nextId_++;
  motions_.push_back(m);
  if (!listener_) listener_ = engine_.onFrame([this](const eng::FrameEvent& e) { step(e.timeMs); });
  return m->id;
}

// Only sets a flag, so it can be called from an onComplete in the middle of a step; the item still
// counts in count() until a step removes it.
void Motion::cancel(int id) {
  for (auto& m : motions_)
    if (m->id == id) m->cancelled = true;
}

void Motion::step(double nowMs) {
  const std::size_t n = motions_.size();  // motions started during the pass first move next frame
  for (std::size_t i = 0; i < n; ++i) {
    // This copy of the pointer keeps the item alive even if the list reallocates.
    std::shared_ptr<Item> m = motions_[i];  // onComplete may start others and grow the list
    if (m->dropped) continue;
    if (m->cancelled) {
      m->dropped = true;
      continue;
    }
    const eng::DisplayPtr object = m->object.lock();
    if (!object || object->isRemoved()) {
      // Nothing to move any more; whoever waits for the motion is still told.
      m->dropped = true;
      if (m->o.onComplete) m->o.onComplete();
      continue;
    }
    const double elapsed = nowMs - m->startMs;
    // Covers the delay as well: startMs already includes it, so elapsed stays negative until the
    // delay is over.
    if (elapsed <= 0) continue;
    const MotionOptions& o = m->o;
    if (elapsed <= m->duration) {
      const double p = o.easing(elapsed, m->duration, 0, 1, o.amplitud, o.period);
      const eng::Point pt = at(*m, p);
      object->setPosition(pt.x, pt.y);
      object->setRotation(p * o.rotation);
      if (o.timeFadein) {
        const double f = *o.timeFadein;
        // From a start alpha of 0.4 with a fade of 200 ms, 50 ms gives 0.4 + 0.6 * 50 / 200 =
        // 0.55. After the fade, or with a fade time of 0, the alpha is 1.
        const double a = elapsed <= f && f > 0 ? m->startAlpha + (1 - m->startAlpha) * elapsed / f : 1;
        object->setAlpha(std::clamp(a, 0.0, 1.0));
      }
      // Runs after the fade-in and so overrides it where the two overlap. With a duration of 500
      // and a fade of 200 it begins at 300, and at 400 the alpha is 0.5.
      if (o.timeFadeout && elapsed >= m->duration - *o.timeFadeout) {
        const double f = *o.timeFadeout;
        const double a = f > 0 ? (m->duration - elapsed) / f : 0;  // no fade time: gone at the end
        object->setAlpha(std::clamp(a, 0.0, 1.0));
      }
      continue;
    }
    // Frames seldom land exactly on the duration, so the end values are set directly and the
    // easing is never asked for a time beyond its range.
    object->setPosition(m->x2, m->y2);
    object->setRotation(o.rotation);
    if (o.timeFadeout) object->setAlpha(0);
    m->dropped = true;
    if (o.onComplete) {
      std::function<void()> done = o.onComplete;
      done();
    }
  }
  // Erasing waits until the loop is over, since the loop goes by index while callbacks may append.
  // A motion started by the last onComplete keeps the list filled and the listener attached.
  std::erase_if(motions_, [](const std::shared_ptr<Item>& m) { return m->dropped; });
  if (motions_.empty() && listener_) {
    engine_.removeFrame(listener_);
    listener_ = 0;
  }
}

void Motion::wave(const eng::Group& group, WaveOptions w) {
  if (hops_ != 0) return;
  // An empty group leaves this at 0, so the next wave is not blocked.
  hops_ = group.childCount();
  int i = 0;
  // Goes through a copy of the child list. Each child starts and ends at its own place; with both
  // control points 30 above, the hop peaks at 22.5.
  for (const eng::DisplayPtr& child : std::vector<eng::DisplayPtr>(group.children())) {
    const double x = child->x(), y = child->y();
    play(child, MotionOptions{.x1 = x,
                              .y1 = y,
                              .x2 = x,
                              .y2 = y,
                              .cx1 = x,
                              .cy1 = y - w.height,
                              .cx2 = x,
                              .cy2 = y - w.height,
                              .easing = w.easing,
                              .time = w.time,
                              .delay = i * w.delay,
                              .rotation = w.rotation,
                              .timeFadein = w.timeFadein,
                              .timeFadeout = w.timeFadeout,
                              .onComplete = [this] { hops_ = std::max(0, hops_ - 1); },
                              .showPath = w.showPath});
    ++i;
  }
}

}  // namespace morvane
