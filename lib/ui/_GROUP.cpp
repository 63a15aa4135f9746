#include "lib/ui/_GROUP.hpp"

namespace morvane {

void takeChildren(eng::Group& group, const std::vector<eng::DisplayPtr>& children) {
  for (const eng::DisplayPtr& child : children) {
    if (!child || child->isRemoved() || child.get() == &group) continue;
    eng::Group* previous = child->parent();
    const std::string id = child->id();
    group.insert(child);
    if (id.empty()) continue;
    if (previous && previous != &group) {
      if (eng::DisplayPtr held = field(*previous, id); held && held->parent() == &group)
        objectData(*previous).fields.erase(id);
    }
    objectData(group).fields[id] = child;
  }
}

std::shared_ptr<KitGroup> GROUP(GroupOptions options) {
  auto group = std::make_shared<KitGroup>();
  takeChildren(*group, options.children);
  if (options.anchorChildren) group->setAnchorChildren(true);
  defaultParentOf(options.set);
  set(group, std::move(options.set));
  return group;
}

std::shared_ptr<KitContainer> CONTAINER(ContainerOptions options) {
  const double w = options.width ? *options.width : options.wh ? *options.wh : options.w.value_or(100);
  const double h = options.height ? *options.height : options.wh ? *options.wh : options.h.value_or(30);
  auto box = std::make_shared<KitContainer>(w, h);
  // Every child is taken in, also those after a gap, as the group does.
  takeChildren(*box, options.children);
  SetOptions& s = options.set;
  s.width = s.height = s.wh = s.w = s.h = std::nullopt;
  defaultParentOf(s);
  set(box, std::move(s));
  return box;
}

eng::DisplayPtr GROUP(const Json& options, eng::Group* parent) {
  return GROUP(GroupOptions{.anchorChildren = flagOption(options, "anchorChildren").value_or(false),
                            .set = restOptions(options, {"anchorChildren"}, parent)});
}

eng::DisplayPtr CONTAINER(const Json& options, eng::Group* parent) {
  return CONTAINER(ContainerOptions{.width = numberOption(options, "width"),
                                    .height = numberOption(options, "height"),
                                    .wh = numberOption(options, "wh"),
                                    .w = numberOption(options, "w"),
                                    .h = numberOption(options, "h"),
                                    .set = restOptions(options, {"width", "height", "wh", "w", "h"}, parent)});
}

}  // namespace morvane
