/*
 * Keeps a picture's four corners apart from its width and height, and bases its bounds and hit
 * test on the corners. The constructors settle the size first and then derive the flat corners
 * from it; a later change of size reaches the corners through resetCorners.
 */
#include "engine/display/quad_image.hpp"

#include "engine/display/snapshot.hpp"

namespace eng {

QuadImage::QuadImage(std::string file, std::string baseDir, double w, double h)
    : Image(std::move(file), std::move(baseDir), Size{w, h}) {
  // When the file is found, the base class has taken its natural size, so the requested size is
  // set again before the corners are computed.
  width_ = w;
  height_ = h;
  corners_ = flatCorners();
}

QuadImage::QuadImage(std::shared_ptr<Snapshot> snapshot)
    : Image("", "", Size{snapshot ? snapshot->width() : 0, snapshot ? snapshot->height() : 0}),
      snapshot_(std::move(snapshot)) {
  if (snapshot_) {
    width_ = snapshot_->width();
    height_ = snapshot_->height();
  }
  corners_ = flatCorners();
}

void QuadImage::invalidate() {
  if (!snapshot_) return;
  snapshot_->invalidate();
  changing([&] { ++drawn_; });
}

void QuadImage::setCorners(const Corners& corners) {
  if (corners == corners_) return;
  changing([&] { corners_ = corners; });
}

void QuadImage::resetCorners() { setCorners(flatCorners()); }

QuadImage::Corners QuadImage::flatCorners() const {
  const Bounds b = anchoredBox(width_, height_);
  return {Point{b.xMin, b.yMin}, Point{b.xMax, b.yMin}, Point{b.xMax, b.yMax}, Point{b.xMin, b.yMax}};
}

Bounds QuadImage::localBox() const {
  Bounds b = Bounds::at(corners_[0]);
  for (const Point& p : corners_) b.include(p);
  return b;
}

// Inside the quadrilateral: on the same side of all four edges (either winding).
bool QuadImage::containsLocal(Point p) const {
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const Point& a = corners_[i];
    const Point& b = corners_[(i + 1) % 4];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    // A point on an edge's line does not decide the side. If all four products are 0, as for
    // corners collapsed to one point, the result is false.
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return sign != 0;
}

void QuadImage::onFinalize() {
  Image::onFinalize();
  if (snapshot_) snapshot_->removeSelf();
}

}  // namespace eng
