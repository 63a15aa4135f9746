// The local game server in-process: start on a loopback port, stop cleanly. Tests, the game's
// `make run` and morvane-server all go through this.
#pragma once

#include "server/options.hpp"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace morvane::server {

class GameServer;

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

 private:
  ServerOptions options_;
  Switches switches_;
  std::unique_ptr<GameServer> game_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
  int listenFd_ = -1;
};

}  // namespace morvane::server
