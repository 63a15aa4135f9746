/*
 * Keeps one connection to a rooms hub, through a hub object or a WebSocket to a loopback address,
 * and turns calls into numbered JSON messages. A call returns its request id at once; the outcome
 * reaches the listener later, from pump, which the engine runs. Requests that cannot be sent are
 * answered through the local_ queue, so callers see failures the same way as replies. A connection
 * goes from disconnected to connecting, and to connected once the hub's hello has been answered
 * and its connect reply accepts.
 */
#include "engine/rooms/client.hpp"

#include "engine/net/http.hpp"
#include "engine/rooms/hub.hpp"

#include <charconv>

namespace eng::rooms {

namespace {

constexpr double kPingMs = 5000;
constexpr double kSilentMs = 20000;

}  // namespace

// Splits "host:port" and accepts only loopback hosts. "[::1]:8080" gives "::1" and 8080; without
// brackets the last colon separates the port.
std::optional<LoopbackHost> parseLoopbackHost(const std::string& host) {
  std::string name;
  std::string_view portText;
  if (!host.empty() && host[0] == '[') {
    const auto close = host.find("]:");
    if (close == std::string::npos) return std::nullopt;
    name = host.substr(1, close - 1);
    portText = std::string_view(host).substr(close + 2);
  } else {
    const auto colon = host.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    name = host.substr(0, colon);
    portText = std::string_view(host).substr(colon + 1);
  }
  int port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // from_chars stops at the first character that is not a digit, so the end check is what refuses
  // "80a". Empty port text fails with an error code.
  if (ec != std::errc() || end != portText.data() + portText.size() || port <= 0 || port > 65535)
    return std::nullopt;
  if (name == "localhost") name = "127.0.0.1";
  // The prefix alone would also let through a host name such as "127.example"; requiring digits
  // and dots refuses it.
  const bool v4 = name.rfind("127.", 0) == 0 &&
                  name.find_first_not_of("0123456789.") == std::string::npos;
  if (!v4 && name != "::1") return std::nullopt;
  return LoopbackHost{name, port};
}

Client::Client(Engine& engine) : engine_(engine) {
  pumpId_ = engine_.addPump([this] { pump(); });
}

// The pump captures this, so it must not outlive the client.
Client::~Client() { engine_.removePump(pumpId_); }

void Client::init(std::string apiKey, std::string secret) {
  apiKey_ = std::move(apiKey);
  secret_ = std::move(secret);
}

void Client::setHost(std::string host) { host_ = std::move(host); }

// An engine without an Http service counts as online.
bool Client::offline() const {
  const auto* http = engine_.findService<net::Http>();
  return http && !http->connection().isConnected;
}

// Only starts the handshake: nothing is sent here, and pump answers the hub's hello. A refused
// connect leaves the present connection as it is and queues its answer. When a hub is set, it is
// used instead of the host.
RequestId Client::connect(const std::string& uid, const std::string& credential) {
  const RequestId req = ++lastReq_;
  const auto host = parseLoopbackHost(host_);
  if (state_ != ConnectionState::kDisconnected || offline() || (!hub_ && !host) || uid.empty()) {
    local_.push_back({{"op", "connect"}, {"req", req}, {"code", kBadRequest}, {"reason", "no_connection"}});
    return req;
  }
  // Each connection gets its own inbox, so frames of an earlier link cannot mix with the new
  // one's.
  inbox_ = std::make_shared<Inbox>();
  link_ = hub_ ? hub_->attach(inbox_) : connectWebSocket(host->ip, host->port, inbox_, Limits{}.frameBytes);
  state_ = ConnectionState::kConnecting;
  uid_ = uid;
  credential_ = credential;
  connectReq_ = req;
  disconnectReq_ = 0;
  // Starting the silence clock here also limits the handshake: a hub that says nothing for 20
  // seconds is given up.
  lastHeardMs_ = lastSentMs_ = engine_.nowMs();
  return req;
}

// Only the first disconnect on a connection is remembered in disconnectReq_; its reply is the one
// that ends the link.
RequestId Client::disconnect() {
  if (state_ != ConnectionState::kConnected || disconnectReq_) return request(Json{{"op", "disconnect"}});
  disconnectReq_ = request(Json{{"op", "disconnect"}});
  return disconnectReq_;
}

RequestId Client::request(Json msg) {
  const RequestId req = ++lastReq_;
  msg["req"] = req;
  // Once a disconnect is pending, other requests are answered locally as not connected, although
  // the link is still up.
  if (state_ != ConnectionState::kConnected || (disconnectReq_ && msg["op"] != "disconnect")) {
    local_.push_back({{"op", msg["op"]}, {"req", req}, {"code", kNotConnected}});
    return req;
  }
  // Invalid UTF-8 in a text is replaced; the default handling would throw from dump.
  link_->send(msg.dump(-1, ' ', false, Json::error_handler_t::replace));
  lastSentMs_ = engine_.nowMs();
  return req;
}

RequestId Client::createRoom(const std::string& name, const std::string& owner, int maxUser, const Json& props,
                             double cleanupSec, const std::string& policy) {
  return request(Json{{"op", "createRoom"}, {"name", name}, {"owner", owner}, {"maxUser", maxUser},
                      {"properties", props}, {"cleanupTime", cleanupSec}, {"policy", policy}});
}

RequestId Client::deleteRoom(const std::string& rid) { return request(Json{{"op", "deleteRoom"}, {"rid", rid}}); }

RequestId Client::joinAndSubscribe(const std::string& rid) {
  return request(Json{{"op", "joinAndSubscribe"}, {"rid", rid}});
}

RequestId Client::getRoomInfo() { return request(Json{{"op", "getRoomInfo"}}); }

RequestId Client::updateProperties(const Json& set, const std::vector<std::string>& removeKeys) {
  return request(Json{{"op", "updateProperties"}, {"set", set}, {"remove", removeKeys}});
}

RequestId Client::lock(const Json& props) { return request(Json{{"op", "lock"}, {"properties", props}}); }

RequestId Client::unlock(const std::vector<std::string>& keys) {
  return request(Json{{"op", "unlock"}, {"keys", keys}});
}

RequestId Client::sendRoomChat(const std::string& text) {
  return request(Json{{"op", "sendRoomChat"}, {"text", text}});
}

RequestId Client::sendPrivateChat(const std::string& uid, const std::string& text) {
  return request(Json{{"op", "sendPrivateChat"}, {"uid", uid}, {"text", text}});
}

void Client::closeConnection() {
  if (state_ == ConnectionState::kDisconnected) return;
  // The loss is queued, so the listener is not called from inside the caller's own call.
  lose(kConnectionLost, true);
}

void Client::endLink() {
  link_.reset();
  inbox_.reset();
  // Tells a pump loop still on the stack that its link is gone, even if the listener has already
  // opened another.
  ++generation_;
  state_ = ConnectionState::kDisconnected;
  connectReq_ = disconnectReq_ = 0;
}

void Client::lose(int code, bool atNextPump) {
  // Copied first, because endLink sets both ids to zero. A link lost while a disconnect is pending
  // is reported as that disconnect succeeding.
  const RequestId connectReq = connectReq_, disconnectReq = disconnectReq_;
  endLink();
  Json loss = disconnectReq ? Json{{"op", "disconnect"}, {"req", disconnectReq}, {"code", kOk}}
                            : Json{{"op", "connect"}, {"code", code}, {"uid", uid_}};
  if (!disconnectReq && connectReq) loss["req"] = connectReq;  // the connect itself failed
  if (atNextPump) local_.push_back(std::move(loss));
  else deliver(loss);
}

void Client::deliver(const Json& msg) {
  if (listener_) engine_.guard([&] { listener_(msg); }, "[rooms] listener");
}

void Client::pump() {
  std::vector<Json> local;
  // Swapped out before delivery, since a listener may queue new answers; those wait for the next
  // pump.
  local.swap(local_);
  for (const Json& msg : local) deliver(msg);

  if (state_ != ConnectionState::kDisconnected && offline()) lose(kConnectionLost);
  if (!link_) return;
  link_->poll();
  const std::uint64_t generation = generation_;
  // The listener may close or reconnect during deliver. link_ is tested before inbox_ because
  // endLink resets both.
  while (link_ && generation == generation_ && !inbox_->empty()) {
    Incoming in = std::move(inbox_->front());
    inbox_->pop_front();
    if (in.ended) {
      lose(kConnectionLost);
      break;
    }
    // Any frame counts as a sign of life, even one that is skipped below as unreadable.
    lastHeardMs_ = engine_.nowMs();
    Json msg = Json::parse(in.text, nullptr, false);
    if (!msg.is_object() || !msg.contains("op") || !msg["op"].is_string()) continue;
    const std::string op = msg["op"];
    if (op == "ping" || op == "pong") continue;
    if (op == "hello") {
      if (state_ != ConnectionState::kConnecting || !msg.contains("nonce") || !msg["nonce"].is_string()) continue;
      // The secret goes into the mac together with the nonce, uid and credential, and is not
      // itself a field of the message.
      Json hello{{"op", "connect"}, {"req", connectReq_}, {"uid", uid_}, {"credential", credential_},
                 {"key", apiKey_}, {"mac", signIn(secret_, msg["nonce"].get<std::string>(), uid_, credential_)}};
      link_->send(hello.dump());
      lastSentMs_ = engine_.nowMs();
      continue;
    }
    if (op == "connect" && state_ == ConnectionState::kConnecting) {
      const bool ok = msg.value("code", -1) == kOk;
      if (ok) {
        state_ = ConnectionState::kConnected;
        connectReq_ = 0;
      } else {
        endLink();
      }
      // Delivered after the state change, so the listener can send requests at once, or connect
      // again after a refusal.
      deliver(msg);
      continue;
    }
    // With disconnect 7 pending, a reply to 7 ends the link, while one to a repeated disconnect 8
    // is passed on like other messages.
    if (op == "disconnect" && disconnectReq_ && msg.value("req", Json()) == Json(disconnectReq_)) {
      endLink();
      deliver(msg);
      continue;
    }
    deliver(msg);
  }
  // If the listener replaced the link, the new connection's timers are left to the next pump.
  if (!link_ || generation != generation_) return;
  const double now = engine_.nowMs();
  if (now - lastHeardMs_ >= kSilentMs) return lose(kHeartbeatLost);
  // Any request restarts the ping interval: after one sent at 3000 ms, the next ping is due at
  // 8000 ms.
  if (state_ == ConnectionState::kConnected && now - lastSentMs_ >= kPingMs) {
    link_->send(R"({"op":"ping"})");
    lastSentMs_ = now;
  }
}

}  // namespace eng::rooms
