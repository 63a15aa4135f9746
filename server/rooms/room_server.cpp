#include "server/rooms/room_server.hpp"

#include "engine/crypto/crypto.hpp"
#include "server/form.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <set>
#include <utility>
#include <stdexcept>
#include <thread>

namespace morvane::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;
using eng::rooms::Limits;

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

namespace {

// A uid as the game server keys its accounts: the account number in decimal. Any other spelling of
// the same number ("01002") is refused, so one account is one member.
bool isCanonicalUid(const std::string& uid) {
  const std::optional<long long> number = accountNumber(uid);
  return number && std::to_string(*number) == uid;
}

std::chrono::steady_clock::duration seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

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
    eng::rooms::CoreOptions core{.apiKey = options.apiKey, .secret = options.secret, .identity = options.identity,
                                 .clock = options.clock, .limits = options.limits};
    core.authenticate = [device = options.signedInDevice](const std::string& uid, const std::string& credential) {
      if (!device || !isCanonicalUid(uid)) return false;
      const auto did = device(uid);
      return did && !did->empty() && eng::crypto::equalInConstantTime(*did, credential);
    };
    rooms = std::make_unique<eng::rooms::Core>(std::move(core));
  }

  void accept();
  void schedule();
  void closeAll();
  void released(std::size_t peakBytes);

  RoomServerOptions options;
  std::unique_ptr<asio::io_context> own;
  asio::io_context& io;
  Strand strand;
  asio::steady_timer timer;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<eng::rooms::Core> rooms;
  std::map<eng::rooms::SessionId, std::shared_ptr<Conn>> conns;
  std::set<Conn*> open;  // every connection from its accept to its close
  // What connections hold until the last of their handlers has run, shared with them so that a
  // connection outliving the server may still count itself out.
  struct Held {
    std::atomic<std::size_t> connections{0}, bytes{0};
  };
  std::shared_ptr<Held> held = std::make_shared<Held>();
  std::map<std::string, std::size_t> handshaking;  // WebSocket handshakes under way, by peer address
  std::size_t handshakes = 0;
  std::thread thread;
  bool stopping = false;
};

struct RoomServer::Impl::Conn : std::enable_shared_from_this<Conn> {
  Conn(Impl& server, tcp::socket socket, std::string from)
      : impl(server), held(server.held), stream(std::move(socket)), deadline(server.strand), address(std::move(from)) {
    impl.open.insert(this);
    ++held->connections;
  }
  ~Conn() {
    held->bytes -= queuedBytes;
    --held->connections;
  }

  void start() {
    ++impl.handshakes;
    ++impl.handshaking[address];
    stream.read_message_max(impl.options.limits.frameBytes);
    stream.set_option(ws::stream_base::decorator([](ws::response_type& res) { res.set("Server", "morvane-rooms"); }));
    arm(impl.options.handshakeSec);
    stream.async_accept([self = shared_from_this()](boost::system::error_code ec) {
      self->handshakeDone();
      if (ec || self->closed || self->impl.stopping) return self->finish();
      self->deadline.cancel();
      std::weak_ptr<Conn> weak = self;
      self->id = self->impl.rooms->open(
          [weak](const eng::rooms::Frame& f) {
            if (auto c = weak.lock()) c->send(f);
          },
          [weak] {
            if (auto c = weak.lock()) c->closeSoon();
          },
          self->address);
      if (!self->id) return self->finish();  // too many connections waiting to sign in
      self->impl.conns[self->id] = self;
      self->read();
    });
  }

  void handshakeDone() {
    if (std::exchange(handshaking, false) == false) return;
    --impl.handshakes;
    if (--impl.handshaking[address] == 0) impl.handshaking.erase(address);
  }

  // One deadline at a time (the handshake, then each write): when it passes, the socket closes,
  // which ends the pending operation.
  void arm(double sec) {
    const unsigned generation = ++armed;
    deadline.expires_after(seconds(sec));
    deadline.async_wait([self = shared_from_this(), generation](boost::system::error_code ec) {
      if (ec || generation != self->armed || self->closed) return;
      self->lost();
    });
  }

  void read() {
    stream.async_read(buffer, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
      if (self->closed) return;
      // The peer went away, its frame broke a limit or was not text: this connection only.
      if (ec || !self->stream.got_text()) return self->lost();
      const std::string text = beast::buffers_to_string(self->buffer.data());
      self->buffer.consume(self->buffer.size());
      self->impl.rooms->receive(self->id, text);
      if (!self->closed && !self->closing) self->read();
    });
  }

  void send(const eng::rooms::Frame& frame) {
    if (closed || closing) return;
    if (queuedBytes + frame->size() > impl.options.queueBytes) return overflow();
    queue.push_back(frame);
    queuedBytes += frame->size();
    held->bytes += frame->size();
    peakBytes = std::max(peakBytes, queuedBytes);
    if (!writing) writeNext();
  }

  void writeNext() {
    writing = true;
    arm(impl.options.writeSec);
    stream.text(true);
    stream.async_write(asio::buffer(*queue.front()), [self = shared_from_this()](boost::system::error_code ec,
                                                                                   std::size_t) {
      self->writing = false;
      ++self->armed;  // the write's deadline no longer applies
      if (self->closed) return;
      self->popFront();
      if (ec) return self->lost();
      if (!self->queue.empty()) return self->writeNext();
      if (self->overflowed) return self->closeWithCode();
      if (self->closing) self->finish();
    });
  }

  // The peer reads too slowly: what waits for it is dropped now, its member counts as dropped (the
  // core is told outside its own call, which is what is sending), and the socket closes with a code
  // once the frame being written is out, or at the write deadline.
  void overflow() {
    closing = overflowed = true;
    while (queue.size() > (writing ? 1u : 0u)) {
      forget(queue.back()->size());
      queue.pop_back();
    }
    asio::post(impl.strand, [self = shared_from_this()] {
      self->impl.rooms->closed(self->id);
      if (!self->writing && !self->closed) self->closeWithCode();
    });
  }

  void closeWithCode() {
    if (std::exchange(closeSent, true)) return;
    arm(impl.options.writeSec);
    stream.async_close(ws::close_reason(ws::close_code::policy_error, "too slow"),
                       [self = shared_from_this()](boost::system::error_code) { self->finish(); });
  }

  void popFront() {
    forget(queue.front()->size());
    queue.pop_front();
  }
  void forget(std::size_t bytes) {
    queuedBytes -= bytes;
    held->bytes -= bytes;
  }

  // The core ended the session: what was queued still goes out, then the socket closes.
  void closeSoon() {
    closing = true;
    if (!writing) finish();
  }

  // The connection ended without the core's word: its member counts as dropped.
  void lost() {
    if (id) impl.rooms->closed(id);
    finish();
  }

  void finish() {
    if (closed) return;
    closed = true;
    handshakeDone();
    ++armed;
    deadline.cancel();
    boost::system::error_code ignored;
    beast::get_lowest_layer(stream).shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(stream).close(ignored);
    while (!queue.empty() && !writing) popFront();  // a frame being written stays until its handler
    impl.open.erase(this);
    impl.released(peakBytes);
    impl.conns.erase(id);  // may drop the last owner; handlers still hold their own
  }

  Impl& impl;
  std::shared_ptr<Held> held;
  ws::stream<tcp::socket> stream;
  asio::steady_timer deadline;
  std::string address;
  beast::flat_buffer buffer;
  std::deque<eng::rooms::Frame> queue;
  std::size_t queuedBytes = 0, peakBytes = 0;
  eng::rooms::SessionId id = 0;
  unsigned armed = 0;
  bool handshaking = true, writing = false, closing = false, overflowed = false, closeSent = false, closed = false;
};

// A connection that had much queued leaves the allocator with free pages; they go back to the
// system rather than stay with the process.
void RoomServer::Impl::released(std::size_t peakBytes) {
  if (peakBytes >= options.queueBytes / 4) malloc_trim(0);
}

void RoomServer::Impl::accept() {
  acceptor->async_accept(strand, [this](boost::system::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor->is_open()) return;
    if (!ec) {
      socket.set_option(tcp::no_delay(true), ec);
      const std::string address = socket.remote_endpoint(ec).address().to_string();
      const auto from = handshaking.find(address);
      const Limits& lim = options.limits;
      if (ec || handshakes >= lim.pending || (from != handshaking.end() && from->second >= lim.pendingPerAddress)) {
        socket.close(ec);  // too many handshakes under way: this one is not started
      } else {
        std::make_shared<Conn>(*this, std::move(socket), address)->start();
      }
    }
    accept();
  });
}

void RoomServer::Impl::schedule() {
  timer.expires_after(seconds(options.tickSec));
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
  std::vector<std::shared_ptr<Conn>> handshakes;
  for (Conn* c : open)
    if (auto held = c->weak_from_this().lock()) handshakes.push_back(held);
  for (auto& c : handshakes) c->finish();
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

RoomServerStats RoomServer::stats() {
  if (!port_) return {};
  std::promise<RoomServerStats> done;
  asio::post(impl_->strand, [impl = impl_.get(), &done] {
    done.set_value(RoomServerStats{.connections = impl->held->connections,
                                   .queuedBytes = impl->held->bytes,
                                   .sessions = impl->rooms->sessionCount(),
                                   .rooms = impl->rooms->roomCount()});
  });
  return done.get_future().get();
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
