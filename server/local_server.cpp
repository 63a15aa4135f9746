#include "server/local_server.hpp"

#include "server/game_server.hpp"
#include "server/net/handler_fibers.hpp"
#include "server/net/io_runner.hpp"
#include "server/net/listener.hpp"

#include <algorithm>

namespace morvane::server {

LocalServer::LocalServer(ServerOptions options) : options_(std::move(options)) {}

LocalServer::~LocalServer() { stop(); }

int LocalServer::start(int port) {
  if (running()) return port_;
  game_ = std::make_unique<GameServer>(options_, switches_);
  io_ = std::make_unique<net::IoRunner>(options_.ioThreads);
  net::HttpLimits limits;
  limits.headerTimeout = std::chrono::milliseconds(options_.headerTimeoutMs);
  limits.bodyTimeout = std::chrono::milliseconds(options_.bodyTimeoutMs);
  limits.maxBody = kMaxBody;
  // A handler runs on a fiber of the thread that read its request: handing work between threads
  // would cost more than the work itself, and a handler whose write waits for its commit parks
  // only its fiber (slow replies wait on a timer of their connection).
  GameServer* game = game_.get();
  const net::Handler handler =
      net::onFibers([game](net::Request req, std::function<void(net::Response)> done) { done(game->handle(req)); });
  try {
    listener_ = net::Listener::open(
        *io_, "127.0.0.1", port, static_cast<std::size_t>(std::max(1, options_.connectionsPerAddress)),
        [limits, handler](net::tcp::socket socket, net::ConnectionSlot slot) {
          net::serveHttp(std::move(socket), std::move(slot), limits, handler);
        });
  } catch (...) {
    stop();
    throw;
  }
  port_ = listener_->port();
  return port_;
}

void LocalServer::stop() {
  if (listener_) listener_->close();
  // The io threads end first; then every connection goes, before the game itself.
  if (io_) io_->stop();
  listener_.reset();
  io_.reset();
  game_.reset();
  port_ = 0;
}

std::string LocalServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LocalServer::apiBase() const { return origin() + kApiBase; }

}  // namespace morvane::server
