// The shared enumeration `_DEF`: fixed numbers for statuses, modes and results. They reach saved
// records and the server, so they never change.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace morvane {

class Def {
 public:
  // The table `enum`, in full.
  static constexpr std::pair<std::string_view, int> kEnum[] = {
      {"disabled", 0}, {"invisible", 1}, {"locked", 2}, {"sale", 3},    {"new", 4},    {"normal", 5},
      {"passed", 6},   {"finished", 7},  {"levelup", 8}, {"lowPower", 9}, {"expired", 10},
      {"pve", 1},      {"pvf", 2},       {"live", 3},    {"pvp", 4},
      {"win", 1},      {"draw", 2},      {"lose", 3},
  };
  // The value of a name; any other name raises "[_DEF] 找不到定義:" + name.
  int operator[](std::string_view name) const;
  // A name with that value (the first in the table), or "undefined".
  std::string tostring(int value) const;

  // The names as constants, for code that knows them at compile time.
  static constexpr int disabled = 0, invisible = 1, locked = 2, sale = 3, new_ = 4, normal = 5, passed = 6,
                       finished = 7, levelup = 8, lowPower = 9, expired = 10;
  static constexpr int pve = 1, pvf = 2, live = 3, pvp = 4;
  static constexpr int win = 1, draw = 2, lose = 3;
};

// Loads the module: declares the global "_DEF".
const Def& loadDef();
const Def& DEF();

}  // namespace morvane
