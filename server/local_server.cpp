#include "server/local_server.hpp"

#include "server/game_server.hpp"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

#include <sys/socket.h>

namespace morvane::server {

LocalServer::LocalServer(ServerOptions options) : options_(std::move(options)) {}

LocalServer::~LocalServer() { stop(); }

int LocalServer::start(int port) {
  if (running()) return port_;
  game_ = std::make_unique<GameServer>(options_, switches_);
  http_ = std::make_unique<httplib::Server>();
  const int threads = std::max(2, options_.threads);
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http_->set_payload_max_length(kMaxBody);
  http_->set_keep_alive_max_count(1000);
  http_->set_tcp_nodelay(true);  // replies go out whole, without waiting for the delayed ack
  game_->install(*http_);
  // The library listens with a backlog of 5; many clients connecting at once would wait for SYN
  // retries. The listening socket is kept here and given a real backlog once bound.
  listenFd_ = -1;
  http_->set_socket_options([this](int fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listenFd_ = fd;
  });
  const int bound = port == 0 ? http_->bind_to_any_port("127.0.0.1")
                              : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    http_.reset();
    game_.reset();
    throw std::runtime_error("[server] cannot bind 127.0.0.1:" + std::to_string(port));
  }
  if (listenFd_ >= 0) ::listen(listenFd_, SOMAXCONN);
  port_ = bound;
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  // stop() only ends a server that already runs, so start() returns once it does.
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void LocalServer::stop() {
  if (!running()) return;
  http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
  game_.reset();
  port_ = 0;
}

std::string LocalServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LocalServer::apiBase() const { return origin() + kApiBase; }

}  // namespace morvane::server
