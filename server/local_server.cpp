#include "server/local_server.hpp"

#include "server/game_server.hpp"
#include "server/net/io_runner.hpp"
#include "server/net/listener.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>

namespace morvane::server {

LocalServer::LocalServer(ServerOptions options) : options_(std::move(options)) {}

LocalServer::~LocalServer() { stop(); }

int LocalServer::start(int port) {
  if (running()) return port_;
  game_ = std::make_unique<GameServer>(options_, switches_);
  workers_ = std::make_unique<boost::asio::thread_pool>(static_cast<std::size_t>(std::max(1, options_.threads)));
  io_ = std::make_unique<net::IoRunner>(options_.ioThreads);
  net::HttpLimits limits;
  limits.headerTimeout = std::chrono::milliseconds(options_.headerTimeoutMs);
  limits.bodyTimeout = std::chrono::milliseconds(options_.bodyTimeoutMs);
  limits.maxBody = kMaxBody;
  // Reading and writing stay on the io threads; handlers, which may wait for SQLite, run on the
  // workers, so a slow request never holds up another connection or the accept loop.
  GameServer* game = game_.get();
  boost::asio::thread_pool* workers = workers_.get();
  const net::Handler handler = [game, workers](net::Request req, std::function<void(net::Response)> done) {
    boost::asio::post(*workers, [game, req = std::move(req), done = std::move(done)] { done(game->handle(req)); });
  };
  try {
    listener_ = net::Listener::open(
        io_->context(), "127.0.0.1", port, static_cast<std::size_t>(std::max(1, options_.connectionsPerAddress)),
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
  // The io threads end first; handlers still running finish on the workers and post replies that are
  // never sent; then the workers' leftovers and every connection go, before the game itself.
  if (io_) io_->stop();
  if (workers_) {
    workers_->stop();
    workers_->join();
  }
  workers_.reset();
  listener_.reset();
  io_.reset();
  game_.reset();
  port_ = 0;
}

std::string LocalServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LocalServer::apiBase() const { return origin() + kApiBase; }

}  // namespace morvane::server
