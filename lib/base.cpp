/*
 * Converts between text, numbers and JSON and supplies stack traces.
 */
#include "lib/base.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/text/json_depth.hpp"

namespace morvane {

std::string stackTraceHere() { return eng::currentStackTrace(2); }


Json parseJson(std::string_view text) {
  if (!eng::text::jsonWithinDepth(text, kMaxJsonDepth)) return Json(Json::value_t::discarded);
  return Json::parse(text, nullptr, false);
}

std::string numberToText(double v) {
  // Spelled out because the C library's own text for these values differs between platforms.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}

std::string exactNumberText(double v) {
  char buf[64];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

Json numberJson(double v) {
  // Infinity passes the first test and fails the second; NaN fails the first. So only finite whole
  // numbers reach the cast: 3.0 becomes 3, and 2.5 stays.
  if (std::floor(v) == v && std::fabs(v) < 9007199254740992.0) return static_cast<std::int64_t>(v);
  return v;
}

}  // namespace morvane
