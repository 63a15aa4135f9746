#include "src/data/collection.hpp"

namespace morvane::data {

Json CollectionRecord::toJson() const {
  Json j = Row::toJson();
  j["series"] = series ? Json(series->code) : Json();
  j["rarity"] = rarity;
  j["type"] = type;
  j["name"] = name;
  j["desc"] = desc;
  j["pic"] = pic.toJson();
  return j;
}

CollectionSet::CollectionSet() : CollectionSet(readDataFile("src/data/collection.json")) {}

CollectionSet::CollectionSet(Json rows) { init = std::move(rows); }

const std::vector<int>& CollectionSet::idsOfRarity(int rarity) const {
  static const std::vector<int> kNone;
  if (rarity < 1 || static_cast<size_t>(rarity) > rarityIndex.size()) return kNone;
  return rarityIndex[rarity - 1];
}

void CollectionSet::onLoad(DS& ds, Json rows, DataIndex) {
  auto& series = ds.loadAs<SeriesSet>("series");
  rarityIndex.assign(series.rarity.size(), {});
  // The series may outlive a reload of the pieces: their children are rebuilt, never appended twice.
  for (const auto& s : rowsAs<SeriesRecord>(series.data)) s->children.clear();
  numberRows<CollectionRecord>(*this, rows, [&](CollectionRecord& piece, const Json& r) {
    const std::string seriesCode = textOf(r, "series");
    piece.series = rowAs<SeriesRecord>(ds.find("series", seriesCode));
    if (!piece.series)
      throw ProgrammingError("", "[_DS] data/collection 找不到系列:\"" + seriesCode + "\" (" + piece.code + ")");
    piece.rarity = piece.series->rarity;
    piece.name = textOf(r, "name");
    piece.desc = textOf(r, "desc");
    piece.pic = {.path = "img/collection/" + piece.code + ".png", .scale = 0.46,
                 .offset = std::array{0.0, 0.0}};
    piece.pic.overlay(valueOf(r, "pic"));
    if (piece.rarity >= 1 && static_cast<size_t>(piece.rarity) <= rarityIndex.size())
      rarityIndex[piece.rarity - 1].push_back(piece.id);
    piece.series->children.push_back(piece.id);
  });
}

std::vector<std::shared_ptr<CollectionRecord>> pieces(DS& ds) {
  return rowsAs<CollectionRecord>(ds.load("collection").data);
}

}  // namespace morvane::data
