#include "src/data/article.hpp"

namespace morvane {

namespace {

std::shared_ptr<ArticleRow> buildRow(const Json& own) {
  auto row = std::make_shared<ArticleRow>();
  row->code = table::text(own, "code").value_or("");
  row->path = "img/article/" + row->code + ".png";
  row->scale = table::number(own, "scale").value_or(0.5);
  row->offset = LayoutOffset::from(own.value("offset", Json()));
  row->alpha = table::number(own, "alpha");
  row->x = table::number(own, "x").value_or(row->offset.x);
  row->y = table::number(own, "y").value_or(row->offset.y);
  return row;
}

}  // namespace

Json ArticleRow::toJson() const {
  Json j = Row::toJson();
  j["scale"] = scale;
  j["offset"] = offset.toJson();
  if (alpha) j["alpha"] = *alpha;
  j["path"] = path;
  j["x"] = x;
  j["y"] = y;
  return j;
}

std::unique_ptr<DataSource> makeArticleSet() {
  return std::make_unique<table::FileRows>("src/data/article.json", std::vector<std::string>{}, buildRow);
}

void addArticleSource(DS& ds) {
  ds.addSource("article", [](DS&) { return makeArticleSet(); });
}

}  // namespace morvane
