#include "engine/display/shapes.hpp"

#include <algorithm>

namespace eng {

Rect::Rect(double w, double h) {
  width_ = w;
  height_ = h;
}

RoundedRect::RoundedRect(double w, double h, double radius) : radius_(radius) {
  width_ = w;
  height_ = h;
}

void RoundedRect::setRadius(double r) {
  radius_ = r;
  markChanged();
}

Circle::Circle(double radius) : radius_(radius) {}

void Circle::setRadius(double r) {
  radius_ = r;
  markChanged();
}

void PointShape::setPoints(std::vector<Point> pts) {
  points_ = std::move(pts);
  markChanged();
}

Bounds PointShape::localBox() const {
  if (points_.empty()) return {};
  Bounds b{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
  for (const Point& p : points_) {
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  }
  return b;
}

Line::Line(std::vector<Point> pts) : PointShape(std::move(pts)) { setStroke(Color{1, 1, 1, 1}, 1); }

void Line::append(double x, double y) {
  points_.push_back({x, y});
  markChanged();
}

}  // namespace eng
