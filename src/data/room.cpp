#include "src/data/room.hpp"

#include "src/data/stage.hpp"

#include <algorithm>

namespace morvane::data {

Json RoomRecord::toJson() const {
  Json j = Row::toJson();
  if (name) j["name"] = *name;
  j["bg"] = bg;
  if (effect) j["effect"] = *effect;
  j["music"] = music;
  j["filter"] = filter;
  return j;
}

RoomSet::RoomSet() : RoomSet(readDataFile("src/data/room.json")) {}

RoomSet::RoomSet(Json fixedRows) { init = std::move(fixedRows); }

void RoomSet::onLoad(DS& ds, Json rows, DataIndex) {
  // The written rows, then one room per stage (a fixed row with a stage's code is updated instead).
  std::vector<Json> records(rows.begin(), rows.end());
  for (const auto& stage : stages(ds)) {
    Json room{{"code", stage->code}, {"bg", stage->bg}, {"music", stage->music}};
    Json filter = Json::array();
    for (const auto& q : stage->quest)
      if (std::find(filter.begin(), filter.end(), q->filter) == filter.end()) filter.push_back(q->filter);
    room["filter"] = filter;
    auto same = std::find_if(records.begin(), records.end(),
                             [&](const Json& r) { return textOf(r, "code") == stage->code; });
    if (same != records.end()) same->update(room);
    else records.push_back(std::move(room));
  }
  numberRows<RoomRecord>(*this, Json(records), [](RoomRecord& room, const Json& r) {
    room.name = optionalText(r, "name");
    room.effect = optionalText(r, "effect");
    room.music = textOf(r, "music", "play_2");
    for (const Json& f : valueOf(r, "filter"))
      if (f.is_string()) room.filter.push_back(f.get<std::string>());
    room.bg = {{"t", "_IMG"}, {"texture", "img/stage/" + room.code + "/s.jpg"}, {"zindex", 1}};
    if (Json own = valueOf(r, "bg"); own.is_object()) room.bg.update(own);
  });
}

std::vector<std::shared_ptr<RoomRecord>> rooms(DS& ds) { return rowsAs<RoomRecord>(ds.load("room").data); }

}  // namespace morvane::data
