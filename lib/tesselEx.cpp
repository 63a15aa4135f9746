/*
 * Turns requests to the room client into calls that a task can wait on. An operation that waits
 * takes a Turn in the queue, then waitFor sends the request and parks the task until `isWaiting`
 * drops. Messages from the client arrive in handleEvent, which normalises them, passes some to
 * `onEvent` and, when name and request id fit, stores the answer in `event` and frees the wait.
 * `isWaiting`, `waitEventName`, `waitReq_` and `event` are one shared slot, so a request that
 * waits for its answer must be sent while holding the front turn. connect comes first: it finds
 * the host, and the chat calls return an error record without a connection.
 */
#include "lib/tesselEx.hpp"

#include <algorithm>
#include <cmath>
#include <regex>

#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// Compared with `>`: after a lookup at second 1000, a connect at 4600 still uses the known host
// and one at 4601 looks it up again.
constexpr double kLookupEverySec = 3600;
constexpr const char* kTag = "tesselEx";

Json errorRecord(const std::string& error) { return Json{{"isError", true}, {"error", error}}; }

// A record without `isError` counts as a success.
bool failed(const Json& e) { return e.value("isError", false); }

// An HTTP outcome as a result record, without the request options (the query carries the API key).
Json httpRecord(const HttpEvent& e) {
  Json j = eventLogRecord(e);
  j.erase("opt");
  return j;
}

// Debug log of an event without the request options it may carry.
void logEvent(const char* what, const Json& e) {
  if (!logEnabled()) return;
  // Works on a copy, so the caller's record keeps its options.
  Json shown = e;
  if (shown.is_object()) shown.erase("opt");
  ps(std::string("[tesselEx] ") + what, shown);
}

}  // namespace

std::optional<std::string> checkedAddress(const Json& address) {
  if (!address.is_string()) return std::nullopt;
  const std::string text = address.get<std::string>();
  // Each label has 1 to 63 characters (1 + 61 + 1) and neither starts nor ends with a hyphen. Both
  // patterns are static, so they are compiled once.
  static const std::regex named(
      R"(^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*(:[0-9]{1,5})?$)");
  static const std::regex v6(R"(^\[[0-9A-Fa-f:.]{2,45}\](:[0-9]{1,5})?$)");
  // The length is tested first, so an overlong text never reaches the regex matcher.
  if (text.size() > 260 || !(std::regex_match(text, named) || std::regex_match(text, v6))) return std::nullopt;
  return text;
}

// A place in the queue for the wait slot; leaving it (also by a cancelled task's unwind) frees the
// slot when this turn held it.
class Tessel::Turn {
 public:
  // The place in the queue is taken at construction, not in await(), so the order of construction
  // is the order of service.
  explicit Turn(Tessel& t) : t_(t), id_(++t.lastTurn_) { t_.turns_.push_back(id_); }
  ~Turn() {
    // Must be read before the erase, which changes the front. A turn that leaves while still
    // queued must not clear the slot, because another task's request is using it.
    const bool held = !t_.turns_.empty() && t_.turns_.front() == id_;
    t_.turns_.erase(std::remove(t_.turns_.begin(), t_.turns_.end(), id_), t_.turns_.end());
    if (held) {
      t_.isWaiting = false;
      t_.waitReq_ = 0;
    }
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  void await() {
    // The predicate says how long to keep waiting. front() is valid here because this turn's own
    // id stays in the queue until the destructor.
    WAIT(std::function<bool()>([this] { return t_.turns_.front() != id_; }));
  }

 private:
  Tessel& t_;
  std::uint64_t id_;
};

Tessel::Tessel(eng::Engine& engine) : engine_(engine) {}
Tessel::~Tessel() = default;

// Repeated calls return at once, so operations can call this first without checking. The message
// handler keeps `this`, which stays valid because the client is owned by this object and Tessel
// cannot be copied.
void Tessel::init() {
  if (client) return;
  client = std::make_unique<eng::rooms::Client>(engine_);
  client->init(APP().tessel.key, APP().tessel.secret);
  client->onMessage([this](const eng::rooms::Json& m) { handleEvent(m); });
}

bool Tessel::isConnected() const {
  return client && client->connectionState() == eng::rooms::ConnectionState::kConnected;
}

// The names are indexed by the number of the enum value, so their order must follow
// ConnectionState. Before init() the state is "disconnected".
Json Tessel::getConnectionState(bool asName) const {
  const auto state = client ? client->connectionState() : eng::rooms::ConnectionState::kDisconnected;
  static const char* const names[] = {"disconnected", "connecting", "connected"};
  const int n = static_cast<int>(state);
  return asName ? Json(names[n]) : Json(n);
}

std::string Tessel::codeToStr(int code) {
  switch (code) {
    case eng::rooms::kOk: return "ok";
    case eng::rooms::kAuthRefused: return "auth_refused";
    case eng::rooms::kNotFound: return "not_found";
    case eng::rooms::kMoved: return "moved";
    case eng::rooms::kBadRequest: return "bad_request";
    case eng::rooms::kNotConnected: return "not_connected";
    case eng::rooms::kConnectionLost: return "connection_lost";
    case eng::rooms::kHeartbeatLost: return "heartbeat_lost";
    default: return "unknown";
  }
}

Json Tessel::waitFor(const std::string& name, const std::function<eng::rooms::RequestId()>& send) {
  isWaiting = true;
  waitEventName = name;
  // Until send() returns the new id, the id of an earlier request must not match an arriving
  // message.
  waitReq_ = 0;
  waitReq_ = send();
  // The engine clock, not scaled by the speed factor: the service answers in real time.
  const double deadline = engine_.nowMs() + APP().expire.http;
  // Ends when handleEvent clears `isWaiting` or the deadline passes. With `expire.http` at 10000
  // and the clock at 5000, the wait gives up at 15000.
  WAIT(std::function<bool()>([&] { return isWaiting && engine_.nowMs() < deadline; }));
  // The flag is still set only if no answer came. Clearing it and the id keeps a late answer from
  // being taken for that of the next request.
  if (isWaiting) {
    event = Json{{"name", name}, {"isError", true}, {"error", "room_timeout"}};
    isWaiting = false;
    waitReq_ = 0;
  }
  return event;
}

// The result is copied out of `event` before `turn` is destroyed, so the next task in the queue
// cannot overwrite it. `send` runs only once the turn has come, within the caller's frame, so it
// may capture locals by reference.
Json Tessel::waitAlone(const std::string& name, const std::function<eng::rooms::RequestId()>& send) {
  Turn turn(*this);
  turn.await();
  return waitFor(name, send);
}

// Returns nothing on success and the error record on failure. It needs the client to exist, so
// connect calls init() before it.
std::optional<Json> Tessel::lookup() {
  HttpSlot& slot = HTTP();
  // The slot takes one request at a time: wait until it is idle and start in that same step.
  WAIT(std::function<bool()>([&] { return slot.isWaiting; }));
  slot.request({.url = APP().url.lookup + "lookup",
                .data = Json{{"api", APP().tessel.key}},
                .json = true,
                .noCheckJsonCode = true});
  WAIT(slot);
  // A copy, since the slot is shared and a later request may replace its event.
  const HttpEvent e = slot.event;
  if (e.isError) {
    logEvent("lookup failed:", httpRecord(e));
    // A refused connection gets translated texts for display; other failures go back as the plain
    // HTTP record.
    if (e.failure == eng::net::Failure::kRefused)
      return Json{{"isError", true},
                  {"error", "lookup_connection_refused"},
                  {"errorMsg", _("對戰伺服器維修中，請稍候再試")},
                  {"errorTitle", _("無法連線對戰伺服器")}};
    return httpRecord(e);
  }
  const Json* address = e.json && e.json->is_object() && e.json->contains("address") ? &(*e.json)["address"] : nullptr;
  const auto checked = address ? checkedAddress(*address) : std::nullopt;
  if (!checked) return errorRecord("lookup_address_missing");
  // Set only after a valid address, so a failed lookup is tried again by the next connect.
  timeLookup = engine_.wall().now();
  host = *checked;
  client->setHost(host);
  return std::nullopt;
}

Json Tessel::connect(const std::string& who) {
  init();
  if (isConnected()) return Json{{"isError", false}};
  Turn turn(*this);
  turn.await();
  // Checked again because another task may have connected while this one was queued.
  if (isConnected()) return Json{{"isError", false}};
  isWaiting = true;
  waitEventName = "connect";
  // `timeLookup` starts at 0, so the first connect does the lookup. While the host is still fresh,
  // only the device's own network state is checked.
  if (engine_.wall().now() - timeLookup > kLookupEverySec) {
    if (auto failure = lookup()) {
      isWaiting = false;
      return *failure;
    }
  } else if (const auto c = eng::net::connection(); !c.isConnected) {
    isWaiting = false;
    return Json{{"isError", true}, {"isWifi", !c.isMobile}, {"error", "no_connection"}};
  }
  if (!isEnterFrame) isEnterFrame = true;
  const std::string credential = hooks.credential ? hooks.credential() : "";
  // Calls waitFor directly because the turn is already held; waitAlone would queue a second turn
  // behind this one and never reach the front.
  Json result = waitFor("connect", [&] { return client->connect(who, credential); });
  // A connect that timed out must not come up later behind the caller's back.
  if (result.value("error", "") == "room_timeout") client->closeConnection();
  // Kept whatever the result; handleEvent reports it when there is no `playerUid` hook.
  uid = who;
  return result;
}

Json Tessel::disconnect() {
  // Cleared before the request, so that handleEvent takes the end of the connection as orderly and
  // not as "abnormal_disconnected".
  shouldConnected = false;
  if (!isConnected()) return Json{{"isError", false}};
  Json result = waitAlone("disconnect", [&] { return client->disconnect(); });
  // handleEvent may have cleared the flag already when the connection ended.
  if (isEnterFrame) {
    isEnterFrame = false;
    logText("[tesselEx] remove enterFrame");
  }
  return result;
}

// Connects, creates a room if none is named, then joins it. A failure after connecting also
// disconnects, so the caller is not left connected without a room.
Json Tessel::join(const std::string& who, std::optional<std::string> room, std::optional<int> maxUser) {
  if (who.empty()) throw ProgrammingError(kTag, "uid 不能為空值");
  if (room && room->empty()) room.reset();
  if (!room && !maxUser) throw ProgrammingError(kTag, "rid 不能為空值");
  Json c = connect(who);
  if (failed(c)) return c;
  WAIT(1);
  if (!room) {
    Json created = createRoom({.owner = who, .maxUser = maxUser.value_or(2), .cleanupTime = APP().expire.room});
    // An answer without a text `rid` counts as a failure too, since there would be no room to
    // join.
    if (failed(created) || !created.value("rid", Json()).is_string()) {
      created["isError"] = true;
      created["error"] = "create_room_failed";
      disconnect();
      return created;
    }
    room = created["rid"].get<std::string>();
    ps("[tesselEx] rid:", *room);
  }
  WAIT(1);
  Json joined = joinAndSubscribeRoom(*room);
  if (failed(joined)) {
    // The same codes mean something more specific when joining, so `error` is reworded here. A
    // timeout record has no code and is read as -1.
    const int code = joined.value("code", -1);
    if (code == eng::rooms::kNotFound) joined["error"] = "room_not_found";
    if (code == eng::rooms::kMoved) joined["error"] = "room_is_deleted";
    if (code == eng::rooms::kBadRequest) joined["error"] = "room_is_full";
    disconnect();
    return joined;
  }
  // Stored only after a successful join; deleteRoom and joinAndSubscribeRoom fall back on it when
  // given no room.
  rid = *room;
  isJoinRoom = true;
  return Json{{"isError", false}, {"uid", who}, {"rid", *room}};
}

void Tessel::leave(bool deleteTheRoom) {
  if (!isConnected()) return;
  // The room is deleted first, while there is still a connection to send the request over.
  if (deleteTheRoom) deleteRoom();
  disconnect();
  isJoinRoom = false;
}

Json Tessel::createRoom(CreateRoomOptions o) {
  init();
  // Whole seconds as an integer: 1700000000.9 gives "1700000000", without the decimals
  // std::to_string would write for a double.
  const std::string name =
      o.name.value_or(std::to_string(static_cast<long long>(std::floor(engine_.wall().now()))));
  // A policy given in the options wins over the hook, even an empty one.
  const std::string policy = o.policy ? *o.policy : hooks.roomPolicy ? hooks.roomPolicy() : "";
  return waitAlone("createRoom", [&] {
    return client->createRoom(name, o.owner, o.maxUser, o.properties, o.cleanupTime, policy);
  });
}

Json Tessel::deleteRoom(std::optional<std::string> room) {
  init();
  // Fixed before queueing, so a change of `rid` during the wait does not redirect the deletion.
  const std::string target = room.value_or(rid);
  return waitAlone("deleteRoom", [&] { return client->deleteRoom(target); });
}

Json Tessel::joinAndSubscribeRoom(std::optional<std::string> room) {
  init();
  const std::string target = room.value_or(rid);
  return waitAlone("joinAndSubscribe", [&] { return client->joinAndSubscribe(target); });
}

Json Tessel::lock(const Json& properties) {
  init();
  return waitAlone("lock", [&] { return client->lock(properties); });
}

Json Tessel::unlock(const std::vector<std::string>& keys) {
  init();
  return waitAlone("unlock", [&] { return client->unlock(keys); });
}

Json Tessel::sendPrivateChat(const std::string& to, const std::string& text) {
  init();
  return waitAlone("sendPrivateChat", [&] { return client->sendPrivateChat(to, text); });
}

// In both cases handleEvent also passes the answer to `onEvent`; with `wait` that happens before
// the task resumes.
std::optional<Json> Tessel::getRoomInfo(bool wait) {
  init();
  if (wait) return waitAlone("getRoomInfo", [&] { return client->getRoomInfo(); });
  client->getRoomInfo();
  return std::nullopt;
}

void Tessel::setRoomInfo(const Json& properties, const std::vector<std::string>& removeKeys) {
  init();
  // Anything but an object becomes an empty one, so the keys to remove are still sent.
  client->updateProperties(properties.is_object() ? properties : Json::object(), removeKeys);
}

void Tessel::lockNoWait(const Json& properties) {
  init();
  // The request id is dropped, so the answer cannot end the wait of a lock() that is pending.
  client->lock(properties);
}

void Tessel::removeRoomInfo(const std::vector<std::string>& keys) { setRoomInfo(Json::object(), keys); }

std::optional<Json> Tessel::notConnected() const {
  if (!isConnected()) return errorRecord("error_not_connected");
  return std::nullopt;
}

// Unlike sendChat, this also requires a joined room.
std::optional<Json> Tessel::send(const Json& record) {
  if (auto e = notConnected()) return e;
  if (!isJoinRoom) return errorRecord("error_not_in_room");
  // Compact output; invalid UTF-8 is replaced, where the default handler would throw.
  client->sendRoomChat(record.dump(-1, ' ', false, Json::error_handler_t::replace));
  return std::nullopt;
}

std::optional<Json> Tessel::sendChat(const std::string& text) {
  if (auto e = notConnected()) return e;
  client->sendRoomChat(text);
  return std::nullopt;
}

std::optional<Json> Tessel::sendChatSync(const std::string& text) {
  if (auto e = notConnected()) return e;
  // The name must equal the `op` of the client's answer, or the wait runs into its timeout.
  Json answer = waitAlone("sendRoomChat", [&] { return client->sendRoomChat(text); });
  if (failed(answer)) return answer;
  return std::nullopt;
}

std::optional<Json> Tessel::sendChatNoWait(const Json& record) {
  return sendChat(record.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Tessel::testAbnormalDisconnect() {
  if (client) client->closeConnection();
}

std::optional<Json> Tessel::handleEvent(Json e) {
  if (!e.is_object()) return std::nullopt;
  const std::string name = e.value("op", Json()).is_string() ? e["op"].get<std::string>() : "";
  e.erase("op");
  e["name"] = name;
  const bool hasCode = e.contains("code");
  // No code reads as 0, a code that is not an integer as -1, and an integer as itself.
  const int code = hasCode && e["code"].is_number_integer() ? e["code"].get<int>() : (hasCode ? -1 : 0);
  if (hasCode && code != 0) {
    e["isError"] = true;
    logEvent("event:", e);
    logText("[tesselEx] ERROR: " + codeToStr(code));
  } else {
    e["isError"] = false;
  }
  // Decided before the branches below, which may clear the slot. The id tells this request's
  // answer from that of an earlier one with the same name.
  const bool answersWait = isWaiting && name == waitEventName && e.contains("req") && e["req"] == Json(waitReq_);
  bool forward = false;
  if (code == eng::rooms::kNotConnected) e["error"] = "room_disconnected";  // asked after the connection was gone
  // This name covers both the answer to a connect and the later end of the connection.
  if (name == "connect") {
    if (code == eng::rooms::kOk) {
      shouldConnected = true;
    } else if (code == eng::rooms::kAuthRefused) {
      e["error"] = "auth_error";
    } else if (code == eng::rooms::kBadRequest) {
      // A connect refused while the connection already stands is reported as a success.
      if (isConnected()) e["isError"] = false;
      else e["error"] = "no_connection";
    } else {
      e["uid"] = hooks.playerUid ? hooks.playerUid() : uid;
      // Set by a successful connect and cleared by disconnect(), so it is still true here when
      // nobody asked for the connection to end.
      if (shouldConnected) {
        e["error"] = "abnormal_disconnected";
      } else {
        if (!answersWait) e["isError"] = false;  // the orderly end of a connection
        isJoinRoom = false;
        isEnterFrame = false;
      }
      forward = true;
      // A lost connection ends the pending wait of any other request at once.
      if (isWaiting && waitEventName != "connect" && !e.contains("req")) {
        event = Json{{"name", waitEventName}, {"code", code}, {"isError", true}, {"error", "room_disconnected"}};
        isWaiting = false;
        waitReq_ = 0;
      }
    }
  } else if (name == "roomChat" || name == "privateChat") {
    if (e.contains("data")) {
      // Discarded marks both data that is not text and text that does not parse; null cannot
      // serve, since "null" is valid JSON. Listeners get decoded data or no `data` at all.
      Json decoded = e["data"].is_string() ? parseJson(e["data"].get<std::string>()) : Json(Json::value_t::discarded);
      if (decoded.is_discarded()) e.erase("data");
      else e["data"] = std::move(decoded);
    }
    forward = true;
  } else if (name == "getRoomInfo") {
    if (!e["isError"].get<bool>()) {
      const Json* data = e.contains("data") && e["data"].is_object() ? &e["data"] : nullptr;
      // A success must carry both tables, so that receivers can read them unchecked; otherwise it
      // becomes an error, which is still forwarded.
      if (!data || !data->contains("joinedUsersTable") || !(*data)["joinedUsersTable"].is_array() ||
          !data->contains("propertyTable") || !(*data)["propertyTable"].is_object()) {
        e["isError"] = true;
        e["error"] = "room_info_incomplete";
      }
    }
    forward = true;
  } else if (name == "propertyChange" || name == "userJoined" || name == "userLeft") {
    forward = true;
  }
  if (forward && onEvent) onEvent(e);
  // `onEvent` has run by now, so `isWaiting` is read again in case the wait ended during that
  // call.
  if (answersWait && isWaiting) {
    event = e;
    isWaiting = false;
    waitReq_ = 0;
    return e;
  }
  return std::nullopt;
}

}  // namespace morvane
