// Vector shapes: rectangles, rounded rectangles, circles, lines and polygons.
#pragma once

#include <vector>

#include "engine/display/display_object.hpp"

namespace eng {

class Rect : public DisplayObject {
 public:
  Rect(double w, double h);
  DisplayKind kind() const override { return DisplayKind::Rect; }
};

class RoundedRect : public DisplayObject {
 public:
  RoundedRect(double w, double h, double radius);
  DisplayKind kind() const override { return DisplayKind::RoundedRect; }
  double radius() const { return radius_; }
  void setRadius(double r);

 private:
  double radius_;
};

// Width and height are the diameter; setting either sets the radius to half of it.
class Circle : public DisplayObject {
 public:
  explicit Circle(double radius);
  DisplayKind kind() const override { return DisplayKind::Circle; }
  double radius() const { return radius_; }
  void setRadius(double r);
  double width() const override { return 2 * radius_; }
  double height() const override { return 2 * radius_; }
  void setWidth(double v) override { setRadius(v / 2); }
  void setHeight(double v) override { setRadius(v / 2); }

 private:
  double radius_;
};

// Points in local units, taken as given (anchors do not move them). Lines draw with the stroke;
// polygons are filled (and stroked when a stroke width is set). Their size is the points' extent.
class PointShape : public DisplayObject {
 public:
  const std::vector<Point>& points() const { return points_; }
  void setPoints(std::vector<Point> pts);
  Bounds localBox() const override;
  double width() const override { return localBox().width(); }
  double height() const override { return localBox().height(); }
  void setWidth(double) override {}
  void setHeight(double) override {}

 protected:
  explicit PointShape(std::vector<Point> pts) : points_(std::move(pts)) {}
  std::vector<Point> points_;
};

class Line : public PointShape {
 public:
  explicit Line(std::vector<Point> pts);
  DisplayKind kind() const override { return DisplayKind::Line; }
  void append(double x, double y);
};

class Polygon : public PointShape {
 public:
  explicit Polygon(std::vector<Point> pts) : PointShape(std::move(pts)) {}
  DisplayKind kind() const override { return DisplayKind::Polygon; }
};

}  // namespace eng
