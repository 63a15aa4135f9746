// The stage campaign (data set "stage", global "_STAGE"): 16 cities, most with an ordered list of
// boss quests. The rows are the player's stage rows: statuses and counters are the player's.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct QuestRecord : Row {  // `code` is the boss's avatar code; `id` its place in the stage, from 1
  std::string type = "boss";
  int rlv = 0;
  int goal = 0;  // wins needed to beat the boss
  double x = 0, y = 0;  // marker on the city map
  std::string filter;   // gradient laid over the match room; "" for none
  int status = status::disabled;
  int play = 0, win = 0;

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

struct StageRecord : Row {
  std::string name;  // shown through the text lookup
  int rlv = 0;
  std::string type = "map";  // "banner" or "map"
  std::optional<std::string> desc;  // title of the city map in place of the default one
  std::string music;
  int status = status::disabled;
  int play = 0, win = 0;
  Picture banner, stamp, map;
  Json bg;  // offsets {x, y} of the stage room's background, or null
  std::vector<std::shared_ptr<QuestRecord>> quest;

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

class StageSet : public DataSource {
 public:
  explicit StageSet(bool wideScreen = false);
  StageSet(Json rows, bool wideScreen);
  void onLoad(DS& ds, Json init, DataIndex index) override;

 private:
  bool wideScreen_;
};

std::vector<std::shared_ptr<StageRecord>> stages(DS& ds);

}  // namespace morvane::data
