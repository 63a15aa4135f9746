// The safe table (data set "safe", global "_SAFE"): nine safes, each larger than the one before.
// The rows are the player's safe rows: `status` and `coin` are the player's.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct SafeRecord : Row {
  std::string name;  // shown through the text lookup
  double size = 0;   // coins the safe holds
  double coin = 0;   // coins inside; a safe starts full
  std::string color;  // "iron", "silver" or "gold"
  struct {
    int close = 0, empty = 0, open = 0;  // frames of the image sheet "safe"
  } sheetIdx;
  int bankLimit = 0;
  int bankSpeed = 120;
  struct {
    double coin = 0, gem = 0;
  } price;
  std::string desc;
  int status = status::disabled;

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

class SafeSet : public DataSource {
 public:
  SafeSet();
  explicit SafeSet(Json rows);
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

std::vector<std::shared_ptr<SafeRecord>> safes(DS& ds);

// The short money text of the game's language: "200", "1,000", "2萬", "1.5百萬".
std::string moneyText(double amount);

}  // namespace morvane::data
