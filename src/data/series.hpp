// Collection series (data set "series", global "_SERIES"): series of four pieces, numbered first
// by the five rarity lists, then the additional series with their own rarity.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct SeriesRecord : Row {
  std::string name;
  int rarity = 1;              // 1 (common) to 5 (rarest)
  std::vector<int> children;   // ids of the series' pieces, filled when the pieces load

  Json toJson() const override;
};

class SeriesSet : public DataSource {
 public:
  SeriesSet();
  explicit SeriesSet(Json table);  // {rarity: five lists of {code, name}, additional: [{code, name, rarity}]}
  void onLoad(DS& ds, Json init, DataIndex index) override;

  Json rarity;      // the five source lists of series by rarity; its size is the number of rarities
  Json additional;  // the series that carry their own rarity
};

std::vector<std::shared_ptr<SeriesRecord>> seriesRows(DS& ds);

}  // namespace morvane::data
