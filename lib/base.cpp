#include "lib/base.hpp"

#include <cmath>
#include <cstdio>

namespace morvane {

std::string numberToText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

}  // namespace morvane
