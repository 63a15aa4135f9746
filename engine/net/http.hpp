// HTTP requests and downloads over libcurl's multi interface, driven by the loop: a pump moves the
// transfers on every frame and the real loop's idle time waits on their sockets, so an answer from
// the loopback host is seen by the next frame. Every request reports exactly once, on the loop and
// never inside request()/download(); a cancelled one never reports.
//
// The device's connection status is switchable for tests. While offline, requests to any host but
// the loopback one fail at network level (as on a device without a network); loopback requests go
// through, since the local server stands in for the network.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng::net {

// Header names compare without regard to case ("ETag", "etag").
class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<std::pair<std::string, std::string>> items) : items_(items) {}
  void add(std::string name, std::string value) { items_.emplace_back(std::move(name), std::move(value)); }
  // The first value under the name.
  std::optional<std::string> get(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

struct Request {
  std::string url{};
  std::string method = "GET";
  Headers headers{};
  std::string body{};
  double timeoutSec = 30;
};

inline constexpr const char* kTimedOut = "Timed out";

// What kind of network failure ended a request; callers decide by it, never by the failure text.
enum class Failure { kNone, kRefused, kTimedOut, kNameNotResolved, kOther };

struct Answer {
  bool isError = false;  // a network failure; an HTTP status of any kind is no error here
  int status = -1;       // -1 when no status arrived
  std::string response{};  // the body, or the failure text ("Timed out" for a time-out)
  Headers responseHeaders{};
  Failure failure = Failure::kNone;  // set with isError
};

struct DownloadRequest {
  std::string url{};
  std::string method = "GET";
  Headers headers{};
  std::string body{};
  double timeoutSec = 30;
  std::string path{};  // full path of the file to write
};

struct DownloadAnswer {
  bool isError = false;  // network failure, status other than 200, or the file could not be written
  int status = -1;
  std::string phase = "ended";
  std::string errorText{};  // why it failed ("" on success)
  std::string path{};
};

struct Connection {
  bool isConnected = true;
  bool isMobile = false;
};

using RequestId = std::uint64_t;  // 0 is no request

// Whether the URL's host is the loopback host (localhost, 127.x.x.x, ::1).
bool isLoopbackUrl(std::string_view url);

class Http {
 public:
  // Registers a pump and the idle wait with `engine`; they do nothing once this object is gone.
  explicit Http(Engine& engine);
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  RequestId request(Request req, std::function<void(const Answer&)> done);
  RequestId download(DownloadRequest req, std::function<void(const DownloadAnswer&)> done);
  // No callback afterwards; a download's partial file is removed. Unknown ids are ignored.
  void cancel(RequestId id);
  std::size_t pending() const;

  Connection connection() const { return connection_; }
  void setConnection(Connection c) { connection_ = c; }

  // Moves the transfers on and reports the finished ones (the engine's pump calls it).
  void pump();
  // Waits up to `ms` for socket activity, moving transfers on as data arrives.
  void waitForActivity(double ms);
  // Waits (real time, at most `maxMs`) until every transfer has finished, so the next pump reports
  // all of them; whether none is left running. Lock-step test clusters call it before each frame.
  bool settle(double maxMs);

  // Told of every request and download as it starts (method and URL), for run logs of tests.
  std::function<void(const std::string& method, const std::string& url)> observer;

 private:
  struct Transfer;
  RequestId start(std::unique_ptr<Transfer> t);
  void finish(Transfer& t, int curlCode);
  void collect();

  Engine& engine_;
  void* multi_ = nullptr;  // CURLM*
  std::vector<std::unique_ptr<Transfer>> transfers_;
  RequestId lastId_ = 0;
  Connection connection_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The current engine's client, made on first use.
Http& http();
inline Connection connection() { return http().connection(); }
inline void setConnection(Connection c) { http().setConnection(c); }

}  // namespace eng::net
