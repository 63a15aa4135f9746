/*
 * Moves display objects between groups while keeping the id tables of both parents in step, and
 * builds kit groups on top of that. Children go in before the group's own options are applied.
 */
#include "lib/ui/_GROUP.hpp"

namespace morvane {

void takeChildren(eng::Group& group, const std::vector<eng::DisplayPtr>& children) {
  for (const eng::DisplayPtr& child : children) {
    if (!child || child->isRemoved() || child.get() == &group) continue;
    // Read before insert, which gives the child its new parent.
    eng::Group* previous = child->parent();
    const std::string id = child->id();
    group.insert(child);
    if (id.empty()) continue;
    if (previous && previous != &group) {
      if (eng::DisplayPtr held = field(*previous, id); held && held->parent() == &group)
        objectData(*previous).fields.erase(id);
    }
    // Of two children with the same id, both stay in the group but the later one owns the entry.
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

eng::DisplayPtr GROUP(const Json& options, eng::Group* parent) {
  return GROUP(GroupOptions{.anchorChildren = flagOption(options, "anchorChildren").value_or(false),
                            .set = restOptions(options, {"anchorChildren"}, parent)});
}

}  // namespace morvane
