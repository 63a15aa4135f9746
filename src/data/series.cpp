/*
 * Flattens the two source tables into one numbered list of series rows. onLoad stamps the rarity
 * onto copies of the listed entries, so one row builder can read both kinds.
 */
#include "src/data/series.hpp"

namespace morvane::data {

Json SeriesRecord::toJson() const {
  Json j = Row::toJson();
  j["name"] = name;
  j["rarity"] = rarity;
  j["children"] = children;
  return j;
}

SeriesSet::SeriesSet() : SeriesSet(readDataFile("src/data/series.json")) {}

SeriesSet::SeriesSet(Json table) {
  global = {"_SERIES"};
  init = std::move(table);
}

void SeriesSet::onLoad(DS&, Json table, DataIndex) {
  rarity = valueOf(table, "rarity");
  additional = valueOf(table, "additional");
  Json combined = Json::array();
  // The rarity is the list's position counted from 1: an entry in the third list gets 3, in place
  // of one it may carry.
  int r = 0;
  for (const Json& list : rarity) {
    ++r;
    for (Json s : list) {
      s["rarity"] = r;
      combined.push_back(std::move(s));
    }
  }
  for (const Json& s : additional) combined.push_back(s);
  numberRows<SeriesRecord>(*this, combined, [](SeriesRecord& s, const Json& j) {
    s.name = textOf(j, "name");
    s.rarity = static_cast<int>(numberOf(j, "rarity", 1));
  });
}

std::vector<std::shared_ptr<SeriesRecord>> seriesRows(DS& ds) {
  return rowsAs<SeriesRecord>(ds.load("series").data);
}

}  // namespace morvane::data
