// The room core: rooms, members, properties, locks and the writer policy, shared by the in-process
// hub and the loopback room server. It speaks JSON messages with its sessions (one per connection)
// and is single-threaded: its owner calls it from one thread (or strand) only.
//
// Messages from a session carry `op` and a request id `req` that the one answer echoes; the core
// also sends notifications (`op` "propertyChange", "roomChat", "privateChat", "userJoined",
// "userLeft"), heartbeats ("ping"/"pong") and, when a session opens, the nonce its sign-in signs
// ("hello").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::rooms {

using Json = nlohmann::ordered_json;

// Answer codes. The ones from 5 up are the client's own: they never come from the core.
enum Code : int {
  kOk = 0,
  kAuthRefused = 1,
  kNotFound = 2,
  kMoved = 3,         // the room was deleted
  kBadRequest = 4,    // also a full room, a refused write and a connect the client refuses
  kNotConnected = 5,  // a request made while not connected
  kConnectionLost = 6,  // socket error or closed by the server
  kHeartbeatLost = 7,   // nothing heard for the silence limit
};

struct Limits {
  std::size_t frameBytes = 256 * 1024;
  int depth = 32;
  std::size_t tableBytes = 64 * 1024;
  std::size_t tableKeys = 64;
  std::size_t keyBytes = 64;
  std::size_t chatBytes = 4 * 1024;
  std::size_t roomsPerOwner = 8;
  std::size_t rooms = 256;         // in all
  std::size_t connections = 512;   // signed-in members
  std::size_t pending = 128;       // connections not yet signed in
  std::size_t pendingPerAddress = 64;
  double signInSec = 5;            // a connection that has not signed in by then is closed
  int maxUser = 50;
  double cleanupSec = 300;         // the longest an empty room is kept
  double pingSec = 5;
  double silentSec = 20;
  // The away limit, in a match and (the room's `stepAction` "lobby", "fin" or none: awayLobbySec) in
  // the lobby and the results: a member silent or dropped that long may be named as not responding,
  // and a dropped member's place is given up.
  double awaySec = 20;
  double awayLobbySec = 300;
  double rememberSec = 24 * 3600;  // how long a deleted room's id answers "moved"
};

// A room prize's entry, the part after "<sponsor uid>:": "item#chest_" with digits or "free", then "=1".
bool isChestClaim(std::string_view item);

// --- writer policy, taken as data: per key the grants that may write it
enum Role : unsigned {
  kOwner = 1,    // the room's owner (its host)
  kPa = 2,       // named by the table's `pa` seat
  kPb = 4,       // named by the table's `pb` seat
  kHost = 8,     // named by the table's `host` seat
  kSponsor = 16, // named as sponsor by the table's `prize`
  kAnyone = 32,  // any member
};
enum Op : unsigned { kSet = 1, kLock = 2, kRemove = 4 };
enum class ValueRule {
  kAny,
  kSeatOfWriter,   // a record whose `uid` is the writer
  kWriterUid,      // the writer's uid
  kEmptyList,      // []
  kEmptyText,      // ""
  kEndSide,        // "both", the writer's uid, or the uid of a seat or of the owner that is away (below)
  kPrizeOfWriter,  // "<writer>:item#chest_N=1" or "<writer>:item#chest_free=1"
};
struct Grant {
  unsigned roles = 0;
  unsigned ops = 0;
  ValueRule value = ValueRule::kAny;
  std::string with{};  // a key that the same write must also set (and have accepted)
};
using Policy = std::map<std::string, std::vector<Grant>, std::less<>>;  // a key without grants is refused
Policy livePolicy();
Policy pvfPolicy();

// The sign-in proof: HMAC-SHA256 under the secret over the nonce, uid and credential, in hex.
std::string signIn(std::string_view secret, std::string_view nonce, std::string_view uid, std::string_view credential);

// Decides whether `credential` proves `uid` (the account's signed-in device).
using Authenticator = std::function<bool(const std::string& uid, const std::string& credential)>;
// The identity fields a signed-in uid's seat entries carry (`fbid`, `name`), set by the service over
// whatever the writer sent; empty (or not a record) leaves the writer's values.
using Identity = std::function<Json(const std::string& uid)>;

struct CoreOptions {
  std::string apiKey{};
  std::string secret{};
  Authenticator authenticate{};
  Identity identity{};
  std::function<double()> clock{};  // seconds; required
  Limits limits{};
  std::map<std::string, Policy, std::less<>> policies{{"live", livePolicy()}, {"pvf", pvfPolicy()}};
  // 16 characters [A-Za-z0-9] per room id; OpenSSL's random source when empty.
  std::function<std::string()> roomId{};
};

using SessionId = std::uint64_t;  // 0 is no session
using Frame = std::shared_ptr<const std::string>;

class Core {
 public:
  explicit Core(CoreOptions options);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // A new connection from `address`: `send` delivers frames to it, `close` ends it (the core forgets
  // the session first). Sends the "hello" with the nonce. Nothing (0) when too many connections are
  // waiting to sign in, in all or from that address. Before it signs in, anything but `connect`
  // ends the connection, and so does the sign-in deadline.
  SessionId open(std::function<void(const Frame&)> send, std::function<void()> close, std::string address = {});
  // One text frame from the connection. A frame that is too large, not JSON, too deep or not a
  // record closes that connection only.
  void receive(SessionId id, std::string_view text);
  // The connection ended without a word: its uid stays a member, with its locks.
  void closed(SessionId id);
  // Heartbeats and clean-up at the injected clock's time.
  void tick();

  std::size_t sessionCount() const;
  std::size_t roomCount() const;
  const Limits& limits() const { return options_.limits; }

 private:
  struct Session;
  struct Room;
  void handle(Session& s, const Json& msg);
  void answer(Session& s, const Json& msg, Json reply);
  void drop(SessionId id);           // closes the connection; membership stays
  void leaveRoom(Session& s);        // membership ends: locks freed, "user left"
  void broadcast(Room& room, const Json& msg);
  std::vector<Session*> present(const Room& room);  // connected members, in join order
  void deleteRoom(Room& room);
  Room* roomOf(const Session& s);
  int checkWrite(const Room& room, const std::string& writer, const Json& set, const Json& remove, Op op) const;
  // Whether the core has seen `uid` gone from the room: not connected to it, or silent past the away limit.
  bool isAway(const Room& room, const std::string& uid) const;
  double awayLimit(const Room& room) const;
  int applyable(const Room& room, const Json& set, const Json& remove) const;
  void notifyChange(Room& room, const std::string& writer);
  Json withIdentity(const Room& room, const Session& s, Json set) const;
  void expireAway(Room& room, double t);
  std::string newRoomId();
  double now() const { return options_.clock(); }

  void onConnect(Session& s, const Json& msg);
  void onCreate(Session& s, const Json& msg);
  void onDelete(Session& s, const Json& msg);
  void onJoin(Session& s, const Json& msg);
  void onInfo(Session& s, const Json& msg);
  void onUpdate(Session& s, const Json& msg);
  void onLock(Session& s, const Json& msg);
  void onUnlock(Session& s, const Json& msg);
  void onRoomChat(Session& s, const Json& msg);
  void onPrivateChat(Session& s, const Json& msg);

  CoreOptions options_;
  std::map<SessionId, std::unique_ptr<Session>> sessions_;
  std::map<std::string, SessionId> byUid_;  // authenticated connection of each uid
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, double> deleted_;  // room id -> until when it answers "moved"
  SessionId lastId_ = 0;
};

}  // namespace eng::rooms
