// What the loot draw draws from (data set "loot", no global): the five rarities, the skill-drop
// multipliers by player level and one draw box per rarity; `data` is the list of draw boxes.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct DrawBoxEntry {
  std::string code;  // "coin", "gem", an item code, or a placeholder the draw replaces
  std::string type;  // "coin", "gem", "item", "collection" or "skill"
  double luck = 0;   // after loading: the lower bound, the sum of the weights before this entry
  double amount = 0;
  int lv = 0;        // lowest player level that can draw it
  int rarity = 0;    // the box's rarity
  int itemid = 0;    // items: id of the item row

  Json toJson() const;
};

// One draw box; its id is its rarity, 1 to 5.
struct DrawBox : Row {
  std::vector<std::shared_ptr<DrawBoxEntry>> entries;  // by lower bound, ascending
  Json toJson() const override;
};

struct Rarity {
  std::string tag;    // the label shown on a drop
  std::string color;  // the glow colour of the label
};

class LootSet : public DataSource {
 public:
  LootSet();
  explicit LootSet(Json table);  // {rarity, dropSkillByUserLv, drawBox}
  void onLoad(DS& ds, Json init, DataIndex index) override;

  std::vector<Rarity> rarity;  // rarity r is rarity[r - 1]
  std::vector<double> dropSkillByUserLv;  // level n is [n - 1]
  std::vector<std::shared_ptr<DrawBox>> drawBox;  // rarity r is drawBox[r - 1]; also `data`
};

}  // namespace morvane::data
