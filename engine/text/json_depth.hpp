// A scan of JSON text for its nesting depth, before any parser recurses into it.
#pragma once

#include <string_view>

namespace eng::text {

// Whether arrays and records in `json` nest no deeper than `depth` (brackets inside strings do not count).
bool jsonWithinDepth(std::string_view json, int depth);

}  // namespace eng::text
