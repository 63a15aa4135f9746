// The backdrop art table (data set "article", no global): the decorative images that the boss
// preview draws behind a boss.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct ArticleRecord : Row {
  double scale = 0.5;
  std::array<double, 2> offset{0, 0};
  std::optional<double> alpha;  // readers use shownAlpha()
  std::string path;             // "img/article/" + code + ".png"
  double x = 0, y = 0;          // the row's own x and y, else the parts of `offset`

  double shownAlpha() const { return alpha.value_or(0.4); }
  Json toJson() const override;
};

class ArticleSet : public DataSource {
 public:
  ArticleSet();                    // the rows of the data file
  explicit ArticleSet(Json rows);  // given rows
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

// The loaded backdrop row of a code, loading the set on first use; none for an unknown code.
std::shared_ptr<ArticleRecord> findArticle(DS& ds, std::string_view code);

}  // namespace morvane::data
