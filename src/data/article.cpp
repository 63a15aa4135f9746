/*
 * Builds the backdrop rows from JSON, deriving each picture path from the row's code, and finds
 * them by code. Absent values fall back to defaults, except `alpha`, which stays empty.
 */
#include "src/data/article.hpp"

#include "src/data/pair_field.hpp"

namespace morvane::data {

Json ArticleRecord::toJson() const {
  Json j = Row::toJson();
  j["scale"] = scale;
  j["offset"] = Json::array({offset[0], offset[1]});
  if (alpha) j["alpha"] = *alpha;
  j["path"] = path;
  j["x"] = x;
  j["y"] = y;
  return j;
}

ArticleSet::ArticleSet() : ArticleSet(readDataFile("src/data/article.json")) {}

ArticleSet::ArticleSet(Json rows) { init = std::move(rows); }

void ArticleSet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<ArticleRecord>(*this, rows, [](ArticleRecord& a, const Json& r) {
    a.path = "img/article/" + a.code + ".png";
    a.scale = numberOf(r, "scale", 0.5);
    a.offset = pairOf(r, "offset").value_or(a.offset);
    if (r.contains("alpha")) a.alpha = numberOf(r, "alpha", 0.4);
    // Needs `offset` filled first: a row with offset [3, 4] and its own y of 9 gets x 3 and y 9.
    a.x = numberOf(r, "x", a.offset[0]);
    a.y = numberOf(r, "y", a.offset[1]);
  });
}

std::shared_ptr<ArticleRecord> findArticle(DS& ds, std::string_view code) {
  return rowAs<ArticleRecord>(ds.find("article", code));
}

}  // namespace morvane::data
