// Test fixture: the local game server in-process on a free loopback port, over a fresh temporary
// data folder, with a clock that tests step instead of waiting.
#pragma once

#include "server/local_server.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace morvane::test {

class LocalServerFixture {
 public:
  // Starts at once; `options.dataDir` and `options.clock` are the fixture's own.
  explicit LocalServerFixture(server::ServerOptions options = {});
  ~LocalServerFixture();  // stops the server and removes the data folder
  LocalServerFixture(const LocalServerFixture&) = delete;
  LocalServerFixture& operator=(const LocalServerFixture&) = delete;

  server::LocalServer& server() { return *server_; }
  server::Switches& switches() { return server_->switches(); }
  int port() const { return server_->port(); }
  std::string origin() const { return server_->origin(); }    // "http://127.0.0.1:<port>"
  std::string apiBase() const { return server_->apiBase(); }  // origin + "/morvane-server/v1.0/"
  const std::string& dataDir() const { return dir_; }

  std::int64_t now() const { return now_->load(); }
  void advance(std::int64_t seconds) { *now_ += seconds; }

  // Stops and starts again on the same data folder (a new port), as after a restart of the game.
  void restart();

 private:
  std::string dir_;
  server::ServerOptions options_;
  std::shared_ptr<std::atomic<std::int64_t>> now_;
  std::unique_ptr<server::LocalServer> server_;
};

}  // namespace morvane::test
