// `_THEME`: the seasonal look of the live-room lobby, the duel box and their matches. The theme in
// force is the first row of `list` whose date range holds the device's local date today; the
// default row otherwise.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base.hpp"

namespace morvane {

struct ThemeRecord {
  std::string code;
  std::optional<std::string> name;  // through the text lookup; the first two rows only
  std::string dir;                  // folder under "img/theme/"
  // First and last day as "YYYYMMDD", both included; none on the default row.
  std::optional<std::pair<std::string, std::string>> date;
  // A UI description of the lobby's background. Builders take a copy (toui copies its argument).
  Json lobby_bg;
  std::string room;                  // a row code of the room data set
  std::optional<std::string> music;  // a music name of the manifest
};

class Theme {
 public:
  // The rows; the default row's rectangle has the content size at the time of construction.
  Theme();

  std::vector<ThemeRecord> list;

  // The row in force today, read from the wall clock at every call; the record itself.
  const ThemeRecord& getTheme() const;
};

// Today's local date as "YYYYMMDD".
std::string localDateText();

// Declares the global "_THEME" and gives it.
Theme& loadTheme();
// The global "_THEME"; raises when it was not loaded.
Theme& THEME();

}  // namespace morvane
