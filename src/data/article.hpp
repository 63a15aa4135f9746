// The backdrop art table ("article", no global): the decorative images that the boss preview draws
// behind a boss.
#pragma once

#include "lib/_DS.hpp"
#include "src/data/table.hpp"

#include <memory>
#include <optional>
#include <string>

namespace morvane {

struct ArticleRow : Row {
  double scale = 0.5;
  LayoutOffset offset;
  std::optional<double> alpha;  // readers use shownAlpha()
  std::string path;             // "img/article/" + code + ".png"
  double x = 0, y = 0;          // the row's own x and y, else the parts of `offset`

  double shownAlpha() const { return alpha.value_or(0.4); }
  Json toJson() const override;
};

// The data set, its rows read from "src/data/article.json".
std::unique_ptr<DataSource> makeArticleSet();

// Registers "article" with the registry.
void addArticleSource(DS& ds);

}  // namespace morvane
