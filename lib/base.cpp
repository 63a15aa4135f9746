#include "lib/base.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"

namespace morvane {

std::string stackTraceHere() { return eng::currentStackTrace(2); }

std::string numberToText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

}  // namespace morvane
