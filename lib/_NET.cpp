#include "lib/_NET.hpp"

#include <algorithm>

#include "engine/text/utf8.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr int kBarrLimit = 30;

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : ""; }

// Failures of the connection itself: offline, or lost while a step of the join waited.
bool retryable(const Json& result) {
  const std::string error = text(result.value("error", Json()));
  if (error == "no_connection" || error == "disconnected" || error == "room_disconnected") return true;
  // A connection the service did not take (yet): the next try may find it back.
  const Json code = result.value("code", Json());
  return code == eng::rooms::kNotConnected || code == eng::rooms::kConnectionLost || code == eng::rooms::kHeartbeatLost;
}

// Clears a flag when the scope ends, also when a cancelled task unwinds through it.
struct FlagReset {
  bool& flag;
  ~FlagReset() { flag = false; }
};

// The end marks of a property table: `giveup` and `noresponse` when it holds a `giveup`, else null.
Json marksOf(const Json& table) {
  if (!table.is_object() || text(table.value("giveup", Json())).empty()) return nullptr;
  return Json{{"giveup", table["giveup"]}, {"noresponse", table.value("noresponse", Json())}};
}

}  // namespace

Net::Net(std::shared_ptr<Tessel> tessel) : tessel_(std::move(tessel)) {
  tessel_->onEvent = [this](const Json& e) { onEvent(e); };
  // A new room takes the writer policy of the match's mode; there is no relaxed one (the test scenes'
  // bots play over connections of their own).
  tessel_->hooks.roomPolicy = [this]() -> std::string {
    NetMatch* g = game ? game() : nullptr;
    return g ? text(g->get("mode")) : "";
  };
}

Net::~Net() {
  tessel_->onEvent = [](const Json&) {};
  tessel_->hooks.roomPolicy = nullptr;
}

std::string Net::ownUid() const { return tessel_->hooks.playerUid ? tessel_->hooks.playerUid() : ""; }

void Net::addService(const std::string& name, NetHandler handler) { service->handlers[name] = std::move(handler); }

void Net::addService(const NetService& handlers) {
  for (const auto& [name, fn] : handlers.handlers) service->handlers[name] = fn;
}

void Net::removeService(const std::optional<std::string>& name) {
  if (name) service->handlers.erase(*name);
  else service->handlers.clear();
}

void Net::setService(NetService replacement) { service = std::make_shared<NetService>(std::move(replacement)); }

void Net::callService(const std::string& name, Json argument) {
  const auto it = service->handlers.find(name);
  if (it == service->handlers.end() || !it->second) return;
  ps("[_NET] call service:", name);
  // The task keeps the service it was started for, even when another is installed meanwhile.
  SYNC([svc = service, fn = it->second, argument = std::move(argument)] { fn(*svc, argument); },
       "_NET:" + name);
}

Json Net::joinGame(const std::string& who, std::optional<std::string> room, std::optional<int> maxUser) {
  const bool creating = !room || room->empty();
  Json result = tessel_->join(who, room, maxUser);
  if (!result.value("isError", false)) {
    uid = text(result["uid"]);
    rid = text(result["rid"]);
  } else if (creating) {
    rid.clear();
  }
  callService("on_self_enter_game", result);
  return result;
}

void Net::leaveGame(bool deleteRoom) {
  callService("on_self_exit_game", Json{{"uid", uid}, {"rid", rid}});
  WAIT(500);
  tessel_->leave(deleteRoom);
}

Json Net::rejoin(std::optional<std::string> who, std::optional<std::string> room, int tries, double intervalMs) {
  logText("[_NET] rejoin...");
  if (isConnected()) return Json{{"isError", false}};
  const std::string u = who.value_or(uid), r = room.value_or(rid);
  if (u.empty() || r.empty()) return Json{{"isError", true}, {"error", "rejoin_failed"}};
  isRejoin = true;
  FlagReset reset{isRejoin};
  for (int i = 0; i < tries; ++i) {
    WAIT(intervalMs);
    Json result = tessel_->join(u, r, std::nullopt);
    if (!result.value("isError", false)) {
      uid = u;
      rid = r;
      claimSilence();
      return result;
    }
    if (!retryable(result)) return result;
  }
  return Json{{"isError", true}, {"error", "rejoin_failed"}};
}

void Net::claimSilence() {
  if (!pendingSilence_) return;
  pendingSilence_ = false;
  // The room may hold marks already (another claim, or this device's own whose answer was lost):
  // those stand. Otherwise the own silence is claimed.
  if (const Json room = askRoomMarks(); !room.is_null()) return adoptMarks(room);
  const std::string own = ownUid();
  const Json silence{{"giveup", own}, {"noresponse", own}};
  if (!tessel_->lock(silence).value("isError", false)) return;
  if (const Json held = askRoomMarks(); !held.is_null()) adoptMarks(held);
}

void Net::setRoomInfo(const Json& properties, const std::vector<std::string>& removeKeys) {
  logText("[_NET] setRoomInfo");
  tessel_->setRoomInfo(properties, removeKeys);
}

void Net::removeRoomInfo(const std::vector<std::string>& keys) {
  logText("[_NET] removeRoomInfo");
  tessel_->removeRoomInfo(keys);
}

void Net::send(Json message) {
  if (!message.is_object()) return;
  if (!message.contains("uid") || message["uid"].is_null()) message["uid"] = ownUid();
  message.erase("_from");  // the service names the sender
  if (message.contains("action")) ps("[_NET] 送出 cmd:", message["action"]);
  const Json cmd = message.value("_cmd", Json());
  if (!cmd.is_null() && cmd != Json(false)) {
    Json local = message;
    local.erase("_cmd");
    local.erase("_to");
    local.erase("_status");
    CMD().add(std::move(local));
  }
  tessel_->send(message);  // not connected or in no room: dropped
}

std::optional<std::string> Net::seatOf(const NetMatch& g, const std::string& who) const {
  for (const char* seat : {"pa", "pb"}) {
    const Json s = g.get(seat);
    if (s.is_object() && text(s.value("uid", Json())) == who && !who.empty()) return std::string(seat);
  }
  return std::nullopt;
}

void Net::answer(const std::string& who, const Json& choice, int round, const Json& time) {
  ps("_NET:answer", who, choice, round, time);
  NetMatch* g = game ? game() : nullptr;
  if (!g || round < 1) return;
  const auto seat = seatOf(*g, who);
  if (!seat) return;
  const std::string list = *seat == "pa" ? "aa" : "ab";
  Json own = g->get(list);
  if (!own.is_array()) own = Json::array();
  // The room's echo may still lack earlier answers of this device: its own list fills the holes.
  const Json mine = g->get("au");
  if (mine.is_array())
    for (std::size_t i = 0; i < mine.size(); ++i) {
      if (mine[i].is_null()) continue;
      while (own.size() <= i) own.push_back(nullptr);
      if (own[i].is_null()) own[i] = mine[i];
    }
  while (own.size() < static_cast<std::size_t>(round)) own.push_back(nullptr);  // holes travel as null
  own[static_cast<std::size_t>(round - 1)] = Json::array({choice, time});
  g->set("au", own);
  if (text(g->get("mode")) == "pve") g->set(list, own);
  else setRoomInfo(Json{{list, own}});
}

void Net::giveup(std::function<void()> settled) { claim(Json{{"giveup", ownUid()}}, std::move(settled)); }

void Net::noresponse(const std::string& who, std::function<void()> settled) {
  claim(Json{{"giveup", ownUid()}, {"noresponse", who}}, std::move(settled));
}

void Net::claim(Json marks, std::function<void()> settled) {
  NetMatch* g = game ? game() : nullptr;
  if (settled) settled_.push_back(std::move(settled));
  if (g && text(g->get("mode")) == "pve") {
    adoptMarks(marks);
    return runSettled();
  }
  if (claiming_) return;  // the claim under way settles the record
  if (g && !text(g->get("giveup")).empty()) return runSettled();
  if (!isConnected()) {
    recordSilence();
    return runSettled();
  }
  claiming_ = true;
  SYNC([alive = std::weak_ptr<bool>(alive_), tessel = tessel_, this, marks = std::move(marks)] {
    // A cancelled task unwinds through this too: the next claim is not held up.
    struct Done {
      std::weak_ptr<bool> alive;
      bool& claiming;
      ~Done() {
        if (!alive.expired()) claiming = false;
      }
    } done{alive, claiming_};
    const Json answer = tessel->lock(marks);
    if (alive.expired()) return;
    claiming_ = false;
    if (!answer.value("isError", false)) {
      adoptMarks(marks);
    } else if (const std::string error = text(answer.value("error", Json()));
               error == "room_timeout" || error == "room_disconnected" || !isConnected()) {
      // No answer: the room's marks when this device saw them, else its own silence.
      if (const Json seen = roomMarks(false); !seen.is_null()) adoptMarks(seen);
      else recordSilence();
    } else if (const Json room = roomMarks(true); !room.is_null()) {
      // Refused: another claim holds. Its table reached this device before the refusal did.
      adoptMarks(room);
    } else if (const std::string named = text(marks.value("noresponse", Json())); !named.empty() && named != ownUid()) {
      // Refused on its own: the room still hears the side named as silent. Nothing ends.
      logText("[_NET] noresponse refused: " + named + " is still in the room");
      settled_.clear();
      return;
    } else {
      recordSilence();
      pendingSilence_ = false;
    }
    runSettled();
  }, "_NET:claim");
}

Json Net::roomMarks(bool ask) {
  if (!seenMarks_.is_null() || !ask) return seenMarks_;
  return askRoomMarks();
}

Json Net::askRoomMarks() {
  if (!isConnected()) return nullptr;
  const std::optional<Json> info = tessel_->getRoomInfo(true);
  if (!info || info->value("isError", true)) return nullptr;
  return marksOf((*info)["data"]["propertyTable"]);
}

void Net::adoptMarks(const Json& marks) {
  pendingSilence_ = false;
  NetMatch* g = game ? game() : nullptr;
  if (!g) return;
  g->set("giveup", marks.value("giveup", Json()));
  g->set("noresponse", marks.value("noresponse", Json()));
}

void Net::recordSilence() {
  const std::string own = ownUid();
  adoptMarks(Json{{"giveup", own}, {"noresponse", own}});
  pendingSilence_ = true;
}

void Net::runSettled() {
  std::vector<std::function<void()>> due;
  due.swap(settled_);
  for (auto& fn : due) fn();
}

void Net::rematch() {
  NetMatch* g = game ? game() : nullptr;
  if (!g) return;
  const std::string own = ownUid();
  std::string flag;
  const Json host = g->get("host");
  if (text(g->get("mode")) == "live" && host.is_object() && !own.empty() && text(host.value("uid", Json())) == own)
    flag = "host_rematch";
  else if (const auto seat = seatOf(*g, own))
    flag = *seat + "_rematch";
  if (flag.empty()) return;
  g->set(flag, 1);
  setRoomInfo(Json{{flag, 1}});
}

void Net::kick(const std::string& who, const std::string& name) {
  std::optional<std::string> seat;
  if (NetMatch* g = game ? game() : nullptr) {
    Json banned = g->get("banUserList");
    if (!banned.is_object()) banned = Json::object();
    banned[who] = true;
    g->set("banUserList", banned);
    seat = seatOf(*g, who);
  }
  send(Json{{"action", "kick"}, {"who", who}, {"name", name}});
  if (seat) removeRoomInfo({*seat});
}

void Net::barr(BarrOptions o) {
  std::string msg;
  msg.reserve(o.msg.size());
  for (char c : o.msg)
    if (c != '\n' && c != '\r' && c != '\t') msg.push_back(c);
  msg = removeEmoji(msg);
  msg = eng::utf8::sub(msg, 1, o.limit.value_or(kBarrLimit));
  if (msg.empty()) return;
  Json message = o.fields.is_object() ? o.fields : Json::object();
  message["action"] = "barr";
  if (o.user && o.user->is_object()) {
    const Json& u = *o.user;
    for (const char* key : {"uid", "name", "fbid"})
      if (!message.contains(key) && u.contains(key)) message[key] = u[key];
    const Json avatar = u.value("avatar", Json());
    if (avatar.is_string()) message["avatar"] = avatar;
    else if (avatar.is_object() && avatar.contains("code")) message["avatar"] = avatar["code"];
  }
  if (o.limit) message["limit"] = *o.limit;
  message["msg"] = msg;
  send(std::move(message));
}

void Net::onEvent(const Json& e) {
  const std::string name = text(e.value("name", Json()));
  if (name == "propertyChange") {
    seenMarks_ = marksOf(e.value("data", Json()));
    callService("on_room_info_changed", e);
  } else if (name == "connect") {
    if (isRejoin) return;
    ps("[_NET] connect event:", e.value("error", Json()));
    if (e.value("error", Json()) == "abnormal_disconnected") callService("on_self_recovery");
  } else if (name == "userJoined") {
    callService("on_user_join_room", e);
  } else if (name == "userLeft") {
    callService("on_user_leave_room", e);
  } else if (name == "roomChat" || name == "privateChat") {
    Json received = e;
    if (received.contains("data") && received["data"].is_object())
      received["data"]["_from"] = received.value("uid", Json(""));  // the sender the service names
    callService("on_cmd_received", std::move(received));
  }
}

std::shared_ptr<Tessel> loadTessel() {
  auto t = std::make_shared<Tessel>(eng::engine());
  t->init();
  return t;
}

Net& loadNet() {
  ModuleLoad loading;
  if (!globals().peek("_BOT")) loadBot();  // a strict read of an undeclared global raises
  return declareGlobal("_NET", std::make_shared<Net>(loadTessel()));
}

Net& NET() { return singleton<Net>("_NET"); }

}  // namespace morvane
