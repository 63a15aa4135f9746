#include "lib/ui/shader/shader.hpp"

namespace morvane::shader {

// `eliteMulti`: the object's paint through the built-in hue, saturation and brightness filters, in
// this order; the brightness filter's output is the result.
EffectDescription describeMulti() {
  return {.name = "eliteMulti",
          .timeDependent = false,
          .params = {},
          .kernel = {},
          .chain = {"filter.hue", "filter.saturation", "filter.brightness"}};
}

}  // namespace morvane::shader
