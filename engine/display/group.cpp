/*
 * Keeps the tree's structure and works out how children are placed, bounded and painted inside
 * groups, containers and the stage. Children sit in a vector from bottom to top and point back to
 * their parent with a raw pointer, so insert() and detach() must update both together.
 * Restructuring goes through the base's change tracking, which gets the vacated and new areas
 * redrawn. A per-engine service owns the stage, keeps it centred and steps the playing sprites.
 */
#include "engine/display/group.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/device.hpp"
#include "engine/display/image.hpp"

namespace eng {

// ---------------------------------------------------------------- group

void Group::insert(DisplayPtr child) { insert(childCount() + 1, std::move(child)); }

void Group::insert(int index1, DisplayPtr child) {
  // The checks come before any change, so a throw leaves both the old and the new parent as they
  // were.
  if (!child) throw std::invalid_argument("Group::insert: no object");
  if (child->isRemoved()) throw std::invalid_argument("Group::insert: the object was removed");
  if (child->kind() == DisplayKind::Stage) throw std::invalid_argument("Group::insert: the stage has no parent");
  // Walking up from this group catches the group itself as well as any of its ancestors, either of
  // which would close a cycle.
  for (const DisplayObject* p = this; p; p = p->parent())
    if (p == child.get()) throw std::invalid_argument("Group::insert: a group cannot hold itself");
  if (child->parent_) child->parent_->detach(child.get());
  // Clamped after the detach, since moving a child within its own group shortens the list first.
  // With A, B, C, insert(4, A) leaves B, C, clamps 4 to 3 and gives B, C, A.
  const int at = std::clamp(index1, 1, childCount() + 1);
  child->parent_ = this;
  DisplayObject* added = child.get();
  children_.insert(children_.begin() + (at - 1), std::move(child));
  // No earlier area is needed: a former parent's detach() has already recorded it.
  added->noteChange(std::nullopt);
}

bool Group::remove(const DisplayPtr& child) {
  if (!child || child->parent_ != this) return false;
  child->removeSelf();
  return true;
}

bool Group::remove(int index1) {
  // The copied pointer keeps the child alive while it is being removed.
  const DisplayPtr c = child(index1);
  return c ? remove(c) : false;
}

DisplayPtr Group::child(int index1) const {
  if (index1 < 1 || index1 > childCount()) return nullptr;
  return children_[index1 - 1];
}

int Group::indexOf(const DisplayObject* c) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == c) return static_cast<int>(i) + 1;
  return 0;
}

void Group::toFront(DisplayObject* c) {
  const int i = indexOf(c);
  if (!i) return;
  if (i == childCount()) return;
  // The box does not move, but the overlap with siblings does, so the reorder is recorded as a
  // change. Holding `keep` prevents the erase from destroying the child.
  c->changing([&] {
    DisplayPtr keep = children_[i - 1];
    children_.erase(children_.begin() + (i - 1));
    children_.push_back(std::move(keep));
  });
}

void Group::toBack(DisplayObject* c) {
  const int i = indexOf(c);
  if (!i) return;
  if (i == 1) return;
  c->changing([&] {
    DisplayPtr keep = children_[i - 1];
    children_.erase(children_.begin() + (i - 1));
    children_.insert(children_.begin(), std::move(keep));
  });
}

void Group::detach(DisplayObject* c) {
  const int i = indexOf(c);
  if (!i) return;
  // The area is measured while the child still has its parent; afterwards its path to the stage is
  // gone.
  c->changing([&] {
    c->parent_ = nullptr;
    children_.erase(children_.begin() + (i - 1));  // may drop the last reference: callers keep one
  });
  // The child can no longer reach its former parents, so the group stamps itself and its ancestors
  // here.
  stampChanged();
}

void Group::setAnchorChildren(bool on) { change(anchorChildren_, on); }

Affine Group::childTransform() const {
  if (!anchorChildren_ || children_.empty()) return {};
  Bounds block = children_[0]->localTransform().apply(children_[0]->localBox());
  for (auto& c : children_) block.include(c->localTransform().apply(c->localBox()));
  // For children spanning x from 10 to 110 and anchorX 0.5, the shift is -(10 + 50) = -60, which
  // puts the block at -50 to 50.
  return Affine::translate(-(block.xMin + anchorX() * block.width()), -(block.yMin + anchorY() * block.height()));
}

// An empty group is a point at its origin.
Bounds Group::localBox() const {
  if (children_.empty()) return {};
  const Affine inner = childTransform();
  // Seeded from the first child, because starting from a default box would pull the origin into
  // the result. Hidden children count here, unlike in ownPaintedArea().
  Bounds out = (inner * children_[0]->localTransform()).apply(children_[0]->localBox());
  for (auto& c : children_) out.include((inner * c->localTransform()).apply(c->localBox()));
  return out;
}

Bounds Group::contentBounds() const {
  if (children_.empty()) return Bounds::at(localToStage({0, 0}));
  // Uniting the children's own stage bounds stays tighter under rotation than transforming the
  // group's single local box.
  Bounds out = children_[0]->contentBounds();
  for (auto& c : children_) out.include(c->contentBounds());
  return out;
}

std::optional<Bounds> Group::ownPaintedArea(const Affine& toTarget) const {
  if (!isVisible() || alpha() <= 0) return std::nullopt;
  const Affine inner = toTarget * childTransform();
  std::optional<Bounds> out;
  for (auto& c : children_)
    if (auto b = c->paintedArea(inner * c->localTransform())) {
      if (out) out->include(*b);
      else out = b;
    }
  return out;
}

// ---------------------------------------------------------------- container

// Its children paint only inside its box.
std::optional<Bounds> Container::ownPaintedArea(const Affine& toTarget) const {
  // The union of the children serves just to tell whether something shows; the whole clip box is
  // then reported, even if they fill a corner of it.
  if (!Group::ownPaintedArea(toTarget)) return std::nullopt;
  return toTarget.apply(clipBox());
}

Container::Container(double w, double h) {
  width_ = w;
  height_ = h;
}

Affine Container::childTransform() const {
  // Moves the children's origin to the box centre: with width 100 and anchorX 0 the box runs from
  // 0 to 100 and the shift is 50.
  return Affine::translate((0.5 - anchorX()) * width_, (0.5 - anchorY()) * height_);
}

// ---------------------------------------------------------------- stage

void Stage::setTouchFocus(const DisplayPtr& object, long touchId) {
  // Held weakly, so focus does not keep an object alive. Clearing it also resets the id to -1.
  focus_ = object;
  focusId_ = object ? touchId : -1;
}

namespace {

// Owns the stage of one engine and advances its playing sprites once a frame.
class StageService {
 public:
  explicit StageService(Engine& e) : engine_(e), stage_(std::make_shared<Stage>()) {
    const ContentArea& area = e.service<Device>().content();
    stage_->setPosition(area.width / 2, area.height / 2);
    stepper_ = e.addStepper([this](double now) { advanceSprites(now); });
  }
  ~StageService() {
    // The stepper captures this service, so it is withdrawn before anything is torn down.
    engine_.removeStepper(stepper_);
    release(*stage_);
  }
  Stage& stage() { return *stage_; }

 private:
  void advanceSprites(double now) {
    const auto ctx = stage_->context();
    if (!ctx) return;
    auto& list = ctx->playing;
    // Stopped, removed and destroyed sprites are pruned before the copy. One stopped by another
    // sprite during the pass is still advanced this time and dropped in the next.
    std::erase_if(list, [](const std::weak_ptr<Sprite>& w) {
      auto s = w.lock();
      return !s || s->isRemoved() || !s->isPlaying();
    });
    const auto snapshot = list;  // a sprite may start or stop others while advancing
    for (auto& w : snapshot)
      if (auto s = w.lock()) s->advanceTo(now);
  }
  // Listeners that capture their own object would keep the tree alive after the engine ends.
  static void release(DisplayObject& o) {
    o.removeAllListeners();
    if (auto* g = dynamic_cast<Group*>(&o))
      for (auto& c : g->children()) release(*c);
  }
  Engine& engine_;
  std::shared_ptr<Stage> stage_;
  ListenerId stepper_ = 0;
};

}  // namespace

Stage& stage() { return engine().service<StageService>().stage(); }

// Called by Device when the screen changes: the stage origin follows the content centre.
void recentreStage(Engine& e) {
  // Looks the service up without creating it; a stage made later reads the current content area in
  // its constructor.
  if (auto* s = e.findService<StageService>()) {
    const ContentArea& area = e.service<Device>().content();
    s->stage().setPosition(area.width / 2, area.height / 2);
  }
}

}  // namespace eng
