// HTTP/1.1 over one accepted socket, asynchronous throughout: a deadline for the request's header
// (which also ends an idle keep-alive connection), another for its body, one for the reply. A
// request is handed on only once its whole body is there; a short body is answered 400, a body over
// the limit 413, and neither reaches the handler.
#pragma once

#include "server/net/listener.hpp"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace morvane::server::net {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as sent: path and query
  std::string path;    // percent-decoded, without the query
  std::string query;   // after "?", still encoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string remoteAddr;
  std::string body;

  std::string header(std::string_view name) const;  // "" when absent; names compare without case
  std::string param(std::string_view name) const;   // a query field, decoded; "" when absent
};

struct Response {
  int status = 200;
  std::string body;
  std::string type = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  // Sent this long after it is made: a timer on the connection, no thread waits.
  std::chrono::milliseconds delay{0};
};

struct HttpLimits {
  std::chrono::milliseconds headerTimeout{15000};  // waiting for a request, up to its last header byte
  std::chrono::milliseconds bodyTimeout{10000};    // from the header to the last body byte
  std::chrono::milliseconds writeTimeout{10000};
  std::size_t maxHeader = 16 * 1024;
  std::size_t maxBody = 2 * 1024 * 1024;
  unsigned maxRequests = 1000;  // per connection; the last reply says "Connection: close"
};

// Answers one request: calls `done` exactly once, from any thread.
using Handler = std::function<void(Request, std::function<void(Response)> done)>;

// Serves the socket until the peer leaves, a deadline passes or the request limit is reached.
void serveHttp(tcp::socket socket, ConnectionSlot slot, const HttpLimits& limits, Handler handler);

}  // namespace morvane::server::net
