// The comparison of the cloud record with the device's record behind the choice of
// "dialog.loginFacebook".
#include "lib/helpers.hpp"
#include "src/_USER.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane::dialog {

namespace {

// Brings two differently stored records into one common shape and lists where they differ. The
// cloud record keeps its statistics by position and the device's record by name, so each has its
// own reader, while both end in the same number and text conversions. Values that can't be read
// become 0, so the comparison runs on incomplete records too.
double numberOf(const Json& v) { return toNumber(v).value_or(0); }

Json fieldIn(const Json& record, const char* name) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(name);
  return it == record.end() ? Json(nullptr) : *it;
}

// The packed statistics are a list in the order of the definitions; without one every count is 0.
double statAt(const Json& list, User& user, const std::string& name) {
  if (!list.is_array()) return 0;
  const DefineList& define = user.getStatDefine();
  // The loop stops at the shorter of the two lists: with five definitions and three packed values,
  // the fourth and fifth statistics count as 0 instead of reading past the end.
  for (std::size_t i = 0; i < define.size() && i < list.size(); ++i)
    if (define[i].name == name) return numberOf(list[i]);
  return 0;
}

}  // namespace

// The user is needed just for the order of its statistic definitions; none of the player's own
// values enter the result.
SyncSide cloudSide(const Json& packed, User& user) {
  const Json stat = fieldIn(packed, "stat");
  return {.plays = statAt(stat, user, "playTotal"),
          .wins = statAt(stat, user, "winTotal"),
          .stage = statAt(stat, user, "stage"),
          .quest = statAt(stat, user, "quest"),
          .exp = numberOf(fieldIn(packed, "exp")),
          .gem = numberOf(fieldIn(packed, "gem")),
          .coin = numberOf(fieldIn(packed, "coin")),
          .lv = numberOf(fieldIn(packed, "lv")),
          .avatar = fieldText(fieldIn(packed, "avatar")),
          .name = fieldText(fieldIn(packed, "name")),
          .fbid = fieldText(fieldIn(packed, "fbid")),
          .uid = fieldText(fieldIn(packed, "uid"))};
}

// Statistics are looked up by name here, so no definitions are needed. A record without an avatar
// gives an empty avatar code.
SyncSide deviceSide(const User& user) {
  const UserRecord& r = user.data();
  const auto stat = [&](const char* name) { return numberOf(fieldIn(r.stat, name)); };
  return {.plays = stat("playTotal"),
          .wins = stat("winTotal"),
          .stage = stat("stage"),
          .quest = stat("quest"),
          .exp = r.exp(),
          .gem = r.gem(),
          .coin = r.coin(),
          .lv = r.lv(),
          .avatar = r.avatar ? r.avatar->code : "",
          .name = fieldText(r.attrs.get("name")),
          .fbid = fieldText(r.attrs.get("fbid")),
          .uid = fieldText(r.attrs.get("uid"))};
}

// The names come out in a fixed order. If only coin (10 against 12) and name differ, the result is
// "coin", "name"; equal records give an empty list, which runFlow takes as no need to ask.
std::vector<std::string> syncDifferences(const SyncSide& d, const SyncSide& c) {
  std::vector<std::string> out;
  // Numbers are compared exactly, without a tolerance, so the smallest difference in one value is
  // enough to bring up the choice.
  const auto number = [&](const char* name, double a, double b) {
    if (a != b) out.push_back(name);
  };
  number("plays", d.plays, c.plays);
  number("wins", d.wins, c.wins);
  number("stage", d.stage, c.stage);
  number("quest", d.quest, c.quest);
  number("exp", d.exp, c.exp);
  number("gem", d.gem, c.gem);
  number("coin", d.coin, c.coin);
  number("lv", d.lv, c.lv);
  if (d.avatar != c.avatar) out.push_back("avatar");
  if (d.name != c.name) out.push_back("name");
  if (d.fbid != c.fbid) out.push_back("fbid");
  return out;
}

}  // namespace morvane::dialog
