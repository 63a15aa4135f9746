#include "server/rooms/room_server.hpp"

#include "engine/crypto/crypto.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>

namespace morvane::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

namespace {

std::string settingText(const eng::rooms::Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

RoomKeys roomKeysFromSettings(const eng::rooms::Json& settings) {
  const auto tessel = settings.is_object() ? settings.find("tessel") : settings.end();
  if (!settings.is_object() || tessel == settings.end() || !tessel->is_object()) return {};
  return {settingText(*tessel, "key"), settingText(*tessel, "secret")};
}

struct RoomServer::Impl {
  struct Conn;

  Impl(RoomServerOptions o, asio::io_context* shared)
      : options(std::move(o)),
        own(shared ? nullptr : std::make_unique<asio::io_context>(1)),
        io(shared ? *shared : *own),
        strand(asio::make_strand(io)),
        timer(strand) {
    if (!options.clock)
      options.clock = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      };
    eng::rooms::CoreOptions core{.apiKey = options.apiKey, .secret = options.secret, .clock = options.clock,
                                 .limits = options.limits};
    core.authenticate = [device = options.signedInDevice](const std::string& uid, const std::string& credential) {
      if (!device) return false;
      const auto did = device(uid);
      return did && !did->empty() && eng::crypto::equalInConstantTime(*did, credential);
    };
    rooms = std::make_unique<eng::rooms::Core>(std::move(core));
  }

  void accept();
  void schedule();
  void closeAll();

  RoomServerOptions options;
  std::unique_ptr<asio::io_context> own;
  asio::io_context& io;
  Strand strand;
  asio::steady_timer timer;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<eng::rooms::Core> rooms;
  std::map<eng::rooms::SessionId, std::shared_ptr<Conn>> conns;
  std::thread thread;
  bool stopping = false;
};

struct RoomServer::Impl::Conn : std::enable_shared_from_this<Conn> {
  Conn(Impl& server, tcp::socket socket) : impl(server), stream(std::move(socket)) {}

  void start() {
    stream.read_message_max(impl.options.limits.frameBytes);
    stream.set_option(ws::stream_base::decorator([](ws::response_type& res) { res.set("Server", "morvane-rooms"); }));
    stream.async_accept([self = shared_from_this()](boost::system::error_code ec) {
      if (ec || self->impl.stopping) return self->finish();
      std::weak_ptr<Conn> weak = self;
      self->id = self->impl.rooms->open(
          [weak](const eng::rooms::Frame& f) {
            if (auto c = weak.lock()) c->send(f);
          },
          [weak] {
            if (auto c = weak.lock()) c->closeSoon();
          });
      if (!self->id) return self->finish();  // the connection limit
      self->impl.conns[self->id] = self;
      self->read();
    });
  }

  void read() {
    stream.async_read(buffer, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (self->closed) return;
      if (ec) {  // the peer went away, or its frame broke a limit: this connection only
        self->impl.rooms->closed(self->id);
        return self->finish();
      }
      const std::string text = beast::buffers_to_string(self->buffer.data());
      self->buffer.consume(self->buffer.size());
      self->impl.rooms->receive(self->id, text);
      if (!self->closed && !self->closing) self->read();
    });
  }

  void send(const eng::rooms::Frame& frame) {
    if (closed || closing) return;
    queue.push_back(frame);
    if (!writing) writeNext();
  }

  void writeNext() {
    writing = true;
    stream.text(true);
    stream.async_write(asio::buffer(*queue.front()), [self = shared_from_this()](boost::system::error_code ec,
                                                                                   std::size_t) {
      self->writing = false;
      if (self->closed) return;
      self->queue.pop_front();
      if (ec) {
        self->impl.rooms->closed(self->id);
        return self->finish();
      }
      if (!self->queue.empty()) return self->writeNext();
      if (self->closing) self->finish();
    });
  }

  // The core ended the session: what was queued still goes out, then the socket closes.
  void closeSoon() {
    closing = true;
    if (!writing) finish();
  }

  void finish() {
    if (closed) return;
    closed = true;
    boost::system::error_code ignored;
    beast::get_lowest_layer(stream).shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(stream).close(ignored);
    impl.conns.erase(id);  // may drop the last owner; handlers still hold their own
  }

  Impl& impl;
  ws::stream<tcp::socket> stream;
  beast::flat_buffer buffer;
  std::deque<eng::rooms::Frame> queue;
  eng::rooms::SessionId id = 0;
  bool writing = false, closing = false, closed = false;
};

void RoomServer::Impl::accept() {
  acceptor->async_accept(strand, [this](boost::system::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor->is_open()) return;
    if (!ec) {
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<Conn>(*this, std::move(socket))->start();
    }
    accept();
  });
}

void RoomServer::Impl::schedule() {
  timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(options.tickSec)));
  timer.async_wait([this](boost::system::error_code ec) {
    if (ec || stopping) return;
    rooms->tick();
    schedule();
  });
}

void RoomServer::Impl::closeAll() {
  stopping = true;
  boost::system::error_code ignored;
  if (acceptor) acceptor->close(ignored);
  timer.cancel();
  auto all = conns;
  for (auto& [id, conn] : all) {
    rooms->closed(id);
    conn->finish();
  }
}

RoomServer::RoomServer(RoomServerOptions options) : impl_(std::make_unique<Impl>(std::move(options), nullptr)) {}

RoomServer::RoomServer(RoomServerOptions options, asio::io_context& shared)
    : impl_(std::make_unique<Impl>(std::move(options), &shared)) {}

RoomServer::~RoomServer() { stop(); }

int RoomServer::start(int port) {
  if (port_) return port_;
  if (port < 0 || port > 65535) throw std::runtime_error("[rooms] no such port " + std::to_string(port));
  auto acceptor = std::make_unique<tcp::acceptor>(impl_->strand);
  boost::system::error_code ec;
  const tcp::endpoint at(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  acceptor->open(at.protocol(), ec);
  if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor->bind(at, ec);
  if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("[rooms] cannot bind 127.0.0.1:" + std::to_string(port) + ": " + ec.message());
  port_ = acceptor->local_endpoint().port();
  impl_->acceptor = std::move(acceptor);
  impl_->stopping = false;
  asio::post(impl_->strand, [impl = impl_.get()] {
    impl->accept();
    impl->schedule();
  });
  if (impl_->own) {
    impl_->own->restart();
    impl_->thread = std::thread([impl = impl_.get()] { impl->own->run(); });
  }
  return port_;
}

void RoomServer::stop() {
  if (!port_) return;
  if (impl_->own) {
    asio::post(impl_->strand, [impl = impl_.get()] { impl->closeAll(); });
    impl_->thread.join();  // the context runs out once every connection has ended
  } else {
    std::promise<void> done;
    asio::post(impl_->strand, [impl = impl_.get(), &done] {
      impl->closeAll();
      done.set_value();
    });
    done.get_future().wait();
  }
  port_ = 0;
}

void RoomServer::tick() {
  if (!port_) return;
  std::promise<void> done;
  asio::post(impl_->strand, [impl = impl_.get(), &done] {
    impl->rooms->tick();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace morvane::server
