/*
 * Counts invalidations as changes of the snapshot, and removes its group when the snapshot is
 * finalized.
 */
#include "engine/display/snapshot.hpp"

namespace eng {

Snapshot::Snapshot(double w, double h) : group_(std::make_shared<Group>()) {
  width_ = w;
  height_ = h;
}

void Snapshot::invalidate() {
  changing([&] { ++invalidations_; });
}

void Snapshot::onFinalize() { group_->removeSelf(); }

}  // namespace eng
