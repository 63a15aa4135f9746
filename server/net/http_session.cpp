/*
 * Carries one connection through a cycle of asynchronous steps: read a header, read the body, call
 * the handler, write the reply, then start again or drain and close. Each step is begun by the
 * completion of the one before, so a connection has one request in work at a time and its parser
 * and reply can be plain members. A shared deadline timer cancels the socket's pending operation
 * when a step takes too long. Errors leave the cycle either through a refusal, which is a last
 * reply, or through a direct close.
 */
#include "server/net/http_session.hpp"

#include "lib/httpEx.hpp"
#include "server/form.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <optional>
#include <strings.h>

namespace morvane::server::net {

namespace beast = boost::beast;
namespace http = beast::http;
using boost::system::error_code;

namespace {

// Nothing but the pending operations' callbacks, and the handler's reply callback, owns a session.
// When the last of them is gone the session is destroyed, and its slot gives the peer's place
// back.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ConnectionSlot slot, HttpLimits limits, Handler handler)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        later_(socket_.get_executor()),
        slot_(std::move(slot)),
        limits_(limits),
        handler_(std::move(handler)) {}

  // Kept apart from the constructor because shared_from_this() needs a shared_ptr that already
  // owns the object.
  void start() { readHeader(); }

 private:
  // One deadline at a time: when it passes, the pending read or write is cancelled and its
  // handler sees operation_aborted.
  void arm(std::chrono::milliseconds after) {
    // Setting a new expiry also cancels the wait before it, whose callback then returns on its
    // error without touching the socket.
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this()](error_code ec) {
      if (ec) return;  // re-armed or disarmed
      error_code ignored;
      self->socket_.cancel(ignored);
    });
  }
  void disarm() { timer_.cancel(); }

  void readHeader() {
    // A Beast parser handles a single message, so each request gets a new one. buffer_ is kept, as
    // it may already hold the first bytes of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeader));
    parser_->body_limit(limits_.maxBody);
    arm(limits_.headerTimeout);
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->onHeader(ec);
    });
  }

  void onHeader(error_code ec) {
    // A Content-Length above the limit can fail here, before any of the body is read.
    if (ec == http::error::body_limit) return refuse(413, "Payload Too Large");
    if (ec == http::error::header_limit) return refuse(431, "Request Header Fields Too Large");
    // Bytes that are not HTTP get 400; a peer that left or stayed silent past the deadline is closed.
    if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
      return refuse(400, "Bad Request");
    // Ends without a reply: the peer closed, broke off inside the header, or the deadline
    // cancelled the read.
    if (ec) return close();
    const auto& h = parser_->get();
    if (beast::iequals(h[http::field::expect], "100-continue") && !parser_->is_done()) {
      // The client waits for this before it sends its body.
      auto cont = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
      arm(limits_.writeTimeout);
      // The callback holds cont because the buffer only points at its text, which must live until
      // the write is over.
      asio::async_write(socket_, asio::buffer(*cont), [self = shared_from_this(), cont](error_code e, std::size_t) {
        if (e) return self->close();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    arm(limits_.bodyTimeout);
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->onBody(ec);
    });
  }

  void onBody(error_code ec) {
    // No deadline runs while the handler works; the next one is armed when the reply is written.
    disarm();
    if (ec == http::error::body_limit) return refuse(413, "Payload Too Large");
    // A body shorter than announced (the peer stopped or left) is never handled.
    if (ec) return refuse(400, "Bad Request");
    auto& m = parser_->get();
    Request req;
    req.method = std::string(m.method_string());
    req.target = std::string(m.target());
    // For "/a%20b?x=1", q is 6, the path becomes "/a b" and the query "x=1". Without a "?" q is
    // npos and substr takes the whole target.
    const std::size_t q = req.target.find('?');
    req.path = urldecode(std::string_view(req.target).substr(0, q), true);  // "+" stays in a path
    if (q != std::string::npos) req.query = req.target.substr(q + 1);
    for (const auto& f : m) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    req.remoteAddr = slot_.address();
    req.body = std::move(m.body());
    // The count goes up before the comparison: with maxRequests at 1000, the 1000th request makes
    // served_ 1000, the test fails and its reply is the last.
    keepAlive_ = m.keep_alive() && ++served_ < limits_.maxRequests;
    version_ = m.version();
    // A handler that answers on this connection's thread is written at once; from another thread the
    // reply is queued to this one.
    handler_(std::move(req), [self = shared_from_this()](Response r) {
      // dispatch runs the reply in place when already on the connection's thread and queues it
      // otherwise, so session state is touched on that thread alone.
      asio::dispatch(self->socket_.get_executor(), [self, r = std::move(r)]() mutable { self->writeAfter(std::move(r)); });
    });
  }

  void writeAfter(Response r) {
    // A delayed reply waits on later_, not timer_, so the write deadline starts when the write
    // does and the delay does not use it up.
    if (r.delay <= std::chrono::milliseconds::zero()) return write(std::move(r));
    later_.expires_after(r.delay);
    later_.async_wait([self = shared_from_this(), r = std::move(r)](error_code) mutable { self->write(std::move(r)); });
  }

  void refuse(int status, const char* text) {
    // After a failed read the start of the next request in the stream is unknown, so the
    // connection cannot be reused.
    keepAlive_ = false;
    Response r;
    r.status = status;
    r.body = text;
    r.type = "text/plain";
    write(std::move(r));
  }

  void write(Response r) {
    // The reply is a member because async_write refers to it until completion.
    reply_.emplace();
    reply_->version(version_);
    reply_->result(static_cast<unsigned>(r.status));
    reply_->set(http::field::content_type, r.type);
    // set() replaces a field of the same name, so a Content-Type among the headers wins over
    // r.type.
    for (const auto& [name, value] : r.headers) reply_->set(name, value);
    reply_->body() = std::move(r.body);
    reply_->keep_alive(keepAlive_);
    // Derives the Content-Length from the body, and so must come after the body is set.
    reply_->prepare_payload();
    arm(limits_.writeTimeout);
    http::async_write(socket_, *reply_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->disarm();
      if (ec) return self->close();
      if (!self->keepAlive_) return self->drain();
      self->readHeader();
    });
  }

  // After a last reply, what the peer still sends is read and dropped for a while, so that closing
  // does not reset the connection before the peer has read the reply.
  void drain() {
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    // Armed once for the whole drain; readAndDrop() does not renew it, so a peer that keeps
    // sending cannot prolong it.
    arm(limits_.writeTimeout);
    discard_.resize(64 * 1024);
    readAndDrop();
  }
  void readAndDrop() {
    socket_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](error_code ec, std::size_t n) {
      self->dropped_ += n;
      // With the default maxBody of 2 MiB, dropping stops once more than 8 MiB have come.
      if (ec || self->dropped_ > 4 * self->limits_.maxBody) return self->close();
      self->readAndDrop();
    });
  }

  void close() {
    disarm();
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    socket_.close(ignored);
  }

  tcp::socket socket_;
  asio::steady_timer timer_;
  asio::steady_timer later_;  // holds a delayed reply
  ConnectionSlot slot_;
  const HttpLimits limits_;
  Handler handler_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> reply_;
  std::vector<char> discard_;
  std::size_t dropped_ = 0;
  bool keepAlive_ = true;
  unsigned served_ = 0;
  // Major times ten plus minor, so 11 is HTTP/1.1; used for a refusal before any request was read.
  unsigned version_ = 11;
};

}  // namespace

std::string Request::header(std::string_view name) const {
  // The first match wins. Lengths are compared first because a string_view need not end in a null
  // byte.
  for (const auto& [n, v] : headers)
    if (n.size() == name.size() && ::strncasecmp(n.data(), name.data(), n.size()) == 0) return v;
  return "";
}

std::string Request::param(std::string_view name) const {
  // The first field of that name wins. In "a&b=1", "a" has no "=", so it is found but gives "",
  // just like an absent field.
  for (const std::string_view pair : splitText(query, '&')) {
    const std::size_t eq = pair.find('=');
    if (formDecode(pair.substr(0, eq)) == name) return eq == std::string_view::npos ? "" : formDecode(pair.substr(eq + 1));
  }
  return "";
}

void serveHttp(tcp::socket socket, ConnectionSlot slot, const HttpLimits& limits, Handler handler) {
  std::make_shared<Session>(std::move(socket), std::move(slot), limits, std::move(handler))->start();
}

}  // namespace morvane::server::net
