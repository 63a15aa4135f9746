// The room client on the engine loop. Its connection moves on only inside pump(), which the engine
// calls once a frame; every answer and notification reaches the listener there, never inside the
// call that asked. Each request returns a request id that its one answer echoes as `req`.
//
// Messages handed to the listener are records with `op`: answers carry the request's op and `code`
// (Code); notifications are "propertyChange", "roomChat", "privateChat", "userJoined", "userLeft".
// A lost connection is an answer {"op": "connect", "code": non-zero, "uid"} without `req`.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/rooms/core.hpp"

namespace eng::rooms {

class Hub;

enum class ConnectionState { kDisconnected, kConnecting, kConnected };

using RequestId = std::uint64_t;

// What a connection delivers: text frames, then its end.
struct Incoming {
  std::string text{};
  bool ended = false;
};
using Inbox = std::deque<Incoming>;

class Link {
 public:
  virtual ~Link() = default;
  virtual void send(std::string text) = 0;
  virtual void poll() = 0;  // moves the connection on; never blocks
};

// A WebSocket connection to 127.0.0.1 (or another loopback address) and port, on an Asio context
// of its own that poll() runs without waiting.
std::unique_ptr<Link> connectWebSocket(const std::string& ip, int port, std::shared_ptr<Inbox> inbox,
                                       std::size_t frameBytes);

// "127.0.0.1:8643", "localhost:8643", "[::1]:8643": the address and port when the host is a loopback
// one; nothing otherwise.
struct LoopbackHost {
  std::string ip;
  int port = 0;
};
std::optional<LoopbackHost> parseLoopbackHost(const std::string& host);

class Client {
 public:
  explicit Client(Engine& engine);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void init(std::string apiKey, std::string secret);
  void setHost(std::string host);
  // Connects through the in-process hub instead of the host (tests and bots).
  void useHub(Hub* hub) { hub_ = hub; }
  Hub* hub() const { return hub_; }
  void onMessage(std::function<void(const Json&)> listener) { listener_ = std::move(listener); }

  RequestId connect(const std::string& uid, const std::string& credential);
  RequestId disconnect();
  ConnectionState connectionState() const { return state_; }
  const std::string& uid() const { return uid_; }

  RequestId createRoom(const std::string& name, const std::string& owner, int maxUser, const Json& props,
                       double cleanupSec, const std::string& policy);
  RequestId deleteRoom(const std::string& rid);
  RequestId joinAndSubscribe(const std::string& rid);
  RequestId getRoomInfo();
  RequestId updateProperties(const Json& set, const std::vector<std::string>& removeKeys);
  RequestId lock(const Json& props);
  RequestId unlock(const std::vector<std::string>& keys);
  RequestId sendRoomChat(const std::string& text);
  RequestId sendPrivateChat(const std::string& uid, const std::string& text);
  // Closes the socket without a word to the service; the loss is reported at the next pump, as any
  // other lost connection.
  void closeConnection();

  // One frame's work: the engine's pump calls it.
  void pump();

 private:
  RequestId request(Json msg);
  void lose(int code, bool atNextPump = false);
  void endLink();
  void deliver(const Json& msg);
  bool offline() const;

  Engine& engine_;
  ListenerId pumpId_ = 0;
  std::string apiKey_, secret_, host_;
  Hub* hub_ = nullptr;
  std::function<void(const Json&)> listener_;
  ConnectionState state_ = ConnectionState::kDisconnected;
  std::unique_ptr<Link> link_;
  std::shared_ptr<Inbox> inbox_;
  std::uint64_t generation_ = 0;  // bumped whenever the link ends, so stale frames are dropped
  std::vector<Json> local_;       // answers made without the service, delivered at the next pump
  std::string uid_, credential_;
  RequestId connectReq_ = 0, disconnectReq_ = 0, lastReq_ = 0;
  double lastHeardMs_ = 0, lastSentMs_ = 0;
};

}  // namespace eng::rooms
