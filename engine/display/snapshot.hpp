// A snapshot: its own group drawn off-screen into a width × height picture, then shown like an image
// (with the fill effect, if any). The renderer repaints it after invalidate().
#pragma once

#include <cstdint>
#include <memory>

#include "engine/display/group.hpp"

namespace eng {

class Snapshot : public DisplayObject {
 public:
  Snapshot(double w, double h);
  DisplayKind kind() const override { return DisplayKind::Snapshot; }
  // The snapshot's content, centred on the picture; removed with the snapshot.
  const std::shared_ptr<Group>& group() const { return group_; }
  void invalidate();
  std::uint64_t invalidations() const { return invalidations_; }

 protected:
  void onFinalize() override;

 private:
  std::shared_ptr<Group> group_;
  std::uint64_t invalidations_ = 0;
};

}  // namespace eng
