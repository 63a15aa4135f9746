/*
 * Loads the card pictures, one row per colour, and finds a style by that colour. Each of the three
 * pictures is filled on its own.
 */
#include "src/data/card.hpp"

namespace morvane::data {

Json CardStyleRecord::toJson() const {
  Json j = Row::toJson();
  j["back"] = back.toJson();
  j["front"] = front.toJson();
  j["frame"] = frame.toJson();
  return j;
}

CardStyleSet::CardStyleSet() : CardStyleSet(readDataFile("src/data/card.json")) {}

CardStyleSet::CardStyleSet(Json rows) { init = std::move(rows); }

void CardStyleSet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<CardStyleRecord>(*this, rows, [](CardStyleRecord& c, const Json& r) {
    // A part the row leaves out keeps the picture's defaults, as there is nothing to overlay.
    c.back.overlay(valueOf(r, "back"));
    c.front.overlay(valueOf(r, "front"));
    c.frame.overlay(valueOf(r, "frame"));
  });
}

std::shared_ptr<CardStyleRecord> findCardStyle(DS& ds, std::string_view color) {
  return rowAs<CardStyleRecord>(ds.find("card", color));
}

}  // namespace morvane::data
