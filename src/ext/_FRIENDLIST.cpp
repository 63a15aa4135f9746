/*
 * Answers two questions about a list of friend rows: what it is now, and what it was at the start
 * of the week. The current list comes from memory, then from a file while fresh; when
 * getFriendList gives nothing, a caller can run getFriendListRemote, which refills both. The
 * weekly list is a copy of the list the caller passes in, replaced once its time falls outside the
 * current week. Rows are normalised when fetched, which lets the sort functions and the refresh of
 * the player's own row compare plain numbers and texts.
 */
#include "src/ext/_FRIENDLIST.hpp"

#include <any>
#include <memory>

#include "engine/io/files.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"

namespace morvane {

namespace {

constexpr const char* kModulePath = "src.ext._FRIENDLIST";
constexpr const char* kFriendsFile = "server_friends_2.es";
constexpr const char* kRankFile = "rank_list.es";

double now() { return eng::engine().wall().now(); }

// In seconds. With the default of 300, a list aged 299 is fresh and one aged 300 is stale.
double freshness() { return APP().expire.serverFriendList.value_or(300); }

// Fresh while the age is below the freshness; a negative age (a clock set back, a file stamped in
// the future) says nothing about the age, so it counts as stale.
bool isFresh(double since) {
  const double age = now() - since;
  return age >= 0 && age < freshness();
}

// A snapshot belongs to this week when it was taken since `monday` and not after now: one stamped
// in the future (a clock set back) cannot tell its week, so it counts as expired.
bool ofThisWeek(double taken, double monday) { return monday <= taken && taken <= now(); }

// A missing key and a value that cannot be read as a number both count as 0.
double numberOf(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it == row.end() ? 0 : toNumber(*it).value_or(0);
}

// A list as saved or kept: a list, or the older shape {friendlist = list}; nothing otherwise.
std::optional<Json> unwrap(const Json& v) {
  if (v.is_array()) return v;
  if (v.is_object()) {
    const auto it = v.find("friendlist");
    if (it != v.end() && it->is_array()) return *it;
  }
  return std::nullopt;
}

Json loadList(const char* name) { return fileLayer().loadData(name, nullptr, "doc", true, false); }
void saveList(const char* name, const Json& list) { fileLayer().saveData(name, list, "doc", true, false); }

// Nothing when the file has no path or its attributes cannot be read; callers then keep the time
// they had.
std::optional<double> fileTime(const char* name) {
  const std::optional<std::string> path = fileLayer().getPath(name, "doc");
  if (!path) return std::nullopt;
  const auto attr = eng::io::attributes(*path);
  if (!attr) return std::nullopt;
  return attr->modification;
}

// The local record's side of the player's own row.
struct OwnRecord {
  std::string fbid;
  double lv = 0, play = 0, win = 0, stage = 0, collection = 0;
};

std::optional<OwnRecord> ownRecord() {
  // The global is peeked at first because this service can be used before the user module is
  // loaded.
  if (!globals().peek("_USER")) return std::nullopt;
  const User& user = USER();
  if (!user.hasRecord()) return std::nullopt;
  const UserRecord& r = user.data();
  OwnRecord own;
  const Json fbid = r.attrs.get("fbid");
  if (fbid.is_string()) own.fbid = fbid.get<std::string>();
  else if (fbid.is_number()) own.fbid = numberToText(fbid.get<double>());
  // Rows are matched by this id, so without one there is no own row to refresh.
  if (own.fbid.empty()) return std::nullopt;
  own.lv = r.lv();
  own.play = numberOf(r.stat, "playTotal");
  own.win = numberOf(r.stat, "winTotal");
  own.stage = numberOf(r.stat, "stage");
  const Json collection = r.attrs.get("collection");
  own.collection = collection.is_array() ? static_cast<double>(collection.size()) : 0;
  return own;
}

void setWinRate(Json& row) {
  // A percentage: 3 wins in 4 plays give 75. No plays give 0, which avoids a division by zero.
  const double play = numberOf(row, "play");
  row["win_rate"] = numberJson(play == 0 ? 0 : numberOf(row, "win") * 100 / play);
}

// Compares the keys in order, each higher first, then `uid` lower first.
bool ranked(const Json& a, const Json& b, std::initializer_list<const char*> keys) {
  // The first differing key decides: with stage 12 on both sides, level 5 comes before level 3.
  // Rows equal in everything, uid included, give false both ways, as a sort needs.
  for (const char* k : keys) {
    const double x = numberOf(a, k), y = numberOf(b, k);
    if (x != y) return x > y;
  }
  return numberOf(a, "uid") < numberOf(b, "uid");
}

}  // namespace

// ---------------------------------------------------------------- rows

void FriendList::refreshOwnRow(Json& list) const {
  const std::optional<OwnRecord> own = ownRecord();
  if (!own || !list.is_array()) return;
  for (Json& row : list) {
    // The own id is a text, so a row whose fbid is still a number would not match; normalise
    // converts it first. The loop does not stop at a match, so repeated rows are all updated.
    if (!row.is_object() || row.value("fbid", Json()) != own->fbid) continue;
    row["lv"] = numberJson(own->lv);
    row["play"] = numberJson(own->play);
    row["win"] = numberJson(own->win);
    row["stage"] = numberJson(own->stage);
    row["collection"] = numberJson(own->collection);
    setWinRate(row);
  }
}

void FriendList::normalise(Json& list) const {
  if (!list.is_array()) {
    list = Json::array();
    return;
  }
  // Kept rows are moved into a new list, leaving the old one with emptied entries until it is
  // replaced at the end.
  Json rows = Json::array();
  for (Json& row : list) {
    if (!row.is_object()) continue;
    if (!row.contains("collection")) row["collection"] = 0;
    const Json fbid = row.value("fbid", Json());
    row["fbid"] = fbid.is_string() ? fbid.get<std::string>() : fbid.is_number() ? numberToText(fbid.get<double>()) : "";
    // Runs before the win rate, which is computed from the converted numbers.
    for (const char* k : {"uid", "lv", "stage", "win", "play", "collection"}) row[k] = numberJson(numberOf(row, k));
    setWinRate(row);
    rows.push_back(std::move(row));
  }
  // Comes last so that the local record overrides what the server sent for the player.
  refreshOwnRow(rows);
  list = std::move(rows);
}

bool FriendList::sortByStage(const Json& a, const Json& b) { return ranked(a, b, {"stage", "lv", "collection"}); }
bool FriendList::sortByLv(const Json& a, const Json& b) { return ranked(a, b, {"lv", "stage", "collection"}); }
bool FriendList::sortByCollection(const Json& a, const Json& b) { return ranked(a, b, {"collection", "stage", "lv"}); }

// ---------------------------------------------------------------- friend list

std::optional<Json> FriendList::getFriendList(bool cachedOnly) {
  ps("[_FRIENDLIST] getFriendList...");
  // A time of 0 means that no list was dated, so whatever is in memory is dropped and the file is
  // tried.
  if (lastFriendListTime == 0) {
    ps("[_FRIENDLIST] friendList not found");
    friendList = nullptr;
  }
  // This comes before the cachedOnly check, so a fresh list in memory is returned in that mode
  // too.
  if (!friendList.is_null() && isFresh(lastFriendListTime)) {
    ps("[_FRIENDLIST] load friendList from memory");
    if (std::optional<Json> inner = unwrap(friendList)) friendList = std::move(*inner);
    refreshOwnRow(friendList);
    return friendList;
  }
  ps("[_FRIENDLIST] load friendList from file");
  const std::optional<Json> saved = unwrap(loadList(kFriendsFile));
  if (!saved) {
    ps("[_FRIENDLIST] friendList not found");
    lastFriendListTime = 0;
    return std::nullopt;
  }
  // Returns before the fields are touched, so an old list read this way is not taken for a fresh
  // one later.
  if (cachedOnly) {
    ps("[_FRIENDLIST] friendList from cache");
    return saved;
  }
  // The file's modification time stands for the moment of the fetch, so freshness carries over a
  // restart.
  if (const std::optional<double> t = fileTime(kFriendsFile)) lastFriendListTime = *t;
  if (isFresh(lastFriendListTime)) {
    friendList = *saved;
    refreshOwnRow(friendList);
    return friendList;
  }
  friendList = nullptr;
  return std::nullopt;
}

FriendListRemote FriendList::getFriendListRemote() {
  FriendListRemote out;
  ps("[_FRIENDLIST] getFriendList...get fb friends");
  const FacebookResult ids = FACEBOOK().getFriendList();
  if (ids.isError) {
    static_cast<ResultRecord&>(out) = ids;
    out.module = "facebook";
    out.permission = ids.permission;
    return out;
  }
  ps("[_FRIENDLIST] getFriendList...get server friends status");
  const bool hasPlayer = globals().peek("_USER") && USER().hasRecord();
  const Json uid = hasPlayer ? USER().data().attrs.get("uid") : Json("");
  const Json fbid = hasPlayer ? USER().data().attrs.get("fbid") : Json("");
  HttpSlot& slot = HTTP();
  slot.request(HttpOptions{.url = APP().url.api + "friend/get_list.php",
                           .method = "POST",
                           .data = Json{{"version", APP().version},
                                        {"uid", uid},
                                        {"fbid", fbid},
                                        {"f", ids.data.value_or(Json::array())}},
                           .json = true});
  WAIT(slot);
  // A copy, because the slot is shared and a later request may change its event.
  HttpEvent event = slot.event;
  const auto serverFailure = [&](HttpEvent e) {
    static_cast<ResultRecord&>(out) = e;
    out.module = "server";
    out.event = std::move(e);
    return out;
  };
  if (event.isError) return serverFailure(std::move(event));
  // Points into the event, so the rows must be copied out before the event is moved or destroyed.
  const Json* data = nullptr;
  if (event.json && event.json->is_object())
    if (auto it = event.json->find("data"); it != event.json->end() && it->is_object()) data = &*it;
  if (!data || !data->contains("friendlist") || !(*data)["friendlist"].is_array()) {
    // The request itself succeeded but the body has no list, so the event is turned into an error;
    // a text already set in it is kept.
    event.isError = true;
    if (event.error.empty()) {
      event.error = "server_data_is_nil";
      event.errorMsg = _("伺服器回應格式錯誤");
      event.errorTitle = _("請稍候再試");
    }
    return serverFailure(std::move(event));
  }
  Json rows = (*data)["friendlist"];
  normalise(rows);
  // Memory, time and file are set together from the same normalised rows, so getFriendList gives
  // the same list from either place.
  friendList = rows;
  lastFriendListTime = now();
  saveList(kFriendsFile, rows);
  out.list = std::move(rows);
  return out;
}

void FriendList::updateFriendListWithUser() {
  ps("[_FRIENDLIST] getFriendList...");
  // Changes the list in memory only; with none there, nothing happens.
  refreshOwnRow(friendList);
}

// ---------------------------------------------------------------- weekly snapshot

std::optional<Json> FriendList::getRankList(const std::optional<Json>& current) {
  if (!current) return std::nullopt;
  if (lastRankListTime == 0) {
    ps("[_FRIENDLIST] rankList not found");
    rankList = nullptr;
  }
  const double monday = get_week_monday_tm();
  if (!rankList.is_null() && ofThisWeek(lastRankListTime, monday)) {
    ps("[_FRIENDLIST] load rankList from memory");
    return rankList;
  }
  ps("[_FRIENDLIST] load rankList from file");
  const std::optional<Json> saved = unwrap(loadList(kRankFile));
  // Needs a current list, which the check at the top guarantees, and stamps the copy with the
  // present time so that it counts for this week.
  const auto takeSnapshot = [&] {
    lastRankListTime = now();
    rankList = *current;
    saveList(kRankFile, rankList);
  };
  if (!saved) {
    ps("[_FRIENDLIST] rankList not found, save it");
    takeSnapshot();
  } else {
    rankList = *saved;
    if (const std::optional<double> t = fileTime(kRankFile)) lastRankListTime = *t;
  }
  normalise(rankList);
  // A file from Sunday 23:59 lies before Monday 00:00 and is replaced; a snapshot just taken
  // passes.
  if (!ofThisWeek(lastRankListTime, monday)) {
    ps("[_FRIENDLIST] rankList expired, replace it");
    takeSnapshot();
  }
  return rankList;
}

void FriendList::clearCache() {
  ps("[_FRIENDLIST] clear...");
  // The times may stay as they are: a null list is enough to send the next call to the files,
  // which are deleted below.
  friendList = nullptr;
  rankList = nullptr;
  const FILE files = fileLayer();
  for (const char* name : {kRankFile, "fb_friends.es", "server_friends.es", kFriendsFile})
    if (files.exists(name, "doc")) files.delete_(name, "doc");
}

// ---------------------------------------------------------------- week

double get_week_monday_tm(int weeks) {
  const eng::WallClock& wall = eng::engine().wall();
  eng::TimeFields f = wall.toLocal(wall.now());
  // Monday gives 0, Saturday (7 + 5) % 7 = 5 and Sunday 6, so Sunday closes the week.
  const int sinceMonday = (f.wday + 5) % 7;  // wday: 1 = Sunday .. 7 = Saturday
  // The day may leave the month: Wednesday the 1st gives -1, which fromLocal has to carry into the
  // month before. Moving by days rather than seconds keeps midnight right across a clock change.
  f.day += weeks * 7 - sinceMonday;
  f.hour = f.min = f.sec = 0;
  return wall.fromLocal(f);
}

// ---------------------------------------------------------------- module

FriendList& FRIENDLIST() {
  if (!hasModule(kModulePath))
    registerModule(kModulePath, [] { return std::any(std::make_shared<FriendList>()); });
  return *std::any_cast<std::shared_ptr<FriendList>>(requireModule(kModulePath));
}

}  // namespace morvane
