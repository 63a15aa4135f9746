/*
 * Stores the geometry of the vector shapes and routes later edits through change or changing.
 * Point shapes derive their box from their points.
 */
#include "engine/display/shapes.hpp"

namespace eng {

Rect::Rect(double w, double h) {
  width_ = w;
  height_ = h;
}

RoundedRect::RoundedRect(double w, double h, double radius) : radius_(radius) {
  width_ = w;
  height_ = h;
}

void RoundedRect::setRadius(double r) { change(radius_, r); }

Circle::Circle(double radius) : radius_(radius) {}

void Circle::setRadius(double r) { change(radius_, r); }

void PointShape::setPoints(std::vector<Point> pts) { change(points_, std::move(pts)); }

Bounds PointShape::localBox() const {
  if (points_.empty()) return {};
  // Starting from the first point keeps the origin out of the box unless the points reach it.
  Bounds b = Bounds::at(points_[0]);
  for (const Point& p : points_) b.include(p);
  return b;
}

Line::Line(std::vector<Point> pts) : PointShape(std::move(pts)) { setStroke(Color{1, 1, 1, 1}, 1); }

void Line::append(double x, double y) {
  changing([&] { points_.push_back({x, y}); });
}

}  // namespace eng
