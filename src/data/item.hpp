// The item table (data set "item", global "_ITEM"): the gem, exchange goods, buffs, chests, the
// boosters and the ticket. The rows are the player's item rows; `amount` is the player's count.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

// What using an item does, by `action`: "exchange" and "ancoin" (`item` units for the resource
// text `gift`), "buff" (`buffType`, `plus`, `count`), "lottery" (`amount` draws within `rarity`),
// "fill" (the attribute `name` grows by `value`), "booster" and "ticket" (no fields).
struct ItemEffect {
  std::string action = {};
  int item = 0;
  std::string gift = {};
  std::string buffType = {};  // "type" in the table: exp, coin, drop or score
  double plus = 0;
  int count = 0;
  int amount = 0;
  std::optional<std::array<int, 2>> rarity = {};  // lowest and highest rarity of a draw
  std::string fillName = {};  // "name" in the table
  double value = 0;

  static ItemEffect fromJson(const Json& j);
  Json toJson() const;
};

struct ItemPrice {
  double gem = 0;  // gems for `amount` units
  int amount = 0;
};

struct ItemRecord : Row {
  std::string type = "item";
  std::string name;  // shown through the text lookup
  std::string desc;
  Picture pic;
  int status = status::disabled;
  int deprecated = 0;  // 1: no longer sold
  std::optional<ItemPrice> price;
  ItemEffect effect;
  Guarded amount;  // the player's count

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

class ItemSet : public DataSource {
 public:
  ItemSet();                             // the rows of the data file
  explicit ItemSet(Json rows);           // given rows
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

// The loaded item rows, loading the set on first use.
std::vector<std::shared_ptr<ItemRecord>> items(DS& ds);
std::shared_ptr<ItemRecord> findItem(DS& ds, std::string_view code);

}  // namespace morvane::data
