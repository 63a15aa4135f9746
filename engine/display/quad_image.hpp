// A picture drawn with its four corners placed freely, so that it can turn in pseudo-3D (a card
// seen edge-on). The picture is a file, or a snapshot that the quad image owns: the snapshot is not
// in the display tree and shows only through the quad image. The corners are in local units,
// clockwise from the top left; by default they are the anchored box of width x height. The box
// for damage and touches is the corners' extent. It is an Image (kind Image): everything that
// handles images handles it, and the renderer draws it through its corners.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/display/display_object.hpp"
#include "engine/display/image.hpp"

namespace eng {

class Snapshot;

class QuadImage : public Image {
 public:
  using Corners = std::array<Point, 4>;  // top left, top right, bottom right, bottom left

  QuadImage(std::string file, std::string baseDir, double w, double h);
  explicit QuadImage(std::shared_ptr<Snapshot> snapshot);
  // The owned snapshot, or null for a file's picture.
  const std::shared_ptr<Snapshot>& snapshot() const { return snapshot_; }
  // The snapshot's content changed: it is drawn again (nothing for a file's picture).
  void invalidate();

  const Corners& corners() const { return corners_; }
  void setCorners(const Corners& corners);
  // The corners back on the anchored box of width x height.
  void resetCorners();
  // The box of width x height as the corners of a flat picture.
  Corners flatCorners() const;

  Bounds localBox() const override;
  bool containsLocal(Point p) const override;

 protected:
  void onFinalize() override;

 private:
  std::shared_ptr<Snapshot> snapshot_;
  Corners corners_{};
  std::uint64_t drawn_ = 0;  // counts the snapshot's redraws, so that one is a change
};

}  // namespace eng
