// The `user_skill` module of `_USER`: the knowledge cards' curves. Cards needed per level, the score
// bonus per level and the price of each level are pure functions of the level; the module's operations
// wrap them, and `getSkillPlus` reads the record's skill rows.
#pragma once

namespace morvane {

class User;

// The cards of a card at level `lv`: `total` collected before it can rise to lv + 1, `start` needed to
// have reached lv, and `needs`, this level's step (total - start).
struct SkillExpInfo {
  double total = 0, start = 0, needs = 0;
};

// Levels are whole numbers from 0 on; any other value raises.
SkillExpInfo skillExpInfo(double lv);
// The score bonus in percent at a level: 0 at level 0.
double skillLvPlus(double lv);

// The price of rising to a level: coins, and gems from level 5 on.
struct SkillCost {
  double coin = 0, gem = 0;
};
SkillCost skillLevelupCost(double level);

// Adds `getSkillExpInfo` (lv) -> [total, start, needs], `getSkillLvPlus` (lv), `getSkillPlus` (skill id;
// 0 for none or an unknown id) and `getSkillLevelupCost` (level) -> {coin, gem}. Arguments are given as
// the list of them (a single one may stand alone).
void installUserSkill(User& user);

}  // namespace morvane
