// What the profile shows of the player record: the statistics lines, the hexagon's values and the
// avatar it falls back to.
#include <cstdio>

#include "lib/_DS.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/dialog/profile.hpp"

namespace morvane::dialog {

namespace {

// Gives 0 for a record that is no object, a missing key or a value that is no number, so callers
// need no checks of their own.
double numberIn(const Json& record, const char* name) {
  if (!record.is_object()) return 0;
  const auto it = record.find(name);
  return it == record.end() ? 0 : toNumber(*it).value_or(0);
}

std::string whole(double v) { return numberToText(v); }

}  // namespace

// The ids matter beyond this function: the dialog names the caption after the id and the number
// after the id plus "Value".
std::vector<ProfileLine> profileLines(User& user) {
  const UserRecord& r = user.data();
  std::vector<ProfileLine> out;
  out.push_back({"lblLv", _("等級:"), whole(r.lv())});
  // Stays empty when the function is not there or the level is below 1; the line then ends in the
  // slash, as in "120/".
  std::string expEnd;
  if (user.has("getUserExpInfo") && r.lv() >= 1) {
    try {
      const Json info = user.call("getUserExpInfo", Json::array({r.lv()}));
      // at() throws when the result is no array or is empty; the second catch turns that into "-"
      // as well.
      expEnd = whole(toNumber(info.at(0)).value_or(0));
    } catch (const ProgrammingError&) {
      expEnd = "-";  // a level beyond the table
    } catch (const Json::exception&) {
      expEnd = "-";
    }
  }
  out.push_back({"lblExp", _("經驗:"), whole(r.exp()) + "/" + expEnd});
  const double plays = numberIn(r.stat, "playTotal"), wins = numberIn(r.stat, "winTotal");
  // Without any play the rate is 0 instead of a division by zero. 3 wins in 8 plays read "3
  // (37.5%)".
  const double rate = plays > 0 ? wins * 100 / plays : 0;
  char winText[96];
  std::snprintf(winText, sizeof winText, "%.0f  (%.1f%%)", wins, rate);
  out.push_back({"lblWin", _("勝場:"), winText});
  double correct = 0;
  // Null categories are skipped, and those beyond the sixth do not count.
  for (std::size_t i = 0; i < r.c1.size() && i < 6; ++i)
    if (r.c1[i]) correct += r.c1[i]->correct;
  out.push_back({"lblCorrect", _("答對題數:"), whole(correct)});
  out.push_back({"lblQuest", _("擊敗關主:"), whole(numberIn(r.stat, "quest"))});
  double skills = 0;
  for (const auto& row : r.skillList)
    if (row) skills += row->amount.get();
  out.push_back({"lblSkill", _("知識總量:"), whole(skills)});
  const Json collection = r.attrs.get("collection");
  // Arrays and objects both give their number of entries; any other type counts as 0.
  out.push_back({"lblCollection", _("收集總量:"), whole(collection.is_array() || collection.is_object() ? collection.size() : 0)});
  if (numberIn(r.flag, "sp") != 0) out.push_back({"lblSp", _("超能力:"), whole(r.attrs.number("sp")) + "/100"});
  return out;
}

// 12 correct and 5 wrong give 7, while 3 correct and 8 wrong give 1 rather than -5. A missing
// category keeps its initial 1.
std::array<double, 6> profileAbility(const User& user) {
  std::array<double, 6> values{1, 1, 1, 1, 1, 1};
  const auto& c1 = user.data().c1;
  for (std::size_t i = 0; i < c1.size() && i < 6; ++i)
    if (c1[i]) values[i] = std::max(1.0, c1[i]->correct - c1[i]->wrong);
  return values;
}

// "user_1" is returned without a lookup, so the caller must still expect to find no row for it.
std::string profileAvatarCode(const std::string& code) {
  DS& ds = USER().ds();
  if (!code.empty() && data::findAvatar(ds, code)) return code;
  if (data::findAvatar(ds, "help")) return "help";
  return "user_1";
}

}  // namespace morvane::dialog
