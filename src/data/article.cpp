#include "src/data/article.hpp"

namespace morvane {

namespace {

std::shared_ptr<ArticleRow> buildRow(const Json& own, int) {
  auto row = std::make_shared<ArticleRow>();
  row->code = fields::text(own, "code").value_or("");
  row->path = "img/article/" + row->code + ".png";
  row->scale = fields::number(own, "scale").value_or(0.5);
  row->offset = LayoutOffset::from(own.value("offset", Json()));
  row->alpha = fields::number(own, "alpha");
  row->x = fields::number(own, "x").value_or(row->offset.x);
  row->y = fields::number(own, "y").value_or(row->offset.y);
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

ArticleSet::ArticleSet() { init = readDataFile("src/data/article.json"); }

void ArticleSet::onLoad(DS&, Json rows, DataIndex index) { fields::buildRows(*this, rows, std::move(index), buildRow); }

void addArticleSource(DS& ds) {
  ds.addSource("article", [](DS&) { return std::make_unique<ArticleSet>(); });
}

}  // namespace morvane
