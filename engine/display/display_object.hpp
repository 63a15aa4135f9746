// The base of every display object: the common properties, geometry, listeners and removal.
//
// Ownership: a parent group holds its children by std::shared_ptr; anything deferred (timers, tweens,
// downloads) holds a std::weak_ptr and checks isRemoved() before touching the object. Objects are
// always made with std::make_shared.
//
// Geometry: an object's local space is placed in its parent by translate(x, y) · rotate(rotation,
// degrees clockwise) · scale(xScale, yScale). A shape's box spans [-anchorX·width, (1-anchorX)·width]
// (and likewise vertically) around its origin, so the default anchors 0.5 centre it on (x, y).
// "Stage units" are the stage group's own local coordinates (origin at the screen centre).
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/display/context.hpp"
#include "engine/display/types.hpp"

namespace eng {

class Group;
class Stage;
class DisplayObject;

enum class DisplayKind {
  Group, Container, Stage, Rect, RoundedRect, Circle, Line, Polygon, Image, Text, Sprite, Snapshot,
  Particles, BitmapText
};

// An event sent to an object's listeners. Touch, tap and custom events derive from it or use `data`.
struct Event {
  std::string name;
  DisplayObject* target = nullptr;  // set by dispatch when empty
  nlohmann::ordered_json data;      // free-form payload of custom events

  Event() = default;
  explicit Event(std::string n) : name(std::move(n)) {}
  virtual ~Event() = default;
  template <class T>
  T* as() { return dynamic_cast<T*>(this); }
  template <class T>
  const T* as() const { return dynamic_cast<const T*>(this); }
};

// Returns true when it consumed the event: later listeners and objects do not see it.
using Listener = std::function<bool(Event&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  DisplayObject(const DisplayObject&) = delete;
  DisplayObject& operator=(const DisplayObject&) = delete;
  virtual ~DisplayObject();

  virtual DisplayKind kind() const = 0;

  const std::string& id() const { return id_; }
  void setId(std::string id);

  // --- transform
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v);
  void setY(double v);
  void setPosition(double x, double y);
  double xScale() const { return xScale_; }
  double yScale() const { return yScale_; }
  void setXScale(double v);
  void setYScale(double v);
  void setScale(double sx, double sy);
  double rotation() const { return rotation_; }
  void setRotation(double degrees);
  double anchorX() const { return anchorX_; }
  double anchorY() const { return anchorY_; }
  void setAnchorX(double v);
  void setAnchorY(double v);
  void setAnchor(double ax, double ay);

  // --- size, in local units before scaling. Groups report their children's extent and ignore
  // setting; lines and polygons report their points' extent and ignore setting.
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  virtual void setWidth(double v);
  virtual void setHeight(double v);
  void setSize(double w, double h);

  // --- visibility and touch
  double alpha() const { return alpha_; }
  void setAlpha(double v);
  bool isVisible() const { return visible_; }
  void setVisible(bool v);
  bool isHitTestable() const { return hitTestable_; }
  void setHitTestable(bool v);

  // --- paint
  BlendMode blendMode() const { return blendMode_; }
  void setBlendMode(BlendMode m);
  const Paint& fill() const { return fill_; }
  void setFill(Paint p);
  void setFillColor(Color c);
  void setFillEffect(std::optional<FillEffect> effect);  // nothing removes the effect
  const Stroke& stroke() const { return stroke_; }
  void setStroke(Color color, double width);
  void setStroke(Stroke s);

  // --- mask (drawn by the renderer, ignored by hit-testing); the setters below do nothing without one
  const std::optional<Mask>& mask() const { return mask_; }
  void setMask(std::optional<Mask> m);
  void setMaskX(double v);
  void setMaskY(double v);
  void setMaskScaleX(double v);
  void setMaskScaleY(double v);
  void setMaskRotation(double v);

  // --- tree
  Group* parent() const { return parent_; }
  // The stage this object is shown on, or null when it is not in the stage's tree.
  Stage* stage() const;
  bool isRemoved() const { return removed_; }
  // Takes the object out of its parent and fires "finalize" exactly once for it and every
  // descendant (the object first, then its subtree in draw order). Later calls do nothing.
  virtual void removeSelf();
  void toFront();  // to the top of its parent
  void toBack();

  // --- geometry
  Affine localTransform() const;  // local -> parent's child space
  Affine toStage() const;         // local -> stage units
  Point localToStage(Point p) const;
  Point stageToLocal(Point p) const;
  // The object's own box in local units (for a group: its children's, in its child space).
  virtual Bounds localBox() const;
  // Axis-aligned bounds in stage units.
  virtual Bounds contentBounds() const;
  // True when a point in local units lies on the object's own area (not its children).
  virtual bool containsLocal(Point p) const { return localBox().contains(p); }

  // --- events
  ListenerId addListener(const std::string& name, Listener fn);
  bool removeListener(ListenerId id);
  bool hasListener(const std::string& name) const;
  void removeAllListeners() { listeners_.clear(); }
  // Calls the listeners of event.name in the order they were added until one consumes it.
  // An exception escaping a listener goes to the engine's unhandled-error hook.
  bool dispatch(Event& event);

  // --- change tracking. Every change that can alter pixels goes through changing() (or change(),
  // its form for one member): the screen area the object covers before and after the change is
  // added to the engine's damage, which is all the renderer draws again. An object that shows on
  // neither side (hidden, fully transparent, inside such a parent, or not on the stage) adds
  // nothing. Every change bumps the display version.
  template <class Fn>
  void changing(Fn&& mutate) {
    const std::optional<Bounds> before = areaBeforeChange();
    mutate();
    noteChange(before);
  }
  // Adds where the listed changed objects are now to the damage (the renderer calls it when it
  // takes the damage; it may run at any time).
  static void measureChanged(DisplayContext& ctx);
  // For a change whose earlier area is not known: the whole screen is drawn again.
  void markChanged();
  // The area the object covers on screen now, in content units; nothing when it does not show.
  std::optional<Bounds> screenArea() const;
  // What the object and its shown children may paint, through `toTarget` (its local space to the
  // target space): its own area (ownPaintedArea) cut to its mask picture's placed rectangle, since
  // nothing shows outside the mask; nothing when it is hidden or fully transparent.
  std::optional<Bounds> paintedArea(const Affine& toTarget) const;
  // The renderer's frame in which this object, or an object inside it, last changed.
  std::uint64_t changedInFrame() const { return changedIn_; }
  std::uint64_t subtreeChangedInFrame() const { return subtreeChangedIn_; }
  const std::shared_ptr<DisplayContext>& context() const { return ctx_; }

 protected:
  DisplayObject();
  // Called once when the object is removed, after its "finalize" listeners ran.
  virtual void onFinalize() {}
  Bounds anchoredBox(double w, double h) const;
  // The area before the mask: the box grown by the stroke. Kinds that paint outside their box
  // grow it here.
  virtual std::optional<Bounds> ownPaintedArea(const Affine& toTarget) const;
  // Every setter goes through here; setting the value it already has changes nothing.
  template <class T, class V>
  void change(T& member, V&& value) {
    if constexpr (std::equality_comparable_with<T, V>)
      if (member == value) return;
    changing([&] { member = std::forward<V>(value); });
  }
  // The area before a change, or nothing when it does not show or is recorded already (the object
  // changed before in this frame).
  std::optional<Bounds> areaBeforeChange() const { return listed_ ? std::nullopt : screenArea(); }
  // Records a change made: `before` becomes damage, and the area where the object ends up will.
  void noteChange(const std::optional<Bounds>& before);
  // Marks this object and its parents as changed in the current frame.
  void stampChanged();
  // A change that cannot alter pixels: only the version moves.
  void countChange() {
    if (ctx_) ++ctx_->version;
  }
  Bounds stageBoundsOf(const Bounds& local) const;

 private:
  friend class Group;
  void markRemovedTree();
  void finalizeTree();
  struct ListenerEntry {
    ListenerId id;
    std::string name;
    std::shared_ptr<Listener> fn;  // reset on removal
  };

  std::shared_ptr<DisplayContext> ctx_;
  std::string id_;
  Group* parent_ = nullptr;
  bool removed_ = false;
  double x_ = 0, y_ = 0, xScale_ = 1, yScale_ = 1, rotation_ = 0;
  double anchorX_ = 0.5, anchorY_ = 0.5;
  double alpha_ = 1;
  bool visible_ = true, hitTestable_ = false;
  BlendMode blendMode_ = BlendMode::Normal;
  Paint fill_;
  Stroke stroke_;
  std::optional<Mask> mask_;
  std::vector<ListenerEntry> listeners_;
  ListenerId lastListener_ = 0;
  std::uint64_t changedIn_ = 0, subtreeChangedIn_ = 0;
  bool listed_ = false;  // in the damage's changed list

 protected:
  double width_ = 0, height_ = 0;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;
using DisplayWeak = std::weak_ptr<DisplayObject>;

}  // namespace eng
