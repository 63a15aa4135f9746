/*
 * Answers HTTP requests on loopback from a fixed table, at a port the system picks. State listens
 * and queues the first accept before its threads start running the io_context; each accepted
 * socket goes to a Session, which alternates reads and writes until an error or a request without
 * keep-alive. Sessions share the table unlocked, as nothing changes it after construction.
 */
#include "bench/bare_responder.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <thread>
#include <vector>

namespace morvane::bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Replies = std::map<std::string, FixedReply>;

namespace {

// Read a request, answer it from the table, keep the connection; nothing else.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket s, const Replies& replies) : socket_(std::move(s)), replies_(replies) {}
  void read() {
    // Clears the last request's fields; buffer_ stays, since it may already hold bytes of the next
    // one.
    req_ = {};
    http::async_read(socket_, buffer_, req_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->answer();
    });
  }

 private:
  void answer() {
    const beast::string_view target = req_.target();
    // Without a "?" find gives npos and substr keeps the whole target; "/a?x=1" looks up "/a".
    const auto it = replies_.find(std::string(target.substr(0, target.find('?'))));
    res_ = {it == replies_.end() ? http::status::not_found : http::status::ok, req_.version()};
    if (it != replies_.end()) {
      res_.set(http::field::content_type, it->second.contentType);
      res_.body() = it->second.body;
    }
    res_.keep_alive(req_.keep_alive());
    res_.prepare_payload();
    http::async_write(socket_, res_, [self = shared_from_this()](beast::error_code e, std::size_t) {
      if (!e && self->res_.keep_alive()) self->read();
    });
  }

  tcp::socket socket_;
  const Replies& replies_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
};

}  // namespace

struct BareResponder::State {
  State(int threads, Replies r)
      : replies(std::move(r)), io(threads), acceptor(io, {asio::ip::make_address("127.0.0.1"), 0}), work(io.get_executor()) {
    acceptor.listen(asio::socket_base::max_listen_connections);
    accept();
    for (int t = 0; t < threads; ++t) runners.emplace_back([this] { io.run(); });
  }
  ~State() {
    io.stop();
    for (std::thread& t : runners) t.join();
  }
  void accept() {
    // A strand per connection keeps one session's handlers from overlapping when several threads
    // run io.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket s) {
      if (ec) return;
      s.set_option(tcp::no_delay(true));
      std::make_shared<Session>(std::move(s), replies)->read();
      accept();
    });
  }
  // Declared before io, so destroyed after it: sessions held by pending handlers refer to this
  // table until io drops them.
  Replies replies;
  asio::io_context io;
  tcp::acceptor acceptor;
  // Keeps run() from returning when nothing is pending.
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::vector<std::thread> runners;
};

BareResponder::BareResponder(int threads, Replies replies)
    : state_(std::make_unique<State>(threads, std::move(replies))) {}

BareResponder::~BareResponder() = default;

int BareResponder::port() const { return state_->acceptor.local_endpoint().port(); }

}  // namespace morvane::bench
