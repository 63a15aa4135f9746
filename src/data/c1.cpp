/*
 * Loads the question categories as typed rows that also carry the player's answer counts, and
 * looks them up by name. The counts are not read from the table: they start at 0 and change later
 * through `setField`.
 */
#include "src/data/c1.hpp"

namespace morvane::data {

Json CategoryRecord::toJson() const {
  Json j = Row::toJson();
  j["name"] = name;
  j["path"] = path;
  j["children"] = children;
  j["correct"] = correct;
  j["wrong"] = wrong;
  return j;
}

bool CategoryRecord::setField(std::string_view field, const Json& value) {
  // The two counts are tried first; a field that is neither falls through to the base row.
  return assignNumber(field, value, {{"correct", &correct}, {"wrong", &wrong}}) || Row::setField(field, value);
}

CategorySet::CategorySet() : CategorySet(readDataFile("src/data/c1.json")) {}

CategorySet::CategorySet(Json rows) {
  global = {"_C1"};
  init = std::move(rows);
}

void CategorySet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<CategoryRecord>(*this, rows, [](CategoryRecord& c, const Json& r) {
    c.name = textOf(r, "name");
    c.path = textOf(r, "path");
    for (const Json& id : valueOf(r, "children"))
      if (id.is_number_integer()) c.children.push_back(id.get<int>());
  });
}

std::vector<std::shared_ptr<CategoryRecord>> categories(DS& ds) {
  return rowsAs<CategoryRecord>(ds.load("c1").data);
}

int categoryIdByName(DS& ds, std::string_view name) {
  // Every question of a reply is looked up: the typed rows are scanned without building records.
  const Rows& rows = ds.isLoaded("c1") ? ds.getAll("c1") : ds.load("c1").data;
  // The first row with an equal name wins, and 0 stands for no match.
  for (const RowPtr& row : rows)
    if (const auto* r = dynamic_cast<const CategoryRecord*>(row.get()); r && r->name == name) return r->id;
  return 0;
}

}  // namespace morvane::data
