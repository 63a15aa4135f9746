/*
 * Implements the base object's setters, removal, change tracking, geometry and listener dispatch.
 * A visible setter measures the object's screen area, alters the member and hands the old area to
 * noteChange(), which bumps the shared version, records damage and lists the object.
 * measureChanged() later adds the place where a listed object ended up. Removal detaches first,
 * then marks the subtree removed, then fires "finalize" down it. Transforms are composed from the
 * object up through its parents, and the context taken at construction links the object to the
 * renderer's bookkeeping.
 */
#include "engine/display/display_object.hpp"

#include <algorithm>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/render/effects.hpp"

namespace eng {

// An unknown, misspelled or empty name becomes Normal rather than an error, so "Add" with a
// capital reads back from blendModeName() as "normal".
BlendMode blendModeFromName(const std::string& name) {
  if (name == "add") return BlendMode::Add;
  if (name == "screen") return BlendMode::Screen;
  return BlendMode::Normal;
}

const char* blendModeName(BlendMode mode) {
  switch (mode) {
    case BlendMode::Add: return "add";
    case BlendMode::Screen: return "screen";
    case BlendMode::Normal: break;
  }
  return "normal";
}

// The context is taken once and kept by shared pointer, so the destructor lowers the same counter
// that was raised here, even if another engine is current by then. Without an engine it stays null
// and changes go unrecorded.
DisplayObject::DisplayObject() : ctx_(currentDisplayContext()) {
  if (ctx_) ++ctx_->liveObjects;
  countChange();  // not on the stage yet: nothing to draw
}

DisplayObject::~DisplayObject() {
  if (ctx_) --ctx_->liveObjects;
}

void DisplayObject::setId(std::string id) { id_ = std::move(id); }

void DisplayObject::setX(double v) { change(x_, v); }
void DisplayObject::setY(double v) { change(y_, v); }
void DisplayObject::setPosition(double x, double y) {
  if (x == x_ && y == y_) return;
  // Both coordinates move inside one changing(), so the old area is measured before either is
  // altered and the version moves once, not twice.
  changing([&] {
    x_ = x;
    y_ = y;
  });
}
void DisplayObject::setXScale(double v) { change(xScale_, v); }
void DisplayObject::setYScale(double v) { change(yScale_, v); }
void DisplayObject::setScale(double sx, double sy) {
  if (sx == xScale_ && sy == yScale_) return;
  changing([&] {
    xScale_ = sx;
    yScale_ = sy;
  });
}
void DisplayObject::setRotation(double degrees) { change(rotation_, degrees); }
void DisplayObject::setAnchorX(double v) { change(anchorX_, v); }
void DisplayObject::setAnchorY(double v) { change(anchorY_, v); }
void DisplayObject::setAnchor(double ax, double ay) {
  if (ax == anchorX_ && ay == anchorY_) return;
  changing([&] {
    anchorX_ = ax;
    anchorY_ = ay;
  });
}
void DisplayObject::setWidth(double v) { change(width_, v); }
void DisplayObject::setHeight(double v) { change(height_, v); }
void DisplayObject::setSize(double w, double h) {
  // These are virtual calls, so a kind that ignores sizing, such as a plain group, ignores
  // setSize() too.
  setWidth(w);
  setHeight(h);
}
// The clamp comes before the comparison: setting 1.7 on an opaque object compares 1 with 1 and
// records no change.
void DisplayObject::setAlpha(double v) { change(alpha_, std::clamp(v, 0.0, 1.0)); }
void DisplayObject::setVisible(bool v) { change(visible_, v); }
void DisplayObject::setHitTestable(bool v) {
  // Touch handling alters no pixels, so no damage is added. The version moves even when the value
  // is the same.
  hitTestable_ = v;
  countChange();
}
void DisplayObject::setBlendMode(BlendMode m) { change(blendMode_, m); }
void DisplayObject::setFill(Paint p) { change(fill_, std::move(p)); }
void DisplayObject::setFillColor(Color c) {
  if (fill_.kind == Paint::Kind::Solid && fill_.color == c) return;
  // Replaces kind and colour but leaves the fill's effect in place, whereas setFill() replaces the
  // whole paint.
  changing([&] {
    fill_.kind = Paint::Kind::Solid;
    fill_.color = c;
  });
}
void DisplayObject::setFillEffect(std::optional<FillEffect> effect) { change(fill_.effect, std::move(effect)); }
void DisplayObject::setStroke(Color color, double width) { setStroke(Stroke{color, width}); }
void DisplayObject::setStroke(Stroke s) { change(stroke_, s); }
void DisplayObject::setMask(std::optional<Mask> m) { change(mask_, std::move(m)); }

void DisplayObject::setMaskX(double v) { if (mask_) change(mask_->offsetX, v); }
void DisplayObject::setMaskY(double v) { if (mask_) change(mask_->offsetY, v); }
void DisplayObject::setMaskScaleX(double v) { if (mask_) change(mask_->scaleX, v); }
void DisplayObject::setMaskScaleY(double v) { if (mask_) change(mask_->scaleY, v); }
void DisplayObject::setMaskRotation(double v) { if (mask_) change(mask_->rotation, v); }

// ---------------------------------------------------------------- tree

Stage* DisplayObject::stage() const {
  const DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  // The cast is valid because kind() has just identified the root as the stage. A detached tree
  // ends at some other kind and gives null.
  return top->kind() == DisplayKind::Stage ? const_cast<Stage*>(static_cast<const Stage*>(top)) : nullptr;
}

void DisplayObject::removeSelf() {
  if (removed_) return;
  const DisplayPtr keep = weak_from_this().lock();  // the parent may hold the last reference
  // Detaching must precede marking: screenArea() reports nothing for a removed object, so the area
  // it leaves would not be redrawn. Marking the whole subtree before finalizing lets listeners see
  // isRemoved() as true on descendants too, and makes a nested removeSelf() return at once.
  if (parent_) parent_->detach(this);
  markRemovedTree();
  finalizeTree();
}

void DisplayObject::toFront() {
  if (parent_) parent_->toFront(this);
}

void DisplayObject::toBack() {
  if (parent_) parent_->toBack(this);
}

void DisplayObject::markRemovedTree() {
  removed_ = true;
  countChange();  // already out of the tree: its area was drawn over when it left
  if (auto* g = dynamic_cast<Group*>(this))
    for (auto& c : g->children_) c->markRemovedTree();
}

void DisplayObject::finalizeTree() {
  const DisplayPtr keep = weak_from_this().lock();
  auto guarded = [](const std::function<void()>& fn) {
    if (hasEngine()) engine().guard(fn, "finalize");
    else fn();
  };
  Event ev("finalize");
  // A listener that consumes "finalize" hides it from later listeners of this object, but
  // onFinalize() and the walk over the children still run.
  dispatch(ev);
  guarded([&] { onFinalize(); });
  listeners_.clear();  // listeners often capture their object: let it go
  if (auto* g = dynamic_cast<Group*>(this)) {
    const auto kids = g->children_;  // a finalize listener may not reorder what we walk
    for (auto& c : kids) c->finalizeTree();
  }
}

// ---------------------------------------------------------------- change tracking

void DisplayObject::markChanged() {
  if (!ctx_) return;
  ++ctx_->version;
  ctx_->damage.all = true;
  // No earlier area is passed since the full redraw covers it; the call still stamps and lists the
  // object when it shows.
  noteChange(std::nullopt);
}

std::optional<Bounds> DisplayObject::screenArea() const {
  if (removed_ || !ctx_) return std::nullopt;
  const DisplayObject* top = this;
  // The walk starts at the parent; the object's own visibility is tested further down, by
  // ownPaintedArea(). Clipping and masks of parents are not applied, so the result may be larger
  // than what really shows.
  for (const DisplayObject* p = parent_; p; p = p->parent_) {
    if (!p->visible_ || p->alpha_ <= 0) return std::nullopt;
    top = p;
  }
  if (top->kind() != DisplayKind::Stage) return std::nullopt;
  // toStage() stops at stage units, so the stage's own transform is added to reach content units.
  // With the stage at (160, 240) and an unrotated child at (10, -20), the child's origin lands on
  // (170, 220). The stage itself needs just its local transform.
  const Affine toContent = top == this ? localTransform() : top->localTransform() * toStage();
  return paintedArea(toContent);
}

std::optional<Bounds> DisplayObject::paintedArea(const Affine& toTarget) const {
  std::optional<Bounds> area = ownPaintedArea(toTarget);
  // An effect whose result spreads (a blur) paints that far beyond the object's own pixels.
  if (area && fill_.effect)
    if (const double reach = effectReach(*fill_.effect); reach > 0) {
      // The root of the determinant is the average linear scale. With scales 2 and 8 it is 4, so a
      // reach of 3 grows the area by 12 on each side.
      const double grow = reach * std::sqrt(std::abs(toTarget.a * toTarget.d - toTarget.b * toTarget.c));
      area = Bounds{area->xMin - grow, area->yMin - grow, area->xMax + grow, area->yMax + grow};
    }
  if (!area || !mask_ || mask_->file.empty() || !ctx_ || !ctx_->imageSize) return area;
  // The mask picture sits on the object's origin, moved by its offset and turned and scaled about
  // its centre; a mask whose size cannot be read keeps the whole area.
  const std::optional<Size> size = ctx_->imageSize(joinPath(mask_->baseDir, mask_->file));
  // Written as a negated test so that a NaN size is turned down along with zero and negative ones.
  if (!size || !(size->width > 0 && size->height > 0)) return area;
  const Affine place = Affine::compose(mask_->offsetX, mask_->offsetY, mask_->rotation, mask_->scaleX, mask_->scaleY);
  const Bounds m = (toTarget * place).apply(
      Bounds{-size->width / 2, -size->height / 2, size->width / 2, size->height / 2});
  const Bounds cut{std::max(area->xMin, m.xMin), std::max(area->yMin, m.yMin), std::min(area->xMax, m.xMax),
                   std::min(area->yMax, m.yMax)};
  // An area spanning 0 to 100 and a mask spanning -50 to 50 leave 0 to 50. Rectangles that merely
  // touch have no width or height in common and count as nothing painted.
  if (!(cut.xMin < cut.xMax && cut.yMin < cut.yMax)) return std::nullopt;
  return cut;
}

std::optional<Bounds> DisplayObject::ownPaintedArea(const Affine& toTarget) const {
  if (!visible_ || alpha_ <= 0) return std::nullopt;
  const Bounds b = localBox();
  // The box grows by the full stroke width on each side, before the transform, so the margin
  // scales with the object: -50 to 50 with a stroke of 4 becomes -54 to 54. A negative width adds
  // nothing.
  const double grow = stroke_.width > 0 ? stroke_.width : 0;
  return toTarget.apply(Bounds{b.xMin - grow, b.yMin - grow, b.xMax + grow, b.yMax + grow});
}

void DisplayObject::noteChange(const std::optional<Bounds>& before) {
  if (!ctx_) return;
  ++ctx_->version;
  if (before) ctx_->damage.add(*before);
  bool shows = !removed_;
  const DisplayObject* top = this;
  for (const DisplayObject* p = this; p && shows; p = p->parent_) {
    shows = p->visible_ && p->alpha_ > 0;
    top = p;
  }
  shows = shows && top->kind() == DisplayKind::Stage;
  // A listed object arrives without `before`, because areaBeforeChange() skips the measurement. It
  // must still be stamped when this change hides it, hence the test of listed_.
  if (!before && !shows && !listed_) return;
  stampChanged();
  // Once listed, further moves in the frame add no areas: the first change stored where it was,
  // and measureChanged() finds where it ends.
  if (!shows || listed_) return;
  auto& changed = ctx_->damage.changed;
  if (changed.size() >= 4096) measureChanged(*ctx_);  // many objects changed and no frame drawn
  // An object not owned by a shared pointer, for instance one still being constructed, cannot be
  // listed weakly, so its present area is added at once.
  if (auto self = weak_from_this(); !self.expired()) {
    listed_ = true;
    changed.push_back(std::move(self));
  } else if (auto area = screenArea()) {
    ctx_->damage.add(*area);
  }
}

void DisplayObject::measureChanged(DisplayContext& ctx) {
  auto changed = std::move(ctx.damage.changed);
  ctx.damage.changed.clear();
  for (auto& w : changed)
    if (auto o = w.lock()) {
      // Cleared even when the object no longer shows, so that its next change measures the earlier
      // area again.
      o->listed_ = false;
      if (auto area = o->screenArea()) ctx.damage.add(*area);
    }
}

void DisplayObject::stampChanged() {
  if (!ctx_) return;
  changedIn_ = ctx_->frame;
  // Parents get the subtree stamp but keep their own changedIn_, which tells a change inside a
  // group from a change of the group itself.
  for (DisplayObject* p = this; p; p = p->parent_) p->subtreeChangedIn_ = ctx_->frame;
}

// ---------------------------------------------------------------- geometry

Affine DisplayObject::localTransform() const { return Affine::compose(x_, y_, rotation_, xScale_, yScale_); }

Affine DisplayObject::toStage() const {
  if (kind() == DisplayKind::Stage) return {};
  // Without a parent, the object's parent space is treated as stage units, so a detached object
  // still yields usable coordinates.
  if (!parent_) return localTransform();
  return parent_->childToStage() * localTransform();
}

Point DisplayObject::localToStage(Point p) const { return toStage().apply(p); }
Point DisplayObject::stageToLocal(Point p) const { return toStage().inverse().apply(p); }

Bounds DisplayObject::anchoredBox(double w, double h) const {
  // With width 100 and anchorX 0.25 the box runs from -25 to 75.
  return {-anchorX_ * w, -anchorY_ * h, (1 - anchorX_) * w, (1 - anchorY_) * h};
}

Bounds DisplayObject::localBox() const { return anchoredBox(width(), height()); }

Bounds DisplayObject::stageBoundsOf(const Bounds& b) const { return toStage().apply(b); }

Bounds DisplayObject::contentBounds() const { return stageBoundsOf(localBox()); }

// ---------------------------------------------------------------- events

ListenerId DisplayObject::addListener(const std::string& name, Listener fn) {
  // Ids count up from 1 within this object, so 0 is not handed out. The function is held by shared
  // pointer so dispatch() can keep it alive while it runs.
  listeners_.push_back({++lastListener_, name, std::make_shared<Listener>(std::move(fn))});
  return lastListener_;
}

bool DisplayObject::removeListener(ListenerId id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const ListenerEntry& e) { return e.id == id; });
  if (it == listeners_.end()) return false;
  listeners_.erase(it);
  return true;
}

bool DisplayObject::hasListener(const std::string& name) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerEntry& e) { return e.name == name; });
}

bool DisplayObject::dispatch(Event& event) {
  if (!event.target) event.target = this;
  // Listeners added during this dispatch wait for the next; removed ones are skipped.
  std::vector<std::pair<ListenerId, std::shared_ptr<Listener>>> due;
  for (auto& e : listeners_)
    if (e.name == event.name) due.emplace_back(e.id, e.fn);
  if (due.empty()) return false;
  const DisplayPtr keep = weak_from_this().lock();
  for (auto& [id, fn] : due) {
    // Ids are looked up again before each call because an earlier listener may have removed this
    // one, or removed the object, which clears the list.
    const bool live = std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerEntry& e) { return e.id == id; });
    if (!live) continue;
    // Stays false if the call throws before assigning, so a guarded failure does not count as
    // consuming the event.
    bool consumed = false;
    if (hasEngine()) engine().guard([&] { consumed = (*fn)(event); }, event.name.c_str());
    else consumed = (*fn)(event);
    if (consumed) return true;
  }
  return false;
}

}  // namespace eng
