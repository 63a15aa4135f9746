// Where the scene's left score gauge `scoreBarP1` stands: the answer buttons, the question label
// and the round banner place themselves from it.
#pragma once

#include "engine/display/group.hpp"

namespace morvane {

struct GaugePlace {
  double height = 0;  // drawn height
  double top = 0, bottom = 0;  // in the parent's units
};

// The gauge among `parent`'s parts (or children) named "scoreBarP1"; a missing gauge is a
// ProgrammingError with the caller's tag.
GaugePlace gaugePlace(const eng::Group& parent, const char* tag);

}  // namespace morvane
