// Collection pieces (data set "collection", no global): four pieces per series, each with the
// rarity of its series. Loading links pieces and series and indexes the pieces by rarity.
#pragma once

#include "src/data/series.hpp"

namespace morvane::data {

struct CollectionRecord : Row {
  std::shared_ptr<SeriesRecord> series;
  int rarity = 0;
  std::string type = "collection";
  std::string name;
  std::string desc;
  Picture pic;

  Json toJson() const override;  // `series` as its code
};

class CollectionSet : public DataSource {
 public:
  CollectionSet();
  explicit CollectionSet(Json rows);
  void onLoad(DS& ds, Json init, DataIndex index) override;

  // Ids of the pieces of a rarity (1 to the number of rarities) in table order; empty otherwise.
  const std::vector<int>& idsOfRarity(int rarity) const;

  std::vector<std::vector<int>> rarityIndex;  // rarity r is rarityIndex[r - 1]
};

std::vector<std::shared_ptr<CollectionRecord>> pieces(DS& ds);

}  // namespace morvane::data
