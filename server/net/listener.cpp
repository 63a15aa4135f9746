/*
 * Accepts connections in a loop that starts its next accept from the completion of the last.
 * Accepting, retrying and closing all run on one strand, so they need no lock, while the
 * per-address counts have a mutex because connections end on other threads. A socket that gets a
 * place is passed on together with a slot that returns it.
 */
#include "server/net/listener.hpp"

#include "server/net/io_runner.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <stdexcept>

namespace morvane::server::net {

// Check and increment share one lock, so two callers cannot both take the last place. With a cap
// of 2, the third take finds n at 2 and fails.
bool AddressCounts::take(const std::string& address) {
  std::lock_guard lock(mutex_);
  std::size_t& n = open_[address];
  if (n >= cap_) return false;
  ++n;
  return true;
}

void AddressCounts::give(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(address);
  if (it == open_.end()) return;
  // Entries that reach zero are erased, so addresses that have left do not pile up in the map.
  if (--it->second == 0) open_.erase(it);
}

std::size_t AddressCounts::open(const std::string& address) const {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(address);
  return it == open_.end() ? 0 : it->second;
}

Listener::Listener(IoRunner& io, std::size_t perAddress, OnAccept onAccept)
    : io_(io),
      acceptor_(asio::make_strand(io.context())),
      retry_(acceptor_.get_executor()),
      counts_(std::make_shared<AddressCounts>(perAddress)),
      onAccept_(std::move(onAccept)) {}

std::shared_ptr<Listener> Listener::open(IoRunner& io, const std::string& host, int port,
                                         std::size_t perAddress, OnAccept onAccept) {
  auto self = std::make_shared<Listener>(io, perAddress, std::move(onAccept));
  // The first failing step leaves ec set, which skips the rest and puts its message in the
  // exception.
  boost::system::error_code ec;
  const tcp::endpoint at(asio::ip::make_address(host, ec), static_cast<unsigned short>(port));
  if (!ec) self->acceptor_.open(at.protocol(), ec);
  if (!ec) self->acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) self->acceptor_.bind(at, ec);
  if (!ec) self->acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("[server] cannot bind " + host + ":" + std::to_string(port) + ": " + ec.message());
  // Read back from the socket, since a requested port of 0 is replaced by the system.
  self->port_ = self->acceptor_.local_endpoint().port();
  asio::post(self->acceptor_.get_executor(), [self] { self->accept(); });
  return self;
}

void Listener::close() {
  // Posted to the strand, so close() may return before the acceptor is closed.
  asio::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->retry_.cancel();
  });
}

void Listener::accept() {
  if (!acceptor_.is_open()) return;
  // Each context has one thread, so a connection's handlers never run at once: it needs no strand.
  acceptor_.async_accept(io_.next(), [self = shared_from_this()](boost::system::error_code ec,
                                                                             tcp::socket socket) {
    // Returning without another accept() ends the loop and drops its hold on the listener.
    if (ec == asio::error::operation_aborted || !self->acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors or a peer gone before accept: wait a little instead of spinning.
      self->retry_.expires_after(std::chrono::milliseconds(20));
      self->retry_.async_wait([self](boost::system::error_code e) {
        if (!e) self->accept();
      });
      return;
    }
    socket.set_option(tcp::no_delay(true), ec);
    const std::string address = socket.remote_endpoint(ec).address().to_string();
    if (!ec && self->counts_->take(address)) self->onAccept_(std::move(socket), ConnectionSlot(self->counts_, address));
    // else: the socket closes here, over the cap or already gone
    self->accept();
  });
}

}  // namespace morvane::server::net
