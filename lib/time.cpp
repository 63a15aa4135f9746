#include "lib/time.hpp"

#include <cmath>
#include <regex>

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

std::optional<double> parseDateTimeString(std::string_view text) {
  static const std::regex kDateTime(R"((\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+))");
  std::match_results<std::string_view::const_iterator> m;
  if (!std::regex_search(text.begin(), text.end(), m, kDateTime)) return std::nullopt;
  int field[6];
  for (int i = 0; i < 6; ++i) {
    const std::string digits = m[i + 1].str();
    if (digits.size() > 9) return std::nullopt;  // no calendar field is that long
    field[i] = std::stoi(digits);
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
    const long long n = static_cast<long long>(d / u.seconds);
    return std::to_string(n) + _(n == 1 ? u.one : u.many);
  }
  return std::string("1") + _(" 秒前 ");
}

}  // namespace morvane
