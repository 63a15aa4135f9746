// Groups, clipping containers and the stage.
#pragma once

#include <memory>
#include <vector>

#include "engine/display/display_object.hpp"

namespace eng {

// Holds children in draw order. Positions are 1-based, counted from the bottom (drawn first).
class Group : public DisplayObject {
 public:
  Group() = default;
  DisplayKind kind() const override { return DisplayKind::Group; }

  // Inserting a child that has another parent moves it here (no finalize). Inserting a removed
  // object or the group into itself or its own subtree throws std::invalid_argument.
  void insert(DisplayPtr child);                // on top
  void insert(int index1, DisplayPtr child);    // clamped to 1..childCount()+1
  // Removes (and finalizes) a child of this group; false when it is not one.
  bool remove(const DisplayPtr& child);
  bool remove(int index1);

  int childCount() const { return static_cast<int>(children_.size()); }
  DisplayPtr child(int index1) const;  // null when out of range
  const std::vector<DisplayPtr>& children() const { return children_; }  // bottom first
  int indexOf(const DisplayObject* child) const;  // 1-based, 0 when absent

  void toFront(DisplayObject* child);
  void toBack(DisplayObject* child);

  // When on, the group's anchor places the block of its children (their bounds) around the
  // group's origin: anchors 0.5, 0.5 centre the block on it, 0, 0 put its top left there.
  void setAnchorChildren(bool on);
  bool anchorChildren() const { return anchorChildren_; }

  // Children's space -> this object's local space (identity for a plain group that does not
  // anchor its children).
  virtual Affine childTransform() const;
  Affine childToStage() const { return toStage() * childTransform(); }

  Bounds localBox() const override;
  Bounds contentBounds() const override;
  std::optional<Bounds> ownPaintedArea(const Affine& toTarget) const override;
  bool containsLocal(Point) const override { return false; }  // hit only through its children
  double width() const override { return localBox().width(); }
  double height() const override { return localBox().height(); }
  void setWidth(double) override {}
  void setHeight(double) override {}

 protected:
  void detach(DisplayObject* child);  // takes a child out without finalizing it

 private:
  friend class DisplayObject;
  std::vector<DisplayPtr> children_;
  bool anchorChildren_ = false;
};

// A group that clips its children (drawing and hit-testing) to a width × height box. The box is
// placed by the anchors like a shape's, and the children's origin is the box centre.
class Container : public Group {
 public:
  Container(double w = 100, double h = 30);
  DisplayKind kind() const override { return DisplayKind::Container; }
  Bounds clipBox() const { return anchoredBox(width_, height_); }  // local units

  Affine childTransform() const override;
  Bounds localBox() const override { return clipBox(); }
  Bounds contentBounds() const override { return stageBoundsOf(clipBox()); }
  std::optional<Bounds> ownPaintedArea(const Affine& toTarget) const override;
  bool containsLocal(Point p) const override { return clipBox().contains(p); }
  double width() const override { return width_; }
  double height() const override { return height_; }
  void setWidth(double v) override { DisplayObject::setWidth(v); }
  void setHeight(double v) override { DisplayObject::setHeight(v); }
};

// The root of the shown tree. At start-up its origin is moved to the centre of the content area.
class Stage : public Group {
 public:
  Stage() = default;
  DisplayKind kind() const override { return DisplayKind::Stage; }
  void removeSelf() override {}  // the stage stays

  // With a focus set, every later phase of that touch (or of any touch, for id < 0) goes to the
  // focus object only. Null clears it.
  void setTouchFocus(const DisplayPtr& object, long touchId = -1);
  DisplayPtr touchFocus() const { return focus_.lock(); }
  long touchFocusId() const { return focusId_; }

  // Content-area coordinates (0,0 at the top left) <-> stage units, through the stage's own
  // transform (its x, y, scale and rotation).
  Point contentToStage(Point p) const { return localTransform().inverse().apply(p); }
  Point stageToContent(Point p) const { return localTransform().apply(p); }

 private:
  DisplayWeak focus_;
  long focusId_ = -1;
};

// The current engine's stage, made on first use with its origin at the centre of the content area.
Stage& stage();

}  // namespace eng
