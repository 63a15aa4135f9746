/*
 * Turns the stage file's records into stage rows that hold their quest rows, and writes both back
 * out as JSON. Banner and stamp are built in layers: defaults derived from the stage code, then
 * the row's own settings, and for the banner a wide-screen factor last.
 */
#include "src/data/stage.hpp"

namespace morvane::data {

namespace {

// Banners grow on wide screens so that the list row stays filled.
constexpr double kWideBannerScale = 1.09;

std::shared_ptr<QuestRecord> questOf(const Json& r, int position) {
  auto q = std::make_shared<QuestRecord>();
  q->id = position;
  q->code = textOf(r, "code");
  q->type = textOf(r, "type", "boss");
  q->rlv = static_cast<int>(numberOf(r, "rlv"));
  q->goal = static_cast<int>(numberOf(r, "goal"));
  q->x = numberOf(r, "x");
  q->y = numberOf(r, "y");
  q->filter = textOf(r, "filter");
  // The first quest of a stage starts open and the later ones disabled.
  q->status = position == 1 ? status::normal : status::disabled;
  return q;
}

}  // namespace

Json QuestRecord::toJson() const {
  Json j = Row::toJson();
  j["type"] = type;
  j["rlv"] = rlv;
  j["goal"] = goal;
  j["x"] = x;
  j["y"] = y;
  j["filter"] = filter;
  j["status"] = status;
  j["play"] = play;
  j["win"] = win;
  return j;
}

bool QuestRecord::setField(std::string_view field, const Json& value) {
  return assignNumber(field, value, {{"status", &status}, {"play", &play}, {"win", &win}}) ||
         Row::setField(field, value);
}

Json StageRecord::toJson() const {
  Json j = Row::toJson();
  j["name"] = name;
  j["rlv"] = rlv;
  j["type"] = type;
  // An absent title leaves the key out, so it stays distinct from an empty one; `bg` is treated
  // the same way when null.
  if (desc) j["desc"] = *desc;
  j["music"] = music;
  j["status"] = status;
  j["play"] = play;
  j["win"] = win;
  j["banner"] = banner.toJson();
  j["stamp"] = stamp.toJson();
  j["map"] = map.toJson();
  if (!bg.is_null()) j["bg"] = bg;
  j["quest"] = Json::array();
  for (const auto& q : quest) j["quest"].push_back(q->toJson());
  return j;
}

bool StageRecord::setField(std::string_view field, const Json& value) {
  return assignNumber(field, value, {{"status", &status}, {"play", &play}, {"win", &win}}) ||
         Row::setField(field, value);
}

StageSet::StageSet(bool wideScreen) : StageSet(readDataFile("src/data/stage.json"), wideScreen) {}

StageSet::StageSet(Json rows, bool wideScreen) : wideScreen_(wideScreen) {
  global = {"_STAGE"};
  init = std::move(rows);
}

void StageSet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<StageRecord>(*this, rows, [this](StageRecord& s, const Json& r) {
    s.name = textOf(r, "name");
    s.rlv = static_cast<int>(numberOf(r, "rlv"));
    s.type = textOf(r, "type", "map");
    s.desc = optionalText(r, "desc");
    s.music = textOf(r, "music");
    s.status = statusOf(valueOf(r, "status"));
    const std::string dir = "img/stage/" + s.code;
    s.banner = {.path = dir + "/b.jpg", .scale = 0.65, .offset = std::array{0.0, 0.0}};
    s.banner.overlay(valueOf(r, "banner"));
    // The factor follows the overlay so that it also enlarges a scale set by the row; the default
    // 0.65 becomes 0.7085.
    if (wideScreen_) s.banner.scale *= kWideBannerScale;
    s.stamp = {.path = dir + "/t.png", .scale = 0.45, .alpha = 0.45};
    s.stamp.overlay(valueOf(r, "stamp"));
    // Unlike banner and stamp, the map picture takes no settings from the row.
    s.map = {.path = dir + "/m.jpg", .scale = 0.59};
    s.bg = valueOf(r, "bg");
    Json quests = valueOf(r, "quest");
    // The size before the push plus one is the quest's position, so ids run 1, 2, 3 in file order.
    if (quests.is_array())
      for (const Json& q : quests) s.quest.push_back(questOf(q, static_cast<int>(s.quest.size()) + 1));
    // The type defaults to "map", so a row with neither type nor quests also stops the load here;
    // a "banner" stage may have none.
    if (s.type == "map" && s.quest.empty())
      throw ProgrammingError("", "[_DS] data/stage 關卡:\"" + s.code + "\"未定義:\"quest\"");
  });
}

std::vector<std::shared_ptr<StageRecord>> stages(DS& ds) { return rowsAs<StageRecord>(ds.load("stage").data); }

}  // namespace morvane::data
