// Question categories (data set "c1", global "_C1"): six categories of six subjects each. The
// rows are the player's category rows: `correct` and `wrong` are the player's answer counts.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct CategoryRecord : Row {
  std::string name;  // shown through the text lookup; the question server names categories by it
  std::string path;  // icon picture
  std::vector<int> children;  // ids of the category's subjects
  double correct = 0;
  double wrong = 0;

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

class CategorySet : public DataSource {
 public:
  CategorySet();
  explicit CategorySet(Json rows);
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

std::vector<std::shared_ptr<CategoryRecord>> categories(DS& ds);

// The id of the category whose name equals the question's `c1` text, or 0.
int categoryIdByName(DS& ds, std::string_view name);

}  // namespace morvane::data
