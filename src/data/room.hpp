// The looks of the match room (data set "room", no global): six fixed rooms, then one room per
// stage in stage order, built from the stage table when it loads.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct RoomRecord : Row {
  std::optional<std::string> name;    // shown through the text lookup; none for stage rooms
  Json bg;                            // display description of the background picture
  std::optional<std::string> effect;  // background effect of the match room; none for stage rooms
  std::string music = "play_2";
  std::vector<std::string> filter;    // stage rooms: the distinct gradients of the stage's quests

  Json toJson() const override;
};

class RoomSet : public DataSource {
 public:
  RoomSet();
  explicit RoomSet(Json fixedRows);
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

std::vector<std::shared_ptr<RoomRecord>> rooms(DS& ds);

}  // namespace morvane::data
