// Card styles (data set "card"): the back, front and frame pictures of a playing card, one row
// per colour name (the row's code).
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct CardStyleRecord : Row {
  Picture back, front, frame;
  Json toJson() const override;
};

class CardStyleSet : public DataSource {
 public:
  CardStyleSet();
  explicit CardStyleSet(Json rows);
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

// The style of a colour, or null.
std::shared_ptr<CardStyleRecord> findCardStyle(DS& ds, std::string_view color);

}  // namespace morvane::data
