// `_GROUP`: a display group that takes in its children from the option record and files each under
// its id, so screens reach their parts by id path ("dialog" then "title"). `_CONTAINER`, the group
// that clips its children to a box, comes with this header.
#pragma once

#include <memory>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

// A group of the kit: setColor reaches the children that have it.
class KitGroup : public eng::Group, public HasColor {
 public:
  void setColor(const ColorValue& color) override { setChildrenColor(*this, color); }
};

struct GroupOptions {
  // The children, in order (the whole-number entries); null entries are skipped, so children made
  // conditionally, or images that could not be made, leave no trace.
  std::vector<eng::DisplayPtr> children = {};
  bool anchorChildren = false;
  SetOptions set = {};  // the parent defaults to the active scene, else the manager's root
};

std::shared_ptr<KitGroup> GROUP(GroupOptions options = {});

// Moves each child into `group` in order and files it there under its id; the previous parent's
// entry under that id is cleared when it now names an object that lives in the group.
void takeChildren(eng::Group& group, const std::vector<eng::DisplayPtr>& children);

// The data form (the children are built into it afterwards).
eng::DisplayPtr GROUP(const Json& options, eng::Group* parent);

}  // namespace morvane

#include "lib/ui/_CONTAINER.hpp"
