// Time texts: the device's offset from UTC, reading a local date-time text, and how long ago a
// moment was. All on the engine's wall clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// The local offset from UTC in seconds (positive east of Greenwich), computed once per run.
double get_timezone();
// The wall-clock time of the first "Y-M-D h:m:s" in the text (local calendar fields), or nothing.
std::optional<double> parseDateTimeString(std::string_view text);
// How long before `now` (the wall clock's time when not given) `time` was: "3 天前", "1 分鐘前 ".
std::string toHumanTime(double time, std::optional<double> now = std::nullopt);

}  // namespace morvane
