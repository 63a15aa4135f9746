#include "lib/time.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "lib/i18n.hpp"

namespace morvane {

namespace {

struct TimeZone {
  explicit TimeZone(eng::Engine&) {}
  std::optional<double> offset;
};

}  // namespace

double get_timezone() {
  auto& e = eng::engine();
  auto& tz = e.service<TimeZone>();
  if (!tz.offset) {
    const double now = std::floor(e.wall().now());
    tz.offset = now - e.wall().fromLocal(e.wall().toUtc(now));
  }
  return *tz.offset;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "Y-M-D h:m:s" at `at` into the six runs of digits; false when the text differs. `firstRunEnd`
// tells where the first run of digits ended, so a failed attempt can skip that run.
bool readDateTime(std::string_view text, std::size_t at, std::string_view (&runs)[6], std::size_t& firstRunEnd) {
  static constexpr char kAfter[6] = {'-', '-', ' ', ':', ':', '\0'};
  std::size_t i = at;
  for (int k = 0; k < 6; ++k) {
    const std::size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (k == 0) firstRunEnd = i;
    if (i == start) return false;
    runs[k] = text.substr(start, i - start);
    if (k < 5) {
      if (i >= text.size() || text[i] != kAfter[k]) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

std::optional<double> parseDateTimeString(std::string_view text) {
  std::string_view runs[6];
  std::size_t at = 0, firstRunEnd = 0;
  bool found = false;
  while (at < text.size() && !found) {
    if (!isDigit(text[at])) {
      ++at;
      continue;
    }
    found = readDateTime(text, at, runs, firstRunEnd);
    if (!found) at = firstRunEnd;  // a start inside the same run of digits fails the same way
  }
  if (!found) return std::nullopt;
  int field[6];
  for (int i = 0; i < 6; ++i) {
    if (runs[i].size() > 9) return std::nullopt;  // no calendar field is that long
    field[i] = std::stoi(std::string(runs[i]));
  }
  eng::TimeFields f;
  f.year = field[0];
  f.month = field[1];
  f.day = field[2];
  f.hour = field[3];
  f.min = field[4];
  f.sec = field[5];
  return eng::engine().wall().fromLocal(f);
}

std::string toHumanTime(double time, std::optional<double> now) {
  struct Unit {
    double seconds;
    const char* many;  // n > 1
    const char* one;   // n == 1: one more blank, so that a table can word it differently
  };
  static constexpr Unit kUnits[] = {
      {31536000, " 年前", " 年前 "},   {2592000, " 個月前", " 個月前 "}, {604800, " 周前", " 周前 "},
      {86400, " 天前", " 天前 "},      {3600, " 小時前", " 小時前 "},   {60, " 分鐘前", " 分鐘前 "},
      {1, " 秒前", " 秒前 "},
  };
  double d = now.value_or(eng::engine().wall().now()) - time;
  if (!(d >= 1)) d = 1;
  for (const Unit& u : kUnits) {
    if (d < u.seconds) continue;
    const double n = std::floor(d / u.seconds);
    return numberToText(n) + _(n == 1 ? u.one : u.many);
  }
  return std::string("1") + _(" 秒前 ");
}

}  // namespace morvane
