#include "src/data/loot.hpp"

#include <algorithm>

namespace morvane::data {

Json DrawBoxEntry::toJson() const {
  Json j{{"code", code}, {"type", type}, {"luck", luck}, {"amount", amount}, {"lv", lv}, {"rarity", rarity}};
  if (itemid) j["itemid"] = itemid;
  return j;
}

Json DrawBox::toJson() const {
  Json j = Row::toJson();
  j["entries"] = Json::array();
  for (const auto& e : entries) j["entries"].push_back(e->toJson());
  return j;
}

LootSet::LootSet() : LootSet(readDataFile("src/data/loot.json")) {}

LootSet::LootSet(Json table) { init = std::move(table); }

void LootSet::onLoad(DS& ds, Json table, DataIndex) {
  for (const Json& r : valueOf(table, "rarity")) rarity.push_back({textOf(r, "tag"), textOf(r, "color")});
  for (const Json& m : valueOf(table, "dropSkillByUserLv"))
    if (m.is_number()) dropSkillByUserLv.push_back(m.get<double>());

  int number = 0;
  for (const Json& written : valueOf(table, "drawBox")) {
    auto box = std::make_shared<DrawBox>();
    box->id = ++number;
    double sum = 0;
    for (const Json& w : written) {
      auto e = std::make_shared<DrawBoxEntry>();
      e->code = textOf(w, "code");
      e->type = textOf(w, "type");
      e->amount = numberOf(w, "amount");
      e->lv = static_cast<int>(numberOf(w, "lv"));
      e->rarity = box->id;
      e->luck = sum;
      sum += numberOf(w, "luck");
      if (e->type == "item") {
        RowPtr item = ds.find("item", e->code);
        if (!item) throw ProgrammingError("", "loot.drawBox 找不到定義: " + e->code);
        e->itemid = item->id;
      }
      box->entries.push_back(std::move(e));
    }
    if (sum != 100)
      throw ProgrammingError("", "幸運值設定錯誤, drawBox:" + std::to_string(box->id) + ", 幸運值:" +
                                     numberToText(sum));
    std::stable_sort(box->entries.begin(), box->entries.end(),
                     [](const auto& a, const auto& b) { return a->luck < b->luck; });
    drawBox.push_back(box);
    data.push_back(box);
  }
}

}  // namespace morvane::data
