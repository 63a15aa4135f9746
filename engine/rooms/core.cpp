/*
 * Runs the room service itself: sessions that sign in, rooms with a shared property table, locks
 * on its keys, and chat. A transport calls open(), passes text frames to receive() and reports a
 * loss through closed(); handle() picks the method for a frame's op, which changes the state,
 * answers the sender and then notifies the room. The session map, the uid-to-session map and the
 * room map refer to each other by id, so sessions have to end through drop() and rooms through
 * deleteRoom(). Writes to the table pass the size limits and the room's policy first. Silence,
 * absence and empty rooms are only acted on in tick(), which must be called regularly.
 */
#include "engine/rooms/core.hpp"

#include "engine/crypto/crypto.hpp"
#include "engine/text/json_depth.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace eng::rooms {

namespace {

// Marks a room as not empty in emptySince and is compared exactly, so the clock must never read
// -1.
constexpr double kNever = -1;
// The keys checkWrite() counts for the rule of one seat per member.
const char* const kSeats[] = {"host", "pa", "pb"};

// A uid or similar name as text: a string as it is, a whole number in decimal, else "".
std::string text(const Json& v) {
  // The "" for all other types matches no member, because a signed-in uid is never empty. The
  // number 42 and the string "42" give the same name.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return v.dump();
  return "";
}

// Missing keys, values that are not objects and seats without a uid all read as "", meaning nobody
// sits there.
std::string seatUid(const Json& table, const char* key) {
  const auto it = table.find(key);
  if (it == table.end() || !it->is_object()) return "";
  const auto uid = it->find("uid");
  return uid == it->end() ? "" : text(*uid);
}

// The uid before the first colon of the prize: "ann:item#chest_12=1" gives "ann". An empty prize
// or one without a colon has no sponsor.
std::string sponsorOf(const Json& table) {
  const auto it = table.find("prize");
  if (it == table.end() || !it->is_string()) return "";
  const std::string& prize = it->get_ref<const std::string&>();
  const auto colon = prize.find(':');
  return colon == std::string::npos ? "" : prize.substr(0, colon);
}


// Invalid UTF-8 is replaced, since dump() would otherwise throw on text that a member sent. The
// string is shared so that a broadcast serialises its message once for all receivers.
Frame frameOf(const Json& msg) {
  return std::make_shared<const std::string>(msg.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string randomRoomId() {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string id;
  // One batch of 24 bytes is nearly always enough, as only the values 248 to 255 are skipped; if
  // too few remain, another batch is drawn.
  while (id.size() < 16)
    for (unsigned char b : crypto::randomBytes(24))
      if (b < 62 * 4 && id.size() < 16) id += alphabet[b % 62];  // no bias: 248 is a multiple of 62
  return id;
}

}  // namespace

// Accepts "item#chest_free=1" or digits in place of "free". For "item#chest_12=1" the head takes
// 11 characters and the tail 2 of the 15, which leaves "12".
bool isChestClaim(std::string_view item) {
  constexpr std::string_view head = "item#chest_", tail = "=1";
  // The <= also refuses an empty middle, which all_of below would accept as all digits.
  if (item.size() <= head.size() + tail.size() || item.substr(0, head.size()) != head ||
      item.substr(item.size() - tail.size()) != tail)
    return false;
  const std::string_view middle = item.substr(head.size(), item.size() - head.size() - tail.size());
  return middle == "free" || std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Who may do what to which key. A key missing here cannot be written at all, and one matching
// grant is enough. Keys granted only kLock, such as the seats and "giveup", can be written through
// onLock() but not through onUpdate() or at creation, which ask for kSet.
Policy livePolicy() {
  const unsigned players = kOwner | kPa | kPb;
  const Grant hostOnly{kOwner, kSet | kLock | kRemove};
  Policy p;
  // Only the owner can take this seat, and only for itself; whoever sits there may remove it.
  p["host"] = {{kOwner, kLock, ValueRule::kSeatOfWriter}, {kHost, kRemove}};
  p["pa"] = {{kAnyone, kLock, ValueRule::kSeatOfWriter}, {kPa | kOwner, kRemove}};
  p["pb"] = {{kAnyone, kLock, ValueRule::kSeatOfWriter}, {kPb | kOwner, kRemove}};
  for (const char* key : {"rule", "stepNo", "stepAction", "roundNow", "q", "host_rematch"}) p[key] = {hostOnly};
  // The owner may write these two keys as well, but only to reset them to an empty list.
  p["aa"] = {{kPa, kSet | kLock}, {kOwner, kSet | kLock, ValueRule::kEmptyList}};
  p["ab"] = {{kPb, kSet | kLock}, {kOwner, kSet | kLock, ValueRule::kEmptyList}};
  p["pa_rematch"] = {{kPa, kSet | kLock}, {kOwner, kRemove}};
  p["pb_rematch"] = {{kPb, kSet | kLock}, {kOwner, kRemove}};
  p["giveup"] = {{players, kLock, ValueRule::kWriterUid}, {kOwner, kRemove}};
  // The last field names a companion key: "noresponse" is accepted only in a write that also sets
  // "giveup", whose own rule demands the writer's uid.
  p["noresponse"] = {{players, kLock, ValueRule::kEndSide, "giveup"}, {kOwner, kRemove}};
  // A prize is set by a player in its own name, and can then be blanked or removed by a player or
  // by its sponsor.
  p["prize"] = {{players, kLock, ValueRule::kPrizeOfWriter},
                {players | kSponsor, kSet | kLock, ValueRule::kEmptyText},
                {players | kSponsor, kRemove}};
  return p;
}

Policy pvfPolicy() {
  // Starts from the live policy, so a change there applies here too. Without a "host" entry that
  // key is refused for everyone, and "pa" can be taken by the owner alone.
  Policy p = livePolicy();
  p.erase("host");
  p["pa"] = {{kOwner, kLock, ValueRule::kSeatOfWriter}, {kPa | kOwner, kRemove}};
  return p;
}

// The client has to compute the same value from the nonce in its hello frame, with the three parts
// in this order and a newline between them. The nonce differs per session, so a value made for one
// connection does not fit another.
std::string signIn(std::string_view secret, std::string_view nonce, std::string_view uid, std::string_view credential) {
  std::string data;
  data.append(nonce).append("\n").append(uid).append("\n").append(credential);
  return crypto::hex(crypto::hmacSha256(secret, data));
}

// One connection. An empty uid means it has not signed in, and an empty room that it is in none;
// room is an id rather than a pointer, so roomOf() can notice a room that is gone.
struct Core::Session {
  SessionId id = 0;
  std::function<void(const Frame&)> send;
  std::function<void()> close;
  std::string nonce;
  std::string uid;  // set once authenticated
  Json identity;    // the service's identity fields of `uid`
  std::string room;
  std::string address;
  double opened = 0, lastHeard = 0, lastPing = 0;
};

// A member stays in `members` while its connection is lost and keeps its place until expireAway()
// removes it. Those really connected are found with present().
struct Core::Room {
  std::string id, name, owner;
  int maxUser = 2;
  double cleanupSec = 300;
  // Points into options_.policies, so that entry must outlive the room.
  const Policy* policy = nullptr;
  Json props = Json::object();
  Json locks = Json::object();       // key -> holder uid
  std::vector<std::string> members;  // by uid, in join order
  std::map<std::string, double> away;  // members whose connection dropped, since when
  double emptySince = kNever;        // kNever while a member is connected
};

Core::Core(CoreOptions options) : options_(std::move(options)) {
  if (!options_.clock) throw std::invalid_argument("[rooms] the core needs a clock");
}

Core::~Core() = default;

std::size_t Core::sessionCount() const { return sessions_.size(); }
std::size_t Core::roomCount() const { return rooms_.size(); }

// Returns 0 when too many connections are waiting to sign in, in total or from this address;
// neither callback has been called then. Signed-in sessions do not count towards these limits.
SessionId Core::open(std::function<void(const Frame&)> send, std::function<void()> close, std::string address) {
  std::size_t pending = 0, fromAddress = 0;
  for (const auto& [id, other] : sessions_)
    if (other->uid.empty()) {
      ++pending;
      fromAddress += other->address == address;
    }
  if (pending >= options_.limits.pending || fromAddress >= options_.limits.pendingPerAddress) return 0;
  auto s = std::make_unique<Session>();
  s->id = ++lastId_;
  s->send = std::move(send);
  s->close = std::move(close);
  s->address = std::move(address);
  s->nonce = crypto::hex(crypto::randomBytes(16));
  s->opened = s->lastHeard = s->lastPing = now();
  // `s` is moved into the map next, so the session is reached through this reference afterwards.
  Session& ref = *s;
  sessions_.emplace(ref.id, std::move(s));
  // Sent before open() returns, so the send callback must work before the caller knows the session
  // id.
  ref.send(frameOf(Json{{"op", "hello"}, {"nonce", ref.nonce}}));
  return ref.id;
}

void Core::receive(SessionId id, std::string_view t) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  // Every frame counts as a sign of life, whatever it holds.
  s.lastHeard = now();
  Json msg;
  // Size and depth are checked before parsing, to bound the work and the nesting. A frame over a
  // limit leaves msg null, and a failed parse gives a discarded value instead of throwing; both
  // fail the object test below.
  if (t.size() <= options_.limits.frameBytes && eng::text::jsonWithinDepth(t, options_.limits.depth))
    msg = Json::parse(t, nullptr, false);
  if (!msg.is_object() || !msg.contains("op") || !msg["op"].is_string()) {
    drop(id);  // a bad frame ends its own connection only
    return;
  }
  // The handler may have dropped the session, so `s` must not be used after this call.
  handle(s, msg);
}

void Core::closed(SessionId id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  // Clearing the callback keeps drop() from closing a connection that the transport has already
  // ended.
  it->second->close = nullptr;  // already gone
  drop(id);
}

// Ends a session and frees it, so a caller holding a Session& must return straight away. The
// member keeps its place in the room and is only marked away; leaving for good is leaveRoom()'s
// work.
void Core::drop(SessionId id) {
  const auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  // Taken out of the map first, so a close callback that leads back into closed() finds no session
  // and does nothing.
  std::unique_ptr<Session> s = std::move(it->second);
  sessions_.erase(it);
  if (!s->uid.empty()) {
    const auto u = byUid_.find(s->uid);
    // Has to happen before present() below, which looks up the session of every uid in this map
    // and would throw on one already erased.
    if (u != byUid_.end() && u->second == s->id) byUid_.erase(u);
  }
  if (Room* room = roomOf(*s)) {
    room->away[s->uid] = now();
    if (present(*room).empty()) room->emptySince = now();
  }
  if (s->close) s->close();
}

Core::Room* Core::roomOf(const Session& s) {
  if (s.room.empty()) return nullptr;
  const auto it = rooms_.find(s.room);
  return it == rooms_.end() ? nullptr : it->second.get();
}

void Core::broadcast(Room& room, const Json& msg) {
  const Frame frame = frameOf(msg);
  for (Session* s : present(room)) s->send(frame);
}

// The members reachable now, in join order. A member may have signed in again without rejoining,
// or have joined another room, so being in byUid_ is not enough and the session's room is compared
// too.
std::vector<Core::Session*> Core::present(const Room& room) {
  std::vector<Session*> out;
  for (const std::string& m : room.members) {
    const auto u = byUid_.find(m);
    if (u == byUid_.end()) continue;
    Session& s = *sessions_.at(u->second);
    if (s.room == room.id) out.push_back(&s);
  }
  return out;
}

// Echoes op and, if the request had one, req, so the client can match the answer to its request.
void Core::answer(Session& s, const Json& msg, Json reply) {
  Json out{{"op", msg["op"]}};
  if (msg.contains("req")) out["req"] = msg["req"];
  for (auto& [k, v] : reply.items()) out[k] = std::move(v);
  s.send(frameOf(out));
}

void Core::tick() {
  const double t = now();
  std::vector<SessionId> silent;
  for (auto& [id, s] : sessions_) {
    if (s->uid.empty()) {
      // Measured from opening and not from the last frame, so traffic cannot extend the time to
      // sign in.
      if (t - s->opened >= options_.limits.signInSec) silent.push_back(id);
    } else if (t - s->lastHeard >= options_.limits.silentSec) {
      silent.push_back(id);
    } else if (t - s->lastPing >= options_.limits.pingSec) {
      // Any frame the client sends in return, not just a pong, renews lastHeard.
      s->lastPing = t;
      s->send(frameOf(Json{{"op", "ping"}}));
    }
  }
  // Collected first because drop() erases from the map the loop above walks; the stale rooms below
  // are collected for the same reason.
  for (SessionId id : silent) drop(id);
  for (auto& [id, room] : rooms_) expireAway(*room, t);
  std::vector<Room*> stale;
  // A cleanup time of 0 deletes an empty room at the next tick. Rooms that the drops above have
  // just emptied start their wait from that moment.
  for (auto& [id, room] : rooms_)
    if (room->emptySince != kNever && t - room->emptySince >= room->cleanupSec) stale.push_back(room.get());
  for (Room* room : stale) deleteRoom(*room);
  std::erase_if(deleted_, [t](const auto& entry) { return entry.second <= t; });
}

std::string Core::newRoomId() {
  for (;;) {
    // Ids of recently deleted rooms are skipped too, so an old id cannot lead into a new room. A
    // supplied generator must come up with an unused id eventually, or the loop does not end.
    std::string id = options_.roomId ? options_.roomId() : randomRoomId();
    if (!rooms_.count(id) && !deleted_.count(id)) return id;
  }
}

void Core::deleteRoom(Room& room) {
  // Sessions are released from the room without a notification; their next room request finds no
  // room and is refused.
  for (auto& [id, s] : sessions_)
    if (s->room == room.id) s->room.clear();
  // Until this time passes, joining or deleting the id answers kMoved instead of kNotFound.
  deleted_[room.id] = now() + options_.limits.rememberSec;
  rooms_.erase(room.id);  // `room` is gone from here on
}

// Members away past the limit give up their place, as if they had left.
void Core::expireAway(Room& room, double t) {
  const double limit = awayLimit(room);
  for (auto it = room.away.begin(); it != room.away.end();) {
    if (t - it->second < limit) {
      ++it;
      continue;
    }
    // Copied because erasing the entry destroys the key it refers to.
    const std::string uid = it->first;
    it = room.away.erase(it);
    std::erase(room.members, uid);
    for (auto l = room.locks.begin(); l != room.locks.end();) l = text(l.value()) == uid ? room.locks.erase(l) : std::next(l);
    broadcast(room, Json{{"op", "userLeft"}, {"uid", uid}, {"rid", room.id}});
  }
}

// Gives up the place at once, locks included, unlike a lost connection. Properties the member
// wrote stay in the table.
void Core::leaveRoom(Session& s) {
  Room* room = roomOf(s);
  if (!room) return;
  room->away.erase(s.uid);
  std::erase(room->members, s.uid);
  for (auto it = room->locks.begin(); it != room->locks.end();)
    it = text(it.value()) == s.uid ? room->locks.erase(it) : std::next(it);
  // Cleared before the broadcast, so the leaver does not get its own userLeft and no longer counts
  // as present below.
  s.room.clear();
  broadcast(*room, Json{{"op", "userLeft"}, {"uid", s.uid}, {"rid", room->id}});
  if (present(*room).empty()) room->emptySince = now();
}

void Core::handle(Session& s, const Json& msg) {
  const std::string& op = msg["op"].get_ref<const std::string&>();
  // Comes before the uid check, as this is the one op allowed without a sign-in.
  if (op == "connect") return onConnect(s, msg);
  if (s.uid.empty()) return drop(s.id);  // nothing but a sign-in is answered before one
  if (op == "ping") {
    s.send(frameOf(Json{{"op", "pong"}}));
    return;
  }
  if (op == "pong") return;
  if (op == "disconnect") {
    // Leaving first means drop() finds no room and does not mark the member as away. The answer
    // must also come before drop(), which closes the connection.
    leaveRoom(s);
    answer(s, msg, {{"code", kOk}});
    return drop(s.id);
  }
  using Handler = void (Core::*)(Session&, const Json&);
  static const std::map<std::string, Handler, std::less<>> handlers{
      {"createRoom", &Core::onCreate},        {"deleteRoom", &Core::onDelete},
      {"joinAndSubscribe", &Core::onJoin},    {"getRoomInfo", &Core::onInfo},
      {"updateProperties", &Core::onUpdate},  {"lock", &Core::onLock},
      {"unlock", &Core::onUnlock},            {"sendRoomChat", &Core::onRoomChat},
      {"sendPrivateChat", &Core::onPrivateChat}};
  const auto h = handlers.find(op);
  if (h == handlers.end()) return answer(s, msg, {{"code", kBadRequest}});
  (this->*h->second)(s, msg);
}

void Core::onConnect(Session& s, const Json& msg) {
  if (!s.uid.empty()) return answer(s, msg, {{"code", kBadRequest}, {"reason", "already_connected"}});
  // The type is tested first, so a missing or wrongly typed field becomes "" and fails the sign-in
  // instead of throwing.
  const std::string uid = msg.value("uid", Json()).is_string() ? msg["uid"].get<std::string>() : "";
  const std::string credential = msg.value("credential", Json()).is_string() ? msg["credential"].get<std::string>() : "";
  const std::string key = msg.value("key", Json()).is_string() ? msg["key"].get<std::string>() : "";
  const std::string mac = msg.value("mac", Json()).is_string() ? msg["mac"].get<std::string>() : "";
  // The order matters: the authenticate callback runs only once key and mac match. If no callback
  // is set, no sign-in is accepted.
  const bool accepted = !uid.empty() && uid.size() <= 64 && !credential.empty() &&
                        crypto::equalInConstantTime(key, options_.apiKey) &&
                        crypto::equalInConstantTime(mac, signIn(options_.secret, s.nonce, uid, credential)) &&
                        options_.authenticate && options_.authenticate(uid, credential);
  if (!accepted) {
    answer(s, msg, {{"code", kAuthRefused}, {"reason", "auth_error"}});
    return drop(s.id);  // a refused sign-in ends the connection; a retry gets a fresh nonce
  }
  const auto old = byUid_.find(uid);
  // A takeover is exempt from the limit because it replaces an entry rather than adding one.
  if (old == byUid_.end() && byUid_.size() >= options_.limits.connections) {
    answer(s, msg, {{"code", kBadRequest}, {"reason", "server_full"}});
    return drop(s.id);
  }
  // Must run before byUid_ is set for the new session. The old session's room marks the member as
  // away, and the new session has to join again to return.
  if (old != byUid_.end()) drop(old->second);  // a new sign-in under a connected uid takes over
  s.uid = uid;
  if (options_.identity) s.identity = options_.identity(uid);
  byUid_[uid] = s.id;
  answer(s, msg, {{"code", kOk}, {"reason", ""}, {"uid", uid}});
}

void Core::onCreate(Session& s, const Json& msg) {
  const Limits& lim = options_.limits;
  const Json maxUser = msg.value("maxUser", Json(2));
  const Json cleanup = msg.value("cleanupTime", Json(300));
  const Json props = msg.value("properties", Json::object());
  const Json policy = msg.value("policy", Json());
  const Json name = msg.value("name", Json(std::to_string(static_cast<long long>(now()))));
  const auto named = policy.is_string() ? options_.policies.find(policy.get<std::string>()) : options_.policies.end();
  // Counts the rooms this uid owns now; the owner need not be in them.
  const std::size_t owned = static_cast<std::size_t>(std::count_if(
      rooms_.begin(), rooms_.end(), [&](const auto& r) { return r.second->owner == s.uid; }));
  if (!maxUser.is_number() || !cleanup.is_number() || !props.is_object() || !name.is_string() ||
      named == options_.policies.end() || owned >= lim.roomsPerOwner || rooms_.size() >= lim.rooms)
    return answer(s, msg, {{"code", kBadRequest}});
  auto room = std::make_unique<Room>();
  room->owner = s.uid;
  room->name = name.get<std::string>();
  const double m = maxUser.get<double>(), c = cleanup.get<double>();
  // Out-of-range values are clamped, not refused: 0 becomes 1, and 2.9 is cut to 2.
  room->maxUser = std::isfinite(m) ? static_cast<int>(std::clamp(m, 1.0, static_cast<double>(lim.maxUser))) : 2;
  room->cleanupSec = std::isfinite(c) ? std::clamp(c, 0.0, lim.cleanupSec) : 300;
  room->policy = &named->second;
  // The room has no id and an empty table yet, so the creator's only roles are owner and anyone.
  // Initial properties therefore need a kSet grant for one of these.
  if (checkWrite(*room, s.uid, props, Json::array(), kSet) != kOk || applyable(*room, props, Json::array()) != kOk)
    return answer(s, msg, {{"code", kBadRequest}});
  room->props = props;
  room->id = newRoomId();
  // Creating a room does not join it, so the cleanup time runs from now until somebody joins.
  room->emptySince = now();
  const std::string id = room->id, rname = room->name;
  rooms_.emplace(id, std::move(room));
  answer(s, msg, {{"code", kOk}, {"rid", id}, {"rname", rname}});
}

void Core::onDelete(Session& s, const Json& msg) {
  const std::string rid = text(msg.value("rid", Json()));
  const auto it = rooms_.find(rid);
  if (it == rooms_.end())
    return answer(s, msg, {{"code", deleted_.count(rid) ? kMoved : kNotFound}, {"rid", rid}});
  if (it->second->owner != s.uid) return answer(s, msg, {{"code", kBadRequest}, {"rid", rid}});
  // Copied before deleteRoom() destroys the room.
  const std::string rname = it->second->name;
  deleteRoom(*it->second);
  answer(s, msg, {{"code", kOk}, {"rid", rid}, {"rname", rname}});
}

void Core::onJoin(Session& s, const Json& msg) {
  const std::string rid = text(msg.value("rid", Json()));
  const auto it = rooms_.find(rid);
  if (it == rooms_.end())
    return answer(s, msg, {{"code", deleted_.count(rid) ? kMoved : kNotFound}, {"rid", rid}});
  Room& room = *it->second;
  // A returning member is let in even when the room is full. With maxUser 2 and one of two members
  // away, a third is refused but the absent one can come back.
  const bool member = std::find(room.members.begin(), room.members.end(), s.uid) != room.members.end();
  if (!member && room.members.size() >= static_cast<std::size_t>(room.maxUser))
    return answer(s, msg, {{"code", kBadRequest}, {"rid", rid}});
  // Done only after all checks, so a refused join leaves the member in its current room.
  if (s.room != rid) leaveRoom(s);  // one room per connection
  if (!member) room.members.push_back(s.uid);
  room.away.erase(s.uid);
  s.room = rid;
  room.emptySince = kNever;
  answer(s, msg, {{"code", kOk}, {"rid", rid}});
  // The joiner receives this as well, after its answer, and a rejoin is announced like a first
  // join.
  broadcast(room, Json{{"op", "userJoined"}, {"uid", s.uid}, {"rid", rid}});
}

void Core::onInfo(Session& s, const Json& msg) {
  Room* room = roomOf(s);
  if (!room) return answer(s, msg, {{"code", kBadRequest}});
  Json joined = Json::array();
  // Members that are away are not listed, although they still hold their place.
  for (const Session* member : present(*room)) joined.push_back(member->uid);
  answer(s, msg, {{"code", kOk},
                  {"data", {{"owner", room->owner}, {"joinedUsersTable", joined}, {"propertyTable", room->props}}}});
}

// Decides by the room's policy whether `w` may make the whole write; one refused key refuses
// everything. Roles and seats are read from the table as it is before the write. `set` must be an
// object and `remove` an array, which callers establish beforehand.
int Core::checkWrite(const Room& room, const std::string& w, const Json& set, const Json& remove, Op op) const {
  // Roles add up: an owner who also sits on "host" has kAnyone, kOwner and kHost together.
  unsigned roles = kAnyone;
  if (w == room.owner) roles |= kOwner;
  if (seatUid(room.props, "pa") == w) roles |= kPa;
  if (seatUid(room.props, "pb") == w) roles |= kPb;
  if (seatUid(room.props, "host") == w) roles |= kHost;
  if (sponsorOf(room.props) == w) roles |= kSponsor;
  const auto valueOk = [&](ValueRule rule, const Json& v) {
    switch (rule) {
      case ValueRule::kAny: return true;
      case ValueRule::kSeatOfWriter: return v.is_object() && v.contains("uid") && text(v["uid"]) == w;
      case ValueRule::kWriterUid: return text(v) == w;
      case ValueRule::kEmptyList: return v.is_array() && v.empty();
      case ValueRule::kEmptyText: return v.is_string() && v.get_ref<const std::string&>().empty();
      case ValueRule::kEndSide: {
        // Naming another member as silent takes the core's own word for it, never the writer's.
        const std::string side = text(v);
        if (side == "both" || (!side.empty() && side == w)) return true;
        const bool named = !side.empty() && (side == seatUid(room.props, "pa") || side == seatUid(room.props, "pb") ||
                                             side == room.owner);
        // Accepted only for somebody on seat "pa" or "pb" or the owner, and only while isAway()
        // agrees.
        return named && isAway(room, side);
      }
      case ValueRule::kPrizeOfWriter: {
        const std::string prize = v.is_string() ? v.get<std::string>() : "";
        // For writer "ann", "ann:item#chest_12=1" passes: the uid, a colon, then a valid claim.
        // The length test comes first so that the index is in range.
        return prize.size() > w.size() + 1 && prize.compare(0, w.size(), w) == 0 && prize[w.size()] == ':' &&
               isChestClaim(std::string_view(prize).substr(w.size() + 1));
      }
    }
    return false;
  };
  const auto grantsOf = [&](const std::string& key) -> const std::vector<Grant>* {
    const auto it = room.policy->find(key);
    return it == room.policy->end() ? nullptr : &it->second;
  };
  for (const auto& [key, value] : set.items()) {
    const auto* grants = grantsOf(key);
    if (!grants) return kBadRequest;
    // A single grant must meet role, operation, value and companion key at once; parts of
    // different grants do not combine.
    const bool ok = std::any_of(grants->begin(), grants->end(), [&](const Grant& g) {
      return (g.roles & roles) && (g.ops & op) && valueOk(g.value, value) &&
             (g.with.empty() || (g.with != key && set.contains(g.with)));
    });
    if (!ok) return kBadRequest;
  }
  for (const Json& key : remove) {
    const auto* grants = key.is_string() ? grantsOf(key.get<std::string>()) : nullptr;
    if (!grants || std::none_of(grants->begin(), grants->end(),
                                [&](const Grant& g) { return (g.roles & roles) && (g.ops & kRemove); }))
      return kBadRequest;
  }
  // One seat per member: a seat taken by the writer while it holds another after this write.
  const auto holdsAfter = [&](const char* seat) {
    // A seat in this write is judged by its new value, any other by the table unless it is being
    // removed.
    if (set.contains(seat)) return seatUid(set, seat) == w;
    const bool removed = std::any_of(remove.begin(), remove.end(), [&](const Json& k) { return k == seat; });
    return !removed && seatUid(room.props, seat) == w;
  };
  int seats = 0;
  for (const char* seat : kSeats) seats += holdsAfter(seat);
  const bool claims = std::any_of(std::begin(kSeats), std::end(kSeats), [&](const char* k) { return set.contains(k); });
  // A member on "pa" that claims "pb" would hold 2 seats and is refused. Writes that touch no seat
  // skip this test.
  if (claims && seats > 1) return kBadRequest;
  return kOk;
}

// True without a session, with one that is not in this room, or with one silent for longer than
// the limit even though tick() has not dropped it yet.
bool Core::isAway(const Room& room, const std::string& uid) const {
  const auto u = byUid_.find(uid);
  if (u == byUid_.end()) return true;
  const Session& s = *sessions_.at(u->second);
  if (s.room != room.id) return true;
  return now() - s.lastHeard > awayLimit(room);
}

// The away limit of the room's step: the longer one in the lobby and on the results (no step yet
// counts as the lobby).
double Core::awayLimit(const Room& room) const {
  const auto step = room.props.find("stepAction");
  const std::string action = step != room.props.end() && step->is_string() ? step->get<std::string>() : "lobby";
  return action == "lobby" || action == "fin" ? options_.limits.awayLobbySec : options_.limits.awaySec;
}

// Checks the shape and size of a write without changing the room. It runs before checkWrite() in
// onUpdate() and onLock(), which rely on it for the types of `set` and `remove`.
int Core::applyable(const Room& room, const Json& set, const Json& remove) const {
  const Limits& lim = options_.limits;
  if (!set.is_object() || !remove.is_array()) return kBadRequest;
  // Counts the keys after the write: 10 in the table, 2 new ones set and 1 existing one removed
  // give 11. Overwriting a key adds nothing.
  std::size_t keys = room.props.size();
  for (const auto& [key, value] : set.items()) {
    if (key.empty() || key.size() > lim.keyBytes) return kBadRequest;
    if (!room.props.contains(key)) ++keys;
  }
  for (const Json& key : remove) {
    // A key both set and removed in one write is refused, as the result would depend on the order.
    if (!key.is_string() || set.contains(key.get<std::string>())) return kBadRequest;
    if (room.props.contains(key.get<std::string>())) --keys;
  }
  if (keys > lim.tableKeys) return kBadRequest;
  // The byte limit applies to the serialised table as it would be afterwards, so the write is
  // tried on a copy.
  Json next = room.props;
  for (const auto& [key, value] : set.items()) next[key] = value;
  for (const Json& key : remove) next.erase(key.get<std::string>());
  return next.dump(-1, ' ', false, Json::error_handler_t::replace).size() <= lim.tableBytes ? kOk : kBadRequest;
}

// Seat entries (values whose writer must name itself) carry the signed-in member's uid and identity
// fields, never the writer's: a joiner's checks read them.
Json Core::withIdentity(const Room& room, const Session& s, Json set) const {
  // Without identity fields from the service the entry stays as written; checkWrite() has already
  // made sure that its uid is the writer's.
  if (!s.identity.is_object()) return set;
  for (auto& [key, value] : set.items()) {
    const auto grants = room.policy->find(key);
    if (!value.is_object() || grants == room.policy->end() ||
        std::none_of(grants->second.begin(), grants->second.end(),
                     [](const Grant& g) { return g.value == ValueRule::kSeatOfWriter; }))
      continue;
    value["uid"] = s.uid;
    for (const char* field : {"fbid", "name"})
      if (s.identity.contains(field)) value[field] = s.identity[field];
  }
  return set;
}

void Core::notifyChange(Room& room, const std::string& writer) {
  // Sends the whole table and all locks, not only what changed.
  broadcast(room, Json{{"op", "propertyChange"}, {"owner", writer}, {"rid", room.id}, {"data", room.props},
                       {"lock", room.locks}});
}

void Core::onUpdate(Session& s, const Json& msg) {
  Room* room = roomOf(s);
  const Json asked = msg.value("set", Json::object());
  const Json remove = msg.value("remove", Json::array());
  if (!room || applyable(*room, asked, remove) != kOk || checkWrite(*room, s.uid, asked, remove, kSet) != kOk)
    return answer(s, msg, {{"code", kBadRequest}});
  const Json set = withIdentity(*room, s, asked);
  // Checked again because the identity fields may have pushed the table past its byte limit.
  if (applyable(*room, set, remove) != kOk) return answer(s, msg, {{"code", kBadRequest}});
  for (const auto& [key, value] : set.items()) room->props[key] = value;
  for (const Json& key : remove) {
    room->props.erase(key.get<std::string>());
    room->locks.erase(key.get<std::string>());  // removing a key frees its lock
  }
  answer(s, msg, {{"code", kOk}});
  // An empty write is answered with kOk but not announced.
  if (!set.empty() || !remove.empty()) notifyChange(*room, s.uid);
}

// Sets values and takes their locks in one step. If two members claim "pa" at once, the first gets
// the lock and the second is refused, which is how a seat goes to one of them.
void Core::onLock(Session& s, const Json& msg) {
  Room* room = roomOf(s);
  const Json asked = msg.value("properties", Json());
  if (!room || !asked.is_object() || asked.empty() || applyable(*room, asked, Json::array()) != kOk ||
      checkWrite(*room, s.uid, asked, Json::array(), kLock) != kOk)
    return answer(s, msg, {{"code", kBadRequest}});
  const Json props = withIdentity(*room, s, asked);
  if (applyable(*room, props, Json::array()) != kOk) return answer(s, msg, {{"code", kBadRequest}});
  // All locks are checked before anything is written, so a refusal leaves the table untouched. A
  // holder may write its own locked key again.
  for (const auto& [key, value] : props.items()) {
    const auto held = room->locks.find(key);
    if (held != room->locks.end() && text(*held) != s.uid) return answer(s, msg, {{"code", kBadRequest}});
  }
  for (const auto& [key, value] : props.items()) {
    room->props[key] = value;
    room->locks[key] = s.uid;
  }
  answer(s, msg, {{"code", kOk}});
  notifyChange(*room, s.uid);
}

void Core::onUnlock(Session& s, const Json& msg) {
  Room* room = roomOf(s);
  const Json keys = msg.value("keys", Json());
  const auto heldByOther = [&](const Json& k) {
    const auto it = room->locks.find(k.get<std::string>());
    return it != room->locks.end() && text(*it) != s.uid;
  };
  // The room test must stay first, since heldByOther reads the room, and each key's type is tested
  // before it is used as a string.
  if (!room || !keys.is_array() ||
      std::any_of(keys.begin(), keys.end(), [&](const Json& k) { return !k.is_string() || heldByOther(k); }))
    return answer(s, msg, {{"code", kBadRequest}});
  // Values stay in place and keys without a lock are ignored. Nobody is notified; the others see
  // the change in the lock table of the next propertyChange.
  for (const Json& k : keys) room->locks.erase(k.get<std::string>());
  answer(s, msg, {{"code", kOk}});
}

void Core::onRoomChat(Session& s, const Json& msg) {
  Room* room = roomOf(s);
  const Json t = msg.value("text", Json());
  if (!room || !t.is_string() || t.get_ref<const std::string&>().size() > options_.limits.chatBytes)
    return answer(s, msg, {{"code", kBadRequest}});
  answer(s, msg, {{"code", kOk}});
  // The sender gets its own line back too, after the answer.
  broadcast(*room, Json{{"op", "roomChat"}, {"uid", s.uid}, {"data", t}, {"rid", room->id}, {"isLobby", false}});
}

void Core::onPrivateChat(Session& s, const Json& msg) {
  Room* room = roomOf(s);
  const Json t = msg.value("text", Json());
  const std::string to = text(msg.value("uid", Json()));
  if (!room || !t.is_string() || t.get_ref<const std::string&>().size() > options_.limits.chatBytes)
    return answer(s, msg, {{"code", kBadRequest}});
  const auto u = byUid_.find(to);
  Session* target = u == byUid_.end() ? nullptr : sessions_.at(u->second).get();
  // Only members connected to the same room can be reached; one that is away gives kNotFound, and
  // the text is not kept for later.
  if (!target || target->room != room->id) return answer(s, msg, {{"code", kNotFound}});
  answer(s, msg, {{"code", kOk}});
  target->send(frameOf(Json{{"op", "privateChat"}, {"uid", s.uid}, {"data", t}}));
}

}  // namespace eng::rooms
