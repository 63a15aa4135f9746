// The local game server in-process: start on a loopback port, stop cleanly. Tests, the game's
// `make run` and morvane-server all go through this.
#pragma once

#include "server/options.hpp"

#include <memory>
#include <string>

namespace morvane::server {

class GameServer;

namespace net {
class IoRunner;
class Listener;
}  // namespace net

class LocalServer {
 public:
  explicit LocalServer(ServerOptions options);
  ~LocalServer();  // stops
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Binds 127.0.0.1 (port 0 = any free port) and serves on threads of its own; returns the bound
  // port. Throws std::runtime_error when the port cannot be bound or the content is unreadable.
  int start(int port = 0);
  void stop();
  bool running() const { return port_ != 0; }

  int port() const { return port_; }
  std::string origin() const;   // "http://127.0.0.1:<port>"
  std::string apiBase() const;  // origin + "/morvane-server/v1.0/"
  Switches& switches() { return switches_; }
  GameServer& game() { return *game_; }
  // The running server's io threads; another listener (the room server) may be opened on them with
  // net::Listener::open(io(), ...) or on io().context(). Such a listener is closed and released
  // before stop().
  net::IoRunner& io() { return *io_; }

 private:
  ServerOptions options_;
  Switches switches_;
  std::unique_ptr<GameServer> game_;
  std::unique_ptr<net::IoRunner> io_;
  std::shared_ptr<net::Listener> listener_;
  int port_ = 0;
};

}  // namespace morvane::server
