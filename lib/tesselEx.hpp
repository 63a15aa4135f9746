// The realtime room-service wrapper for task code. Each operation that has an answer sends its
// request and waits (inside a task) for that answer, matched by request id; room notifications and
// the connection's end are turned into RoomEvent records and handed to `onEvent`, which the room
// layer takes over. The service's server is found by an HTTP lookup, at most once an hour.
//
// One operation waits at a time: others queue for the wait slot in the order they asked. A wait
// ends with its answer, after `expire.http` ms of the engine clock ("room_timeout"), or at once when
// the connection is lost ("room_disconnected").
//
// RoomEvent (Json): `name` (the client's op: "connect", "disconnect", "createRoom", "deleteRoom",
// "joinAndSubscribe", "getRoomInfo", "updateProperties", "lock", "unlock", "sendRoomChat",
// "sendPrivateChat", or a notification: "roomChat", "privateChat", "userJoined", "userLeft",
// "propertyChange"), `code`, `isError`, `error`, and the fields the service sent with it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/rooms/client.hpp"
#include "lib/base.hpp"

namespace morvane {

// What the wrapper takes from the player and the session; the owners of those records install them.
struct TesselHooks {
  std::function<std::string()> playerUid{};   // the player's user id
  std::function<std::string()> credential{};  // the signed-in device of the session
  std::function<std::string()> roomPolicy{};  // the writer policy a new room is created under
};

struct CreateRoomOptions {
  std::optional<std::string> name{};  // none: the current Unix time in seconds
  std::string owner = "owner";
  int maxUser = 2;
  Json properties = Json::object();
  double cleanupTime = 1;             // seconds
  std::optional<std::string> policy{};  // none: the hooks' policy
};

class Tessel {
 public:
  explicit Tessel(eng::Engine& engine);
  ~Tessel();
  Tessel(const Tessel&) = delete;
  Tessel& operator=(const Tessel&) = delete;

  // Once: makes the client with `tessel.key` and `tessel.secret` of `_APP` and listens to it.
  void init();

  std::unique_ptr<eng::rooms::Client> client;
  bool isWaiting = false;
  std::string waitEventName;
  Json event = Json::object();
  bool isJoinRoom = false;
  bool shouldConnected = false;
  std::string uid;
  std::string rid;
  bool isEnterFrame = false;  // the connection is pumped once a frame
  double timeLookup = 0;      // Unix time of the last successful lookup
  std::string host;           // the server the lookup named
  TesselHooks hooks;
  std::function<void(const Json&)> onEvent = [](const Json&) {};

  // The operations below wait and run inside a task.
  Json connect(const std::string& uid);
  Json disconnect();
  // `rid` none (or "") creates a room for `uid` of `maxUser` users (2 when none).
  Json join(const std::string& uid, std::optional<std::string> rid, std::optional<int> maxUser);
  void leave(bool deleteRoom);
  Json createRoom(CreateRoomOptions options);
  Json deleteRoom(std::optional<std::string> rid = std::nullopt);
  Json joinAndSubscribeRoom(std::optional<std::string> rid = std::nullopt);
  Json lock(const Json& properties);
  Json unlock(const std::vector<std::string>& keys);
  Json sendPrivateChat(const std::string& uid, const std::string& text);
  // With `wait` the answer; without, nothing (the answer goes to onEvent).
  std::optional<Json> getRoomInfo(bool wait);
  std::optional<Json> sendChatSync(const std::string& text);

  // These never wait.
  void setRoomInfo(const Json& properties, const std::vector<std::string>& removeKeys = {});
  void removeRoomInfo(const std::vector<std::string>& keys);
  // Sets and locks the properties without waiting for the answer (marks the service takes only as locks).
  void lockNoWait(const Json& properties);
  // Nothing when sent, else {isError, error}.
  std::optional<Json> send(const Json& record);
  std::optional<Json> sendChat(const std::string& text);
  std::optional<Json> sendChatNoWait(const Json& record);

  bool isConnected() const;
  // The client's state: 0 disconnected, 1 connecting, 2 connected, or its name.
  Json getConnectionState(bool asName = false) const;
  static std::string codeToStr(int code);
  // Closes the connection without a word to the service (for trying out recovery); the client then
  // reports it as a lost connection, so it reaches `onEvent` as "abnormal_disconnected".
  void testAbnormalDisconnect();

  // Every message of the client comes here; the event when it ended the pending wait.
  std::optional<Json> handleEvent(Json event);

 private:
  class Turn;
  // Sends the request and waits for its answer; the caller holds the slot.
  Json waitFor(const std::string& name, const std::function<eng::rooms::RequestId()>& send);
  Json waitAlone(const std::string& name, const std::function<eng::rooms::RequestId()>& send);
  std::optional<Json> lookup();
  std::optional<Json> notConnected() const;

  eng::Engine& engine_;
  std::deque<std::uint64_t> turns_;  // tasks waiting for the slot, the holder first
  std::uint64_t lastTurn_ = 0;
  eng::rooms::RequestId waitReq_ = 0;
};

// The lookup's `address` when it is a host name or IP literal with an optional port.
std::optional<std::string> checkedAddress(const Json& address);

}  // namespace morvane
