/*
 * Finds the objects under a point, sends them touches and taps, and passes key and system events
 * to registered listeners. A touch goes to the stage's focus object or else down the hit list
 * until something consumes it; if it ends near its start, a second hit test delivers a tap.
 * Between calls the class remembers where each live touch id began and when and where the last tap
 * fell, so a Began has to come first for later phases to report the true start.
 */
#include "engine/input/input.hpp"

#include <cmath>

#include "engine/core/device.hpp"
#include "engine/display/group.hpp"

namespace eng {

const char* touchPhaseName(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Cancelled: return "cancelled";
  }
  return "began";
}

Input::Input(Engine& engine) : engine_(engine) {}

// ---------------------------------------------------------------- hit-testing

namespace {

bool takesPart(const DisplayObject& o) { return (o.isVisible() && o.alpha() > 0) || o.isHitTestable(); }

// Collects the objects of o's subtree under p (stage units), front to back; `toStage` maps o's
// local space to the stage. Returns whether anything in the subtree was hit.
bool collect(const DisplayPtr& o, const Affine& toStage, Point p, std::vector<DisplayPtr>& out) {
  if (!takesPart(*o)) return false;
  // Scaled to nothing (a pop-in at scale 0): it covers no point, and it has no inverse to test one.
  if (std::abs(toStage.a * toStage.d - toStage.b * toStage.c) < 1e-12) return false;
  // With a scale of 2 and a shift of (100, 50), the stage point (110, 60) becomes the local point
  // (5, 5).
  const Point local = toStage.inverse().apply(p);
  const auto* group = dynamic_cast<const Group*>(o.get());
  if (!group) {
    if (!o->containsLocal(local)) return false;
    out.push_back(o);
    return true;
  }
  const bool inOwnArea = o->containsLocal(local);
  bool hit = false;
  // A container missed by the point skips its children, which is how clipping works here; other
  // groups descend even when their own area is missed.
  if (o->kind() != DisplayKind::Container || inOwnArea) {
    const Affine inner = toStage * group->childTransform();
    const auto& kids = group->children();
    // The |= evaluates collect for each child even after a hit, so siblings further back are
    // listed too and can receive what the front one leaves unconsumed.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) hit |= collect(*it, inner * (*it)->localTransform(), p, out);
  }
  if (hit || inOwnArea) {
    out.push_back(o);
    return true;
  }
  return false;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

std::vector<DisplayPtr> Input::hitTest(Point p) const {
  std::vector<DisplayPtr> out;
  Stage& s = stage();
  const DisplayPtr root = s.shared_from_this();
  const auto& kids = s.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) collect(*it, (*it)->localTransform(), p, out);
  // Added without a test, so the list is never empty and the stage gets whatever nobody else
  // consumed.
  out.push_back(root);
  return out;
}

// ---------------------------------------------------------------- touches

bool Input::deliver(std::vector<DisplayPtr> targets, Event& event) {
  // The list is a copy of owning pointers, so an object removed by a listener stays alive until
  // the loop is done with it.
  for (auto& t : targets) {
    if (t->isRemoved()) continue;  // removed by an earlier listener of this event
    event.target = t.get();
    if (t->dispatch(event)) return true;
  }
  return false;
}

bool Input::touch(TouchPhase phase, double x, double y, long id) {
  TouchEvent ev;
  ev.phase = phase;
  ev.x = x;
  ev.y = y;
  ev.id = id;
  ev.timeMs = engine_.nowMs();
  if (phase == TouchPhase::Began) active_[id] = {{x, y}};
  const auto it = active_.find(id);
  // A touch id with no recorded start uses its own position, so its distance is 0.
  const Point start = it != active_.end() ? it->second.start : Point{x, y};
  ev.startX = start.x;
  ev.startY = start.y;
  const bool finished = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
  // Erased before delivery but after the start was copied: `it` is invalid from here on, and a
  // listener that sends a new touch with this id starts afresh.
  if (finished) active_.erase(id);

  Stage& s = stage();
  DisplayPtr focus = s.touchFocus();
  // A focus left on a removed object is cleared, otherwise its touches would reach nobody, because
  // deliver skips removed objects.
  if (focus && focus->isRemoved()) {
    s.setTouchFocus(nullptr);
    focus = nullptr;
  }
  bool consumed;
  // A negative focus id captures every touch; otherwise only the touch with that id goes to the
  // focus and the others are hit-tested.
  if (focus && (s.touchFocusId() < 0 || s.touchFocusId() == id)) consumed = deliver({focus}, ev);
  else consumed = deliver(hitTest({x, y}), ev);
  // From (100, 100) to (106, 108) is exactly 10 units and still a tap. The tap is sent whether or
  // not the touch was consumed, and a cancelled touch gives none.
  if (phase == TouchPhase::Ended && distance({x, y}, start) <= kTapSlop) maybeTap(ev);
  return consumed;
}

void Input::maybeTap(const TouchEvent& ended) {
  const Point at{ended.x, ended.y};
  // Each tap is compared with the one before it, not the first: taps at 0, 300 and 600 ms on one
  // spot count 1, 2 and 3. The initial time of -1e18 keeps the first tap from following anything.
  const bool follows = ended.timeMs - lastTap_.timeMs <= kMultiTapMs && distance(at, lastTap_.at) <= kTapSlop;
  lastTap_ = {ended.timeMs, at, follows ? lastTap_.count + 1 : 1};
  TapEvent tap;
  tap.numTaps = lastTap_.count;
  tap.x = at.x;
  tap.y = at.y;
  deliver(hitTest(at), tap);
}

bool Input::dispatchTouch(DisplayObject& target, TouchEvent& event) {
  // Bypasses the focus, hit-testing and tap detection, so the caller fills in the event's phase
  // and coordinates beforehand.
  if (target.isRemoved()) return false;
  event.target = &target;
  return target.dispatch(event);
}

// ---------------------------------------------------------------- keys and system events

ListenerId Input::onKey(std::function<bool(const KeyEvent&)> fn) {
  // The dispatch reaches each listener, so this wrapper is what stops at the first consumer: once
  // the shared flag is set, the remaining functions are not called.
  return keyListeners_.add([fn = std::move(fn)](const KeyEvent& ev, bool& consumed) {
    if (!consumed) consumed = fn(ev);
  });
}

void Input::removeKey(ListenerId id) { keyListeners_.remove(id); }

bool Input::key(const std::string& name, const std::string& phase) {
  if (engine_.service<Device>().isIos()) return false;  // iOS has no key events
  const KeyEvent ev{name, phase};
  bool consumed = false;
  keyListeners_.dispatch([&](auto& fn) { engine_.guard([&] { fn(ev, consumed); }, "key"); });
  return consumed;
}

ListenerId Input::onSystem(std::function<void(const SystemEvent&)> fn) { return systemListeners_.add(std::move(fn)); }

void Input::removeSystem(ListenerId id) { systemListeners_.remove(id); }

void Input::system(const SystemEvent& event) {
  systemListeners_.dispatch([&](auto& fn) { engine_.guard([&] { fn(event); }, "system"); });
}

Input& input() { return engine().service<Input>(); }

}  // namespace eng
