/*
 * Lets the room layer read and write the current match by field name and connects that layer to
 * the session's globals. `get` and `set` translate between JSON and the fields of one
 * `GameRecord`, with null standing for an empty optional. `bindRoomLayer` installs callbacks that
 * look the globals up on every call, so it can run before a user, session or match exists.
 */
#include "src/ext/_SESSION/game_record_net.hpp"

#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"

namespace morvane {

namespace {

Json seatJson(const std::string& uid, const std::string& fbid, const std::string& name, const std::string& avatar) {
  return Json{{"uid", uid}, {"fbid", fbid}, {"name", name}, {"avatar", avatar}};
}

Json seatJson(const std::shared_ptr<PlayerRecord>& p) {
  return p ? seatJson(p->uid, p->fbid, p->name, p->avatar) : Json();
}

template <class T>
Json optionalJson(const std::optional<T>& v) {
  return v ? Json(*v) : Json();
}

// Null clears the mark and a text sets it; any other type changes nothing. `setFlag` follows the
// same rule with integers.
void setText(std::optional<std::string>& field, const Json& v) {
  if (v.is_null()) field.reset();
  else if (v.is_string()) field = v.get<std::string>();
}

void setFlag(std::optional<int>& field, const Json& v) {
  if (v.is_null()) field.reset();
  else if (v.is_number_integer()) field = v.get<int>();
}

}  // namespace

Json GameRecordNet::get(std::string_view f) const {
  // Null also answers an unknown field or an empty optional, so a caller cannot tell these cases
  // apart from the value.
  if (!record) return Json();
  const GameRecord& g = *record;
  if (f == "mode") return g.mode;
  if (f == "host") return g.host ? seatJson(g.host->uid, g.host->fbid, g.host->name, g.host->avatar) : Json();
  if (f == "pa") return seatJson(g.pa);
  if (f == "pb") return seatJson(g.pb);
  if (f == "aa") return answerListToJson(g.aa);
  if (f == "ab") return answerListToJson(g.ab);
  if (f == "au") return answerListToJson(g.au);
  if (f == "giveup") return optionalJson(g.giveup);
  if (f == "noresponse") return optionalJson(g.noresponse);
  if (f == "host_rematch") return optionalJson(g.host_rematch);
  if (f == "pa_rematch") return optionalJson(g.pa_rematch);
  if (f == "pb_rematch") return optionalJson(g.pb_rematch);
  if (f == "banUserList") {
    Json banned = Json::object();
    for (const auto& [uid, on] : g.banUserList) banned[uid] = on;
    return banned;
  }
  return Json();
}

void GameRecordNet::set(std::string_view f, Json v) {
  if (!record) return;
  GameRecord& g = *record;
  if (f == "aa" || f == "ab" || f == "au") {
    // Checked here because `answerListFromJson` turns a non-array into an empty list, which would
    // wipe the recorded answers.
    if (!v.is_array()) return;
    (f == "aa" ? g.aa : f == "ab" ? g.ab : g.au) = answerListFromJson(v);
  } else if (f == "giveup") {
    setText(g.giveup, v);
  } else if (f == "noresponse") {
    setText(g.noresponse, v);
  } else if (f == "host_rematch") {
    setFlag(g.host_rematch, v);
  } else if (f == "pa_rematch") {
    setFlag(g.pa_rematch, v);
  } else if (f == "pb_rematch") {
    setFlag(g.pb_rematch, v);
  } else if (f == "banUserList" && v.is_object()) {
    // The received map replaces the old one whole, so a user missing from it is no longer listed.
    // Entries that are not booleans are left out.
    std::map<std::string, bool> banned;
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->is_boolean()) banned[it.key()] = it->get<bool>();
    g.banUserList = std::move(banned);
  }
}

void bindRoomLayer(Net& net) {
  Tessel& tessel = net.tessel();
  tessel.hooks.playerUid = []() -> std::string {
    // Each step towards the user id is tested in turn, so a missing global, a missing record or an
    // id that is not text all end as "".
    if (!globals().peek("_USER")) return "";
    const User& user = USER();
    if (!user.hasRecord()) return "";
    const Json uid = user.data().attrs.get("uid");
    return uid.is_string() ? uid.get<std::string>() : "";
  };
  tessel.hooks.credential = []() -> std::string {
    const Session* session = findSession();
    return session ? session->did : "";
  };
  // One view, pointed at whichever record is `_GAME` when the layer asks.
  net.game = [view = std::make_shared<GameRecordNet>()]() -> NetMatch* {
    // The same view is pointed at the new record on each call, so a pointer kept from an earlier
    // call follows along after a rematch or a new match. The callback owns the view, and the view
    // shares ownership of the record until the next call.
    view->record = findGame();
    return view->record ? view.get() : nullptr;
  };
}

}  // namespace morvane
