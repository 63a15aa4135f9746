// The release checklist's checks of the collection and of the stage campaign.
#include <map>

#include "engine/display/image.hpp"
#include "engine/io/files.hpp"
#include "engine/text/utf8.hpp"
#include "lib/_DS.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/article.hpp"
#include "src/data/avatar.hpp"
#include "src/data/collection.hpp"
#include "src/data/room.hpp"
#include "src/data/rule.hpp"
#include "src/data/stage.hpp"
#include "src/dialog/releaseCheck.hpp"

namespace morvane::dialog {

namespace {

// Checks that collection pieces and campaign stages agree with the files, records and rules they
// refer to. Both checks stop at the first failure and write their pass line only after the last
// row. checkCollection takes the pieces one at a time and tallies their rarities for the console.
// checkStage follows the campaign in order, because its level test compares each level with those
// accepted before it, and it looks up avatars, articles and rooms by code.
int width(const std::string& text) { return eng::utf8::displayWidth(text, true); }

// Serves the failure text alone: the piece's series link is null at that point, so the value is
// read from the raw row. A string is returned as it stands, another type as its JSON text, and
// "nil" means there is no such row or field.
std::string seriesCode(DS& ds, int id) {
  const DataSource* source = ds.loaded("collection");
  if (!source || !source->init.is_array() || id < 1 || id > static_cast<int>(source->init.size())) return "nil";
  const Json& row = source->init[static_cast<std::size_t>(id - 1)];
  if (!row.is_object() || !row.contains("series")) return "nil";
  return row["series"].is_string() ? row["series"].get<std::string>() : row["series"].dump();
}

// The background file of a room row: its `texture`, else its `path`; "nil" for none.
std::string roomBackground(const data::RoomRecord* room) {
  // A null room is allowed, because checkStage passes one when no room has the stage's code. The
  // "nil" returned here is what it tests for afterwards.
  if (!room || !room->bg.is_object()) return "nil";
  for (const char* key : {"texture", "path"})
    if (room->bg.contains(key) && room->bg[key].is_string()) return room->bg[key].get<std::string>();
  return "nil";
}

}  // namespace

void ReleaseChecker::checkCollection() {
  ps("check_collection...");
  if (!s_.ds) return fail("collection...ERROR!!\n(collection img file not found)\nitem.code=nil");
  const auto rows = data::pieces(*s_.ds);
  std::map<int, int> byRarity;
  for (const auto& piece : rows) {
    const std::string path = "img/collection/" + piece->code + ".png";
    // The file test comes before the image is loaded, so a missing picture is reported under its
    // own text and not as a wrong size.
    if (!file(path)) return fail("collection...ERROR!!\n(collection img file not found)\nitem.code=" + piece->code);
    {
      // Loaded only to read its size, and let go at once.
      eng::Image image(path, eng::io::root(eng::io::Dir::Resources));
      const eng::Size size = image.naturalSize();
      // Both sides must be exactly 128; a picture of 256 by 256 fails just as one of 128 by 127
      // does.
      if (size.width != 128 || size.height != 128)
        return fail(_F("collection...ERROR!!\n(圖片尺寸不是:128x128 %dx%d)\nitem.code=%s", static_cast<int>(size.width),
                       static_cast<int>(size.height), piece->code));
    }
    if (const int w = width(piece->name); w > 14)
      return fail(_F("collection...ERROR!!\n(名稱超過14個英文:%d)\nitem.code=%s", w, piece->code));
    if (const int w = width(piece->desc); w > 100)
      return fail(_F("collection...ERROR!!\n(說明超過100個英文:%d)\nitem.code=%s", w, piece->code));
    // This must stay ahead of the tally below, which dereferences series.
    if (!piece->series)
      return fail("collection...ERROR!!\n(collection series not found)\nitem.series=" + seriesCode(*s_.ds, piece->id));
    ++byRarity[piece->series->rarity];
  }
  // Reached only when every piece has passed. The console gets a line per rarity in ascending
  // order, with the count and a quarter of it: 10 pieces print as 10(2.5).
  for (const auto& [rarity, count] : byRarity)
    ps("collection rarity:" + std::to_string(rarity) + "=" + std::to_string(count) + "(" +
       numberToText(count / 4.0) + ")");
  ok(_F("檢查 collection(%d)...PASS!!", static_cast<int>(rows.size())));
}

void ReleaseChecker::checkStage() {
  ps("check_stage...");
  if (!s_.ds) return fail(_F("錯誤: 關卡rlv沒有設定\n(stage=%s)\n", "nil"));
  const auto stages = data::stages(*s_.ds);
  std::map<std::string, std::shared_ptr<data::RoomRecord>> roomOf;
  // emplace keeps the first room when two share a code, so a later duplicate is not looked at.
  for (const auto& room : data::rooms(*s_.ds)) roomOf.emplace(room->code, room);
  // One list serves quests and stages alike, so a level used by a quest cannot be used again by a
  // stage.
  std::vector<int> levels;
  // The four level tests; the texts differ for a quest and for a stage. Returns the failure text.
  const auto level = [&](int rlv, const std::string& where, bool quest) -> std::optional<std::string> {
    const std::string lv = std::to_string(rlv);
    if (rlv <= 0) return quest ? "錯誤: 關主rlv沒有設定\n(" + where + ")\n" : "錯誤: 關卡rlv沒有設定\n(" + where + ")\n";
    // Cuts the place in two so that the level stands between stage and quest: "stage=A, quest=b"
    // with level 5 prints as "stage=A, rlv=5, quest=b". A stage has no second part.
    const std::string at = quest ? where.substr(0, where.find(", quest=")) : where;
    const std::string tail = quest ? where.substr(where.find(", quest=")) : "";
    // The search covers all accepted levels, so a repeat is named as such before the order is
    // tested. After 1, 2 and 5, another 2 is a duplicate, while 3 is out of order. The order test
    // applies once two levels have been accepted.
    if (std::find(levels.begin(), levels.end(), rlv) != levels.end())
      return (quest ? "錯誤: 關主rlv重複\n(" : "錯誤: 關卡rlv重複\n(") + at + ", rlv=" + lv + tail + ")\n";
    if (levels.size() >= 2 && rlv <= levels.back()) return "錯誤: rlv大小順序錯誤\n(" + at + ", rlv=" + lv + tail + ")\n";
    if (!s_.rules || !s_.rules->level(rlv)) return "錯誤: rule找不到\n(" + at + ", rlv=" + lv + tail + ")\n";
    // A level joins the list only after passing the four tests, which makes the last entry the one
    // to exceed.
    levels.push_back(rlv);
    return std::nullopt;
  };
  for (const auto& stage : stages) {
    // Quests are tested before their stage's own level, so the order expected is, for example,
    // quests 1 and 2, then stage 3, then the next stage's quests from 4 on.
    for (const auto& quest : stage->quest) {
      if (auto f = level(quest->rlv, "stage=" + stage->name + ", quest=" + quest->code, true)) return fail(*f);
      auto boss = data::findAvatar(*s_.ds, quest->code);
      if (!boss) return fail("錯誤: 關主沒有設定\n(stage=" + stage->name + ", quest=" + quest->code + ")\n");
      if (!file(boss->model.path)) return fail("錯誤: 影像找不到\n(avatar=" + boss->code + ")\n" + boss->model.path + "\n");
      if (!file(boss->pic.path))
        return fail("錯誤: avatar.pic.path 影像找不到\n(avatar=" + boss->code + ")\n" + boss->pic.path + "\n");
      // A boss must have an article, although checkAvatar accepts avatars without one. No code and
      // an unknown code both end as null here.
      auto art = boss->article ? data::findArticle(*s_.ds, *boss->article) : nullptr;
      if (!art)
        return fail("錯誤: 關主article設定錯誤\n avatar=" + boss->code + "\n article=:" + boss->article.value_or("nil") +
                    "\n");
      if (!file(art->path)) return fail("錯誤: article.path 影像找不到\n(article=" + art->code + ")\n" + art->path + "\n");
    }
    const std::string at = "(stage=" + stage->name + ")\n";
    if (auto f = level(stage->rlv, "stage=" + stage->name, false)) return fail(*f);
    if (!file(stage->banner.path)) return fail("錯誤: banner 影像找不到\n" + at + stage->banner.path + "\n");
    if (!file(stage->stamp.path)) return fail("錯誤: stamp 影像找不到\n" + at + stage->stamp.path + "\n");
    // Only stages of type "map" need a map file; for others the path is not tested.
    if (stage->type == "map" && !file(stage->map.path)) return fail("錯誤: map 影像找不到\n" + at + stage->map.path + "\n");
    const auto room = roomOf.find(stage->code);
    const std::string bg = roomBackground(room == roomOf.end() ? nullptr : room->second.get());
    if (bg == "nil" || !file(bg)) return fail("錯誤: room 影像找不到\n" + at + bg + "\n");
  }
  ok(_F("檢查_STAGE(%d)...PASS!!", static_cast<int>(stages.size())));
}

}  // namespace morvane::dialog
