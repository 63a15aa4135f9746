// The loopback room server: the room core behind WebSocket connections with JSON text frames, on a
// listener of its own on 127.0.0.1. It runs on an Asio context: its own (one thread) or one it is
// given (then the caller runs that context); every core call goes through one strand.
#pragma once

#include "engine/rooms/core.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace boost::asio {
class io_context;
}

namespace morvane::server {

struct RoomServerOptions {
  std::string apiKey{};  // `tessel.key` of the settings
  std::string secret{};  // `tessel.secret`; it never travels, sign-ins are proven against it
  // The signed-in device of an account (`login_did`), nothing for an unknown uid. Only a uid in
  // its canonical text (the account number in decimal, no leading zero) is asked about.
  std::function<std::optional<std::string>(const std::string& uid)> signedInDevice{};
  // The identity fields the account's seat entries carry (see eng::rooms::Identity); may be empty.
  eng::rooms::Identity identity{};
  std::function<double()> clock{};  // seconds; empty = the system clock
  eng::rooms::Limits limits{};
  double tickSec = 1;  // how often heartbeats and clean-up run, in real time
  // Real-time deadlines of a connection: its WebSocket handshake, and each frame it is sent.
  double handshakeSec = 5;
  double writeSec = 10;
  // Frames waiting for a connection that reads too slowly, in bytes; past this it is closed with
  // the close code 1008 and its member counts as dropped.
  std::size_t queueBytes = 1024 * 1024;
};

// What the server holds at a moment, for tests and measurements.
struct RoomServerStats {
  std::size_t connections = 0;  // open sockets, handshakes included
  std::size_t queuedBytes = 0;  // frames waiting to be written, over every connection
  std::size_t sessions = 0, rooms = 0;  // the core's
};

class RoomServer {
 public:
  explicit RoomServer(RoomServerOptions options);
  RoomServer(RoomServerOptions options, boost::asio::io_context& shared);
  ~RoomServer();  // stops
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds 127.0.0.1 (0 = any free port) and serves; returns the bound port. Throws
  // std::runtime_error when the port cannot be bound.
  int start(int port = 0);
  void stop();
  int port() const { return port_; }
  // Runs the heartbeats and clean-up now (after a test stepped the clock); returns once done.
  void tick();
  RoomServerStats stats();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// The settings' `tessel` key and secret (empty when absent).
struct RoomKeys {
  std::string key, secret;
};
RoomKeys roomKeysFromSettings(const eng::rooms::Json& settings);

}  // namespace morvane::server
