// `_CONTAINER`: a group of the kit that clips its children to a box; it takes in and files its
// children as `_GROUP` does.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

class KitContainer : public eng::Container, public HasColor {
 public:
  KitContainer(double w, double h) : eng::Container(w, h) {}
  void setColor(const ColorValue& color) override { setChildrenColor(*this, color); }
};

struct ContainerOptions {
  std::vector<eng::DisplayPtr> children = {};
  // The clipping box, centred on the container's position: width (else wh, else w, default 100)
  // by height (else wh, else h, default 30).
  std::optional<double> width = {}, height = {}, wh = {}, w = {}, h = {};
  SetOptions set = {};
};

std::shared_ptr<KitContainer> CONTAINER(ContainerOptions options = {});

// The data form (the children are built into it afterwards).
eng::DisplayPtr CONTAINER(const Json& options, eng::Group* parent);

}  // namespace morvane
