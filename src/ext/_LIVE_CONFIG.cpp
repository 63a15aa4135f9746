/*
 * Holds the settings of a live quiz and picks the next questions from the active question set.
 * init reads the saved file and repairs bad values; getQuizsetList then swaps in the server's sets
 * while keeping each known set's order and cursor. A caller takes the active entry and passes it
 * to getQuizOfficial or getQuizUser, which return comma-joined text and, for ordered sets, advance
 * and save the entry's cursor. The ids of user sets are cached in TMP, and references into the
 * list hold only until the list is replaced.
 */
#include "src/ext/_LIVE_CONFIG.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/options.hpp"

namespace morvane {

namespace {

constexpr const char* kFile = "live_config.es";

// The seconds the settings dialog offers; a tie goes to the longer time.
double nearestTime(const Json& v) {
  const std::optional<double> t = v.is_number() ? toNumber(v) : std::nullopt;
  if (!t || !std::isfinite(*t)) return 10;
  double best = 10;
  // The candidates run from longest to shortest and must be strictly closer to win: 9 stays at 10,
  // 7 gives 8 and 6 gives 5.
  for (const double choice : {10.0, 8.0, 5.0})
    if (std::fabs(*t - choice) < std::fabs(*t - best)) best = choice;
  return best;
}

double roundCount(const Json& v) {
  const std::optional<double> r = v.is_number() ? toNumber(v) : std::nullopt;
  if (!r || !std::isfinite(*r)) return 5;
  // 8.2 becomes 7, 4.5 becomes 5 and 1 becomes 3; anything but a finite number has already given
  // 5.
  return std::clamp(std::round(*r), 3.0, 7.0);
}

Json cursorValue(const Json& v) {
  const std::optional<double> c = v.is_number() ? toNumber(v) : std::nullopt;
  // Cursors count from 1, so 0, negatives and unusable values start over, while 3.7 becomes 3.
  if (!c || !std::isfinite(*c) || *c < 1) return 1;
  return numberJson(std::floor(*c));
}

bool hasId(const Json& entry) {
  if (!entry.is_object()) return false;
  const auto it = entry.find("id");
  return it != entry.end() && (it->is_string() || it->is_number());
}

std::string textOf(const Json& file, const char* name, const char* def) {
  const auto it = file.find(name);
  return it != file.end() && it->is_string() ? it->get<std::string>() : std::string(def);
}

// Call only after hasId has accepted the entry; there is no fallback here for a missing id or one
// of another type.
std::string quizsetId(const Json& entry) {
  const Json& id = entry["id"];
  return id.is_string() ? id.get<std::string>() : numberToText(id.get<double>());
}

// Ids are compared as texts, so a numeric 12 matches "12", and the first match wins. The pointer
// aims into the list and is invalid once the list is replaced or grows.
Json* entryWithId(Json& list, const std::string& id) {
  if (!list.is_array()) return nullptr;
  for (Json& entry : list)
    if (hasId(entry) && quizsetId(entry) == id) return &entry;
  return nullptr;
}

std::string idText(const Json& id) {
  if (id.is_string()) return id.get<std::string>();
  if (id.is_number()) return numberToText(id.get<double>());
  return {};
}

// The fields every question-set request carries; the social id only when it is a usable one.
Json requestFields() {
  Json f{{"version", APP().version}, {"language", activeLanguage().value_or("")}};
  const Json fbid = USER().data().attrs.get("fbid");
  if (Facebook::checkUserId(fbid)) f["fbid"] = idText(fbid);
  return f;
}

// Waits for the slot, so it must run where WAIT may suspend, and returns a copy of the slot's
// event.
HttpEvent request(const char* path, const char* method, Json fields) {
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + path, .method = method, .data = std::move(fields), .json = true});
  WAIT(slot);
  return slot.event;
}

// The result points into the event, which must outlive it. The caller still has to check the type
// of what it gets.
const Json* replyData(const HttpEvent& e) {
  if (!e.json || !e.json->is_object()) return nullptr;
  const auto it = e.json->find("data");
  return it == e.json->end() ? nullptr : &*it;
}

double numberIn(const Json& entry, const char* name, double def) {
  const auto it = entry.find(name);
  if (it == entry.end()) return def;
  return toNumber(*it).value_or(def);
}

QuizIds idsResult(const std::vector<std::string>& ids) {
  QuizIds r;
  r.isError = false;
  // Ids 4, 5 and 6 give "4,5,6"; no ids give an empty text that still counts as a success.
  for (const std::string& id : ids) r.ids += (r.ids.empty() ? "" : ",") + id;
  return r;
}

QuizIds failure(const HttpEvent& e) {
  QuizIds r;
  static_cast<HttpEvent&>(r) = e;
  return r;
}

}  // namespace

Json LiveConfig::defaultList() {
  return Json::array({Json{{"id", "default"}, {"name", _("Morvane題庫")}, {"type", "default"}}});
}

void LiveConfig::init() {
  Json file = fileLayer().loadData(kFile, Json::object(), "doc", true, false);
  if (!file.is_object()) file = Json::object();
  // The older key wins when present. save writes only activeQsid, so the older key is gone from
  // the file after the next save.
  if (file.contains("activeQuizsetId")) file["activeQsid"] = file["activeQuizsetId"];
  pwd = textOf(file, "pwd", "");
  activeQsid = textOf(file, "activeQsid", "default");
  time = file.contains("time") ? nearestTime(file["time"]) : 10;
  round = file.contains("round") ? roundCount(file["round"]) : 5;
  quizsetList = Json::array();
  if (const auto list = file.find("quizsetList"); list != file.end() && list->is_array())
    for (Json entry : *list) {
      // Entries without a usable id could not be selected or matched later, so they are dropped.
      if (!hasId(entry)) continue;
      if (entry.contains("cursor")) entry["cursor"] = cursorValue(entry["cursor"]);
      quizsetList.push_back(std::move(entry));
    }
  // The list must not stay empty, as getActiveQuizset falls back to its first entry.
  if (quizsetList.empty()) quizsetList = defaultList();
}

void LiveConfig::save() const {
  const Json file{{"pwd", pwd},
                  {"time", numberJson(time)},
                  {"round", numberJson(round)},
                  {"activeQsid", activeQsid},
                  {"quizsetList", quizsetList}};
  fileLayer().saveData(kFile, file, "doc", true, false);
}

std::string LiveConfig::getActiveQsid() {
  // A set that has left the list cannot stay active; the correction is made in memory and not
  // saved here.
  if (!entryWithId(quizsetList, activeQsid)) activeQsid = "default";
  return activeQsid;
}

void LiveConfig::setActiveQsid(const std::string& id) { activeQsid = entryWithId(quizsetList, id) ? id : "default"; }

Json& LiveConfig::getActiveQuizset() {
  if (!quizsetList.is_array() || quizsetList.empty()) quizsetList = defaultList();
  Json* found = entryWithId(quizsetList, activeQsid);
  if (!found) {
    activeQsid = "default";
    found = &quizsetList[0];
  }
  // Gives the ordered pickers a starting point and lets callers read the cursor directly.
  if (!found->contains("cursor")) (*found)["cursor"] = 1;
  return *found;
}

QuizIds LiveConfig::getQuizOfficial(Json& entry, int count) {
  // For random order no positions are chosen here: the result is empty and the cursor stays where
  // it was.
  if (entry.value("order", "") == "random") return idsResult({});
  const double size = numberIn(entry, "size", 0);
  double cursor = numberIn(entry, "cursor", 1);
  std::vector<std::string> positions;
  for (int i = 0; i < count; ++i) {
    // Positions wrap within one call: size 10, cursor 9 and count 3 give "9,10,1" and leave the
    // cursor at 2. With size 0 nothing is added and the cursor ends at 1.
    if (cursor <= size) positions.push_back(numberToText(cursor));
    cursor += 1;
    if (cursor > size) cursor = 1;
  }
  entry["cursor"] = numberJson(cursor);
  save();
  return idsResult(positions);
}

QuizIds LiveConfig::getQuizUser(Json& entry, int count) {
  const std::string id = idText(entry["id"]);
  if (!TMP()["user_quizset"].is_object()) TMP()["user_quizset"] = Json::object();
  // One request serves a set until getQuizsetList clears the cache. A failed one stores nothing,
  // so the next call asks again.
  if (!TMP()["user_quizset"].contains(id)) {
    Json fields = requestFields();
    fields["qsid"] = id;
    // A user's set goes only to its owner's signed-in device: the server asks who is calling.
    fields["uid"] = idText(USER().data().attrs.get("uid"));
    if (const Session* session = findSession()) fields["did"] = session->did;
    const HttpEvent e = request("quiz/get_user_quizset.php", "POST", std::move(fields));
    if (e.isError || e.isFailed) return failure(e);
    const Json* data = replyData(e);
    if (!data || !data->is_array()) return failure(invalidReply(e));
    Json ids = Json::array();
    for (const Json& qid : *data)
      if (qid.is_string() || qid.is_number()) ids.push_back(idText(qid));
    // Two copies: the reference keeps the full order, while the candidates shrink as random
    // questions are drawn.
    TMP()["user_quizset"][id] = Json{{"reference", ids}, {"candidate", ids}};
  }
  Json& lists = TMP()["user_quizset"][id];
  const Json& reference = lists["reference"];
  Json& candidate = lists["candidate"];
  std::vector<std::string> out;
  if (entry.value("order", "") == "random") {
    for (int i = 0; i < count && !candidate.empty(); ++i) {
      // The loop condition ensures at least one candidate, so the upper bound is never negative.
      const auto at = eng::engine().rng().uniformInt(0, static_cast<std::int64_t>(candidate.size()) - 1);
      out.push_back(candidate[at].get<std::string>());
      candidate.erase(static_cast<std::size_t>(at));
    }
    // Refilled only once used up, so no entry is drawn twice in a round. Five ids drawn by three
    // give 3, then 2, and then start again with all five.
    if (candidate.empty()) candidate = reference;
    return idsResult(out);
  }
  double cursor = numberIn(entry, "cursor", 1);
  for (int i = 0; i < count; ++i) {
    // Unlike the official sets, this does not wrap within a call: five ids, cursor 4 and count 3
    // give the last two, and the cursor passes the end and returns to 1 below.
    if (cursor >= 1 && cursor <= static_cast<double>(reference.size()))
      out.push_back(reference[static_cast<std::size_t>(cursor) - 1].get<std::string>());
    cursor += 1;
  }
  if (cursor > static_cast<double>(reference.size())) cursor = 1;
  entry["cursor"] = numberJson(cursor);
  save();
  return idsResult(out);
}

HttpEvent LiveConfig::getQuizsetList() {
  const HttpEvent e = request("quiz/get_quizset_list.php", "GET", requestFields());
  if (e.isError || e.isFailed) return e;
  const Json* data = replyData(e);
  if (!data || !data->is_array()) return invalidReply(e);
  Json list = defaultList();
  for (const Json& given : *data) {
    // Only one entry may stand for the game's own bank: the local one.
    if (!hasId(given) || idText(given["id"]) == "default") continue;
    Json entry = given;
    if (entry.value("type", "") == "official") {
      const double size = numberIn(entry, "size", 0);
      // A size that is negative, not finite or unreadable becomes 0, which makes getQuizOfficial
      // return no positions.
      entry["size"] = numberJson(std::isfinite(size) && size > 0 ? std::floor(size) : 0);
    }
    // The player's progress lives only in the old list, so it is copied over before that list is
    // replaced.
    if (const Json* old = entryWithId(quizsetList, idText(given["id"])))
      for (const char* kept : {"order", "cursor"})
        if (old->contains(kept)) entry[kept] = (*old)[kept];
    list.push_back(std::move(entry));
  }
  quizsetList = std::move(list);
  // Called for its side effect: if the active set is no longer offered, the choice falls back to
  // "default" before the save.
  getActiveQsid();
  TMP().erase("user_quizset");
  save();
  HttpEvent done = e;
  done.isError = false;
  return done;
}

Json LiveConfig::getQuizsetOptionList() const {
  Json options = Json::array();
  for (const Json& entry : quizsetList) {
    // The option is a full copy of the entry with text and value added, so the dialog's callback
    // also receives the set's other fields.
    Json option = entry;
    option["text"] = entry.value("name", "");
    option["value"] = entry.contains("id") ? entry["id"] : Json("");
    options.push_back(std::move(option));
  }
  return options;
}

void LiveConfig::showQuizsetDialog(std::function<void(const Json& option)> callback) {
  // Without an installed picker nothing opens and the callback is not called.
  if (!openPicker) return;
  const Picker sets{.module = "dialog.options", .title = _("請選擇題庫"), .options = getQuizsetOptionList(),
                    .value = getActiveQsid()};
  // The handlers keep a pointer to this object, so it must outlive any open picker.
  openPicker(sets, [this, callback](const Json& option) {
    setActiveQsid(idText(option.value("value", Json())));
    // Saved before the second picker opens, so the chosen set stands even if no order is picked.
    save();
    Json& entry = getActiveQuizset();
    // The default set has no order to ask for, so the callback runs at once; for other sets it
    // waits for the second picker.
    if (activeQsid == "default") {
      if (callback) callback(option);
      return;
    }
    const Picker orders{.module = "dialog.options2",
                        .title = _("請選擇出題方式"),
                        .options = Json::array({Json{{"text", _("依照順序")}, {"value", "ordered"}},
                                                Json{{"text", _("重新開始")}, {"value", "restart"}},
                                                Json{{"text", _("隨機組合")}, {"value", "random"}}}),
                        .value = entry.value("order", "ordered")};
    openPicker(orders, [this, callback, option](const Json& picked) {
      // Looked up again rather than captured, since the list may have been replaced while the
      // picker was open.
      Json& chosen = getActiveQuizset();
      const std::string order = idText(picked.value("value", Json()));
      // Restart is an action and not a stored order: it puts the cursor back to 1 and is saved as
      // "ordered".
      if (order == "restart") {
        chosen["cursor"] = 1;
        chosen["order"] = "ordered";
      } else {
        chosen["order"] = order;
      }
      save();
      if (callback) callback(option);
    });
  });
}

LiveConfig& loadLiveConfig() {
  auto config = std::make_shared<LiveConfig>();
  dialog::installPickers(*config);
  return declareGlobal("_LIVE_CONFIG", std::move(config));
}

LiveConfig& LIVE_CONFIG() { return singleton<LiveConfig>("_LIVE_CONFIG"); }

LiveConfig* findLiveConfig() {
  const std::any* v = globals().peek("_LIVE_CONFIG");
  // The pointer form of the cast gives null instead of throwing, so callers can test for the
  // config without loading it.
  const auto* p = v ? std::any_cast<std::shared_ptr<LiveConfig>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
