// An accept loop on a loopback port that never blocks: each accepted socket is placed on the next
// thread of an IoRunner and gets a slot counted against its peer address; beyond the cap the socket
// is closed at once.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace morvane::server::net {

class IoRunner;

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Open connections per peer address, shared by a listener and the connections it accepted.
class AddressCounts {
 public:
  explicit AddressCounts(std::size_t cap) : cap_(cap) {}
  bool take(const std::string& address);
  void give(const std::string& address);
  std::size_t open(const std::string& address) const;

 private:
  mutable std::mutex mutex_;
  std::size_t cap_;
  std::map<std::string, std::size_t> open_;
};

// Held by a connection for as long as it is open; frees its place when destroyed.
class ConnectionSlot {
 public:
  ConnectionSlot(std::shared_ptr<AddressCounts> counts, std::string address)
      : counts_(std::move(counts)), address_(std::move(address)) {}
  ~ConnectionSlot() {
    if (counts_) counts_->give(address_);
  }
  ConnectionSlot(ConnectionSlot&& o) noexcept = default;
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  ConnectionSlot(const ConnectionSlot&) = delete;

  const std::string& address() const { return address_; }

 private:
  std::shared_ptr<AddressCounts> counts_;
  std::string address_;
};

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  using OnAccept = std::function<void(tcp::socket, ConnectionSlot)>;

  // Binds host:port (0 = any free port) and starts accepting. Throws std::runtime_error when the
  // address cannot be bound.
  static std::shared_ptr<Listener> open(IoRunner& io, const std::string& host, int port,
                                        std::size_t perAddress, OnAccept onAccept);

  int port() const { return port_; }
  // Stops accepting; connections already accepted go on.
  void close();

  Listener(IoRunner& io, std::size_t perAddress, OnAccept onAccept);

 private:
  void accept();

  IoRunner& io_;
  tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  std::shared_ptr<AddressCounts> counts_;
  OnAccept onAccept_;
  int port_ = 0;
};

}  // namespace morvane::server::net
