/*
 * Computes the knowledge card curves from a whole level and registers operations that unpack the
 * argument list, run the matching function and return JSON. A bad level or a missing number
 * raises, except in `getSkillPlus`, which answers 0 for an id it cannot use.
 */
#include "src/ext/_USER/user_skill.hpp"

#include <cmath>
#include <string>

#include "src/_USER.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_USER:skill";

// Refusing infinity also matters to the loop in skillExpInfo(), which would never end with it.
double checkedLevel(double lv) {
  if (!std::isfinite(lv) || lv < 0 || std::floor(lv) != lv)
    throw ProgrammingError(kTag, "level must be a whole number from 0: " + numberToText(lv));
  return lv;
}

// The cards of the step of level n.
double cardStep(double n) { return std::ceil(std::pow(n, 2.5)); }

Json firstArg(const Json& args) {
  const Json list = argList(args);
  return list.empty() ? Json() : list[0];
}

double numberArg(const Json& args, const char* op) {
  const Json v = firstArg(args);
  if (!v.is_number()) throw ProgrammingError(kTag, std::string(op) + ": a number is needed");
  return v.get<double>();
}

}  // namespace

SkillExpInfo skillExpInfo(double lv) {
  checkedLevel(lv);
  SkillExpInfo info;
  // At level 2 the steps are 1 and 6, so `start` is 7; `needs` is 16 for level 3 and `total` 23.
  for (double n = 1; n <= lv; ++n) info.start += cardStep(n);
  info.needs = cardStep(lv + 1);
  info.total = info.start + info.needs;
  return info;
}

double skillLvPlus(double lv) {
  checkedLevel(lv);
  // Level 0 is split off because its logarithm is minus infinity. Level 1 gives 2, level 2 gives
  // 4.
  return lv == 0 ? 0 : std::ceil(lv + 1 + 0.5 * std::log(lv));
}

SkillCost skillLevelupCost(double level) {
  checkedLevel(level);
  // Rounding comes before the factor, so coins are multiples of 50: level 5 costs 99 * 50 = 4950
  // coins and 2 gems.
  return {std::ceil(std::pow(level, 2.85)) * 50, level >= 5 ? level - 3 : 0};
}

void installUserSkill(User& user) {
  user.define("getSkillExpInfo", [](User&, const Json& args) {
    const SkillExpInfo i = skillExpInfo(numberArg(args, "getSkillExpInfo"));
    return Json::array({numberJson(i.total), numberJson(i.start), numberJson(i.needs)});
  });
  user.define("getSkillLvPlus",
              [](User&, const Json& args) { return numberJson(skillLvPlus(numberArg(args, "getSkillLvPlus"))); });
  user.define("getSkillPlus", [](User& u, const Json& args) {
    const Json id = firstArg(args);
    if (!id.is_number()) return Json(0);
    for (const auto& row : u.data().skillList)
      if (row->id == id.get<double>()) return numberJson(skillLvPlus(row->lv.get()));
    return Json(0);
  });
  user.define("getSkillLevelupCost", [](User&, const Json& args) {
    const SkillCost c = skillLevelupCost(numberArg(args, "getSkillLevelupCost"));
    return Json{{"coin", numberJson(c.coin)}, {"gem", numberJson(c.gem)}};
  });
}

}  // namespace morvane
