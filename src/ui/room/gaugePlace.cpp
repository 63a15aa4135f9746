/*
 * Finds the score gauge in a scene and turns its local box into top, bottom and height in the
 * parent's units.
 */
#include "src/ui/room/gaugePlace.hpp"

#include <cmath>

#include "lib/base.hpp"
#include "lib/display.hpp"

namespace morvane {

GaugePlace gaugePlace(const eng::Group& parent, const char* tag) {
  eng::DisplayPtr gauge = field(parent, "scoreBarP1");
  if (!gauge)
    for (const auto& child : parent.children())
      if (child && !child->isRemoved() && child->id() == "scoreBarP1") gauge = child;
  if (!gauge) throw ProgrammingError(tag, "the score gauge scoreBarP1 must be built first");
  const eng::Bounds box = gauge->localBox();
  const double sy = std::abs(gauge->yScale());
  GaugePlace place;
  // With y 700, a box from -40 to 40 and scale 0.5, top is 680, bottom 720 and height 40.
  place.top = gauge->y() + box.yMin * sy;
  place.bottom = gauge->y() + box.yMax * sy;
  place.height = place.bottom - place.top;
  return place;
}

}  // namespace morvane
