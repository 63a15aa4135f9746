// `_GROUP` and `_CONTAINER`: a display group (or one clipping its children to a box) that takes in
// its children from the option record and files each under its id, so screens reach their parts by
// id path ("dialog" then "title").
#pragma once

#include <memory>
#include <optional>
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
class KitContainer : public eng::Container, public HasColor {
 public:
  KitContainer(double w, double h) : eng::Container(w, h) {}
  void setColor(const ColorValue& color) override { setChildrenColor(*this, color); }
};

struct GroupOptions {
  // The children, in order (the whole-number entries); null entries are skipped, so children made
  // conditionally, or images that could not be made, leave no trace.
  std::vector<eng::DisplayPtr> children = {};
  bool anchorChildren = false;
  SetOptions set = {};  // the parent defaults to the active scene, else the manager's root
};

struct ContainerOptions {
  std::vector<eng::DisplayPtr> children = {};
  // The clipping box, centred on the container's position: width (else wh, else w, default 100)
  // by height (else wh, else h, default 30).
  std::optional<double> width = {}, height = {}, wh = {}, w = {}, h = {};
  SetOptions set = {};
};

std::shared_ptr<KitGroup> GROUP(GroupOptions options = {});
std::shared_ptr<KitContainer> CONTAINER(ContainerOptions options = {});

// Moves each child into `group` in order and files it there under its id; the previous parent's
// entry under that id is cleared when it now names an object that lives in the group.
void takeChildren(eng::Group& group, const std::vector<eng::DisplayPtr>& children);

// Data forms (the children are built into them afterwards).
eng::DisplayPtr GROUP(const Json& options, eng::Group* parent);
eng::DisplayPtr CONTAINER(const Json& options, eng::Group* parent);

}  // namespace morvane
