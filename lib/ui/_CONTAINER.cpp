/*
 * Builds a clipping group: the struct form fixes the box size, takes in the children and then
 * places the box, while the JSON form converts its options and calls the struct form.
 */
#include "lib/ui/_CONTAINER.hpp"

namespace morvane {

std::shared_ptr<KitContainer> CONTAINER(ContainerOptions options) {
  // Each side is resolved on its own: wh 50 with width 80 gives 80 by 50.
  const double w = options.width ? *options.width : options.wh ? *options.wh : options.w.value_or(100);
  const double h = options.height ? *options.height : options.wh ? *options.wh : options.h.value_or(30);
  auto box = std::make_shared<KitContainer>(w, h);
  // Every child is taken in, also those after a gap, as the group does.
  takeChildren(*box, options.children);
  SetOptions& s = options.set;
  // The box already has its size, so set() is given none of these.
  s.width = s.height = s.wh = s.w = s.h = std::nullopt;
  defaultParentOf(s);
  set(box, std::move(s));
  return box;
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
