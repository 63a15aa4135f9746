// A load generator for HTTP/1.1 servers on this machine, run as its own process so that the
// measured server shares nothing with the clients. N keep-alive connections, spread over a few
// epoll threads, each send a list of requests in turn, one at a time, for a given duration; the
// result is one JSON line: requests a second, p50, p99, errors, per request kind and in total.
//
//   morvane_loadgen --port P --connections N --duration S --requests FILE
//                   [--host 127.0.0.1] [--threads T] [--warmup S] [--vars FILE] [--no-expect]
//
// FILE: one request a line, tab-separated: kind, method, target, body, expected text (the last
// two may be empty). `--vars` gives one line per connection of tab-separated name=value pairs
// (connection i takes line i modulo the count). `{name}` in a target, body or expected text is
// replaced by the connection's value; `{conn}` is the connection's number and `{seq}` how many
// times it has gone through the list. A reply counts as an error unless its status is 200 and,
// where an expected text is given, its body contains that text (a "mismatch").
#include "bench/loadgen/expand.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using morvane::bench::expand;

struct Request {
  std::string kind, method, target, body, expect;
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  int connections = 50;
  int threads = 4;
  double duration = 2.0;
  double warmup = 0.0;
  bool expect = true;
  std::vector<Request> requests;
  std::vector<std::map<std::string, std::string>> vars;
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "morvane_loadgen: %s\n", why.c_str());
  std::exit(2);
}

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return out;
    at = tab + 1;
  }
}

std::vector<std::string> readLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

Options parse(int argc, char** argv) {
  Options o;
  std::string requests, vars;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--host") o.host = value();
    else if (a == "--port") o.port = std::atoi(value().c_str());
    else if (a == "--connections") o.connections = std::atoi(value().c_str());
    else if (a == "--threads") o.threads = std::atoi(value().c_str());
    else if (a == "--duration") o.duration = std::atof(value().c_str());
    else if (a == "--warmup") o.warmup = std::atof(value().c_str());
    else if (a == "--requests") requests = value();
    else if (a == "--vars") vars = value();
    else if (a == "--no-expect") o.expect = false;
    else fail("unknown option " + a);
  }
  if (o.port <= 0 || o.port > 65535) fail("--port is required");
  if (o.connections < 1 || o.threads < 1 || o.duration <= 0 || o.warmup < 0) fail("bad counts or durations");
  if (requests.empty()) fail("--requests is required");
  for (const std::string& line : readLines(requests)) {
    std::vector<std::string> f = splitTabs(line);
    if (f.size() < 3 || f[0].empty() || f[1].empty() || f[2].empty() || f[2][0] != '/')
      fail("bad request line: " + line);
    f.resize(5);
    o.requests.push_back({f[0], f[1], f[2], f[3], f[4]});
  }
  if (o.requests.empty()) fail("no requests in " + requests);
  if (!vars.empty()) {
    for (const std::string& line : readLines(vars)) {
      std::map<std::string, std::string> set;
      for (const std::string& pair : splitTabs(line)) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) fail("bad vars entry: " + pair);
        set[pair.substr(0, eq)] = pair.substr(eq + 1);
      }
      o.vars.push_back(std::move(set));
    }
  }
  o.threads = std::min(o.threads, o.connections);
  return o;
}

// Latencies in microseconds and failures of one request kind, on one thread.
struct KindStats {
  std::vector<float> latencyUs;
  long errors = 0, mismatches = 0;
};

struct Connection {
  int fd = -1;
  int index = 0;
  std::size_t next = 0;  // the request list's position
  long seq = 0;
  std::map<std::string, std::string> values;
  std::string out;  // the request being sent
  std::size_t sent = 0;
  std::string in;   // the reply read so far
  std::string expect;
  std::size_t kind = 0;
  Clock::time_point started;
  bool busy = false;
  std::uint32_t watching = 0;  // the events epoll reports for fd
};

int connectTo(const Options& o) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(o.port));
  if (::inet_pton(AF_INET, o.host.c_str(), &at.sin_addr) != 1) fail("bad host " + o.host);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// What a complete reply says; `length` = 0 while the reply is still incomplete.
struct Reply {
  std::size_t length = 0;
  int status = 0;
  bool close = false;
  std::string_view body;
  bool bad = false;
};

Reply parseReply(const std::string& in) {
  Reply r;
  const std::size_t end = in.find("\r\n\r\n");
  if (end == std::string::npos) {
    r.bad = in.size() > 64 * 1024;
    return r;
  }
  const std::string_view head(in.data(), end);
  if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) {
    r.bad = true;
    return r;
  }
  r.status = std::atoi(std::string(head.substr(9, 3)).c_str());
  r.close = head.compare(0, 8, "HTTP/1.0") == 0;  // closes unless it says keep-alive
  std::size_t contentLength = 0;
  bool haveLength = false;
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at < head.size();) {
    const std::size_t lineEnd = std::min(head.find("\r\n", at + 2), head.size());
    const std::string_view line = head.substr(at + 2, lineEnd - at - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      const std::string name(line.substr(0, colon));
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      if (::strcasecmp(name.c_str(), "content-length") == 0) {
        contentLength = std::strtoull(std::string(value).c_str(), nullptr, 10);
        haveLength = true;
      } else if (::strcasecmp(name.c_str(), "connection") == 0) {
        if (value.size() >= 5 && ::strncasecmp(value.data(), "close", 5) == 0) r.close = true;
        if (value.size() >= 10 && ::strncasecmp(value.data(), "keep-alive", 10) == 0) r.close = false;
      } else if (::strcasecmp(name.c_str(), "transfer-encoding") == 0) {
        r.bad = true;  // every server measured here sends a length
        return r;
      }
    }
    if (lineEnd >= head.size()) break;
    at = lineEnd;
  }
  if (!haveLength) {
    r.bad = true;
    return r;
  }
  if (in.size() < end + 4 + contentLength) return r;
  r.length = end + 4 + contentLength;
  r.body = std::string_view(in).substr(end + 4, contentLength);
  return r;
}

class Worker {
 public:
  Worker(const Options& o, std::vector<std::size_t> kindOf, std::size_t kinds)
      : o_(o), kindOf_(std::move(kindOf)), stats_(kinds) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) fail("epoll_create1 failed");
  }
  ~Worker() {
    for (auto& c : connections_)
      if (c->fd >= 0) ::close(c->fd);
    ::close(epoll_);
  }

  // Opens this worker's connections before anything is timed.
  bool open(int first, int step) {
    for (int i = first; i < o_.connections; i += step) {
      auto c = std::make_unique<Connection>();
      c->index = i;
      if (!o_.vars.empty()) c->values = o_.vars[static_cast<std::size_t>(i) % o_.vars.size()];
      c->values["conn"] = std::to_string(i);
      if (!attach(*c)) return false;
      connections_.push_back(std::move(c));
    }
    return true;
  }

  void run(Clock::time_point measureFrom, Clock::time_point until) {
    measureFrom_ = measureFrom;
    for (auto& c : connections_) send(*c);
    std::vector<epoll_event> events(256);
    while (Clock::now() < until) {
      const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 10);
      for (int e = 0; e < n; ++e) {
        Connection& c = *static_cast<Connection*>(events[static_cast<std::size_t>(e)].data.ptr);
        if (events[static_cast<std::size_t>(e)].events & EPOLLOUT) flush(c);
        if (events[static_cast<std::size_t>(e)].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) receive(c, until);
      }
    }
    for (auto& c : connections_) unfinished_ += c->busy ? 1 : 0;
  }

  const std::vector<KindStats>& stats() const { return stats_; }
  long unfinished() const { return unfinished_; }

 private:
  bool attach(Connection& c) {
    c.fd = connectTo(o_);
    if (c.fd < 0) return false;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = &c;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    c.watching = EPOLLIN;
    c.in.clear();
    return true;
  }

  void reconnect(Connection& c) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    c.busy = false;
    if (!attach(c)) {
      c.fd = -1;
      fail("cannot reconnect to the server");
    }
  }

  void send(Connection& c) {
    const Request& r = o_.requests[c.next];
    c.values["seq"] = std::to_string(c.seq);
    const std::string body = expand(r.body, c.values);
    c.out = r.method + " " + expand(r.target, c.values) + " HTTP/1.1\r\nHost: " + o_.host +
            "\r\nConnection: keep-alive\r\n";
    if (!body.empty() || r.method != "GET") {
      c.out += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n";
    }
    c.out += "\r\n";
    c.out += body;
    c.expect = o_.expect ? expand(r.expect, c.values) : std::string();
    c.kind = kindOf_[c.next];
    c.sent = 0;
    c.busy = true;
    c.started = Clock::now();
    flush(c);
  }

  void flush(Connection& c) {
    while (c.busy && c.sent < c.out.size()) {
      const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      if (n > 0) {
        c.sent += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        watch(c, EPOLLIN | EPOLLOUT);
        return;
      } else {
        return failed(c);
      }
    }
    watch(c, EPOLLIN);
  }

  void watch(Connection& c, std::uint32_t what) {
    if (c.watching == what) return;
    c.watching = what;
    epoll_event ev{};
    ev.events = what;
    ev.data.ptr = &c;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
  }

  void receive(Connection& c, Clock::time_point until) {
    // One read per wake-up: epoll reports the socket again while bytes are left (level-triggered).
    char chunk[64 * 1024];
    const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
    if (n > 0) c.in.append(chunk, static_cast<std::size_t>(n));
    else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    const bool closed = n <= 0;
    if (!c.busy) {
      // The peer closed between requests.
      if (closed) reconnect(c), send(c);
      return;
    }
    const Reply r = parseReply(c.in);
    if (r.bad || (r.length == 0 && closed)) return failed(c);
    if (r.length == 0) return;
    const auto now = Clock::now();
    if (c.started >= measureFrom_ && now <= until) {
      KindStats& s = stats_[c.kind];
      s.latencyUs.push_back(std::chrono::duration<float, std::micro>(now - c.started).count());
      if (r.status != 200) ++s.errors;
      else if (!c.expect.empty() && r.body.find(c.expect) == std::string_view::npos) ++s.mismatches;
    }
    c.in.erase(0, r.length);
    c.busy = false;
    advance(c);
    if (r.close || closed) reconnect(c);
    if (now < until) send(c);
  }

  void failed(Connection& c) {
    if (c.started >= measureFrom_) ++stats_[c.kind].errors;
    advance(c);
    reconnect(c);
    send(c);
  }

  void advance(Connection& c) {
    if (++c.next == o_.requests.size()) {
      c.next = 0;
      ++c.seq;
    }
  }

  const Options& o_;
  std::vector<std::size_t> kindOf_;
  std::vector<KindStats> stats_;
  std::vector<std::unique_ptr<Connection>> connections_;
  int epoll_ = -1;
  Clock::time_point measureFrom_;
  long unfinished_ = 0;
};

double percentile(std::vector<float>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto at = std::min(sorted.size() - 1, static_cast<std::size_t>(static_cast<double>(sorted.size()) * p));
  return sorted[at] / 1000.0;
}

std::string figures(std::vector<float>& lat, long errors, long mismatches, double seconds) {
  std::sort(lat.begin(), lat.end());
  char text[256];
  std::snprintf(text, sizeof text,
                "\"requests\":%zu,\"rps\":%.1f,\"p50_ms\":%.3f,\"p99_ms\":%.3f,\"errors\":%ld,\"mismatches\":%ld",
                lat.size(), static_cast<double>(lat.size()) / seconds, percentile(lat, 0.5), percentile(lat, 0.99),
                errors, mismatches);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, static_cast<rlim_t>(o.connections) * 2 + 256);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // Kinds in order of first appearance.
  std::vector<std::string> kinds;
  std::vector<std::size_t> kindOf;
  for (const Request& r : o.requests) {
    const auto it = std::find(kinds.begin(), kinds.end(), r.kind);
    kindOf.push_back(static_cast<std::size_t>(it - kinds.begin()));
    if (it == kinds.end()) kinds.push_back(r.kind);
  }
  std::vector<std::unique_ptr<Worker>> workers;
  for (int t = 0; t < o.threads; ++t) {
    workers.push_back(std::make_unique<Worker>(o, kindOf, kinds.size()));
    if (!workers.back()->open(t, o.threads)) fail("cannot connect to " + o.host + ":" + std::to_string(o.port));
  }
  const auto start = Clock::now();
  const auto measureFrom = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.warmup));
  const auto until = measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.duration));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  std::vector<std::thread> threads;
  for (auto& w : workers) threads.emplace_back([&w, measureFrom, until] { w->run(measureFrom, until); });
  for (std::thread& t : threads) t.join();
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  const auto cpu = [](const rusage& r) {
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };

  std::vector<float> all;
  long errors = 0, mismatches = 0, unfinished = 0;
  std::ostringstream perKind;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    std::vector<float> lat;
    long e = 0, m = 0;
    for (const auto& w : workers) {
      const KindStats& s = w->stats()[k];
      lat.insert(lat.end(), s.latencyUs.begin(), s.latencyUs.end());
      e += s.errors;
      m += s.mismatches;
    }
    all.insert(all.end(), lat.begin(), lat.end());
    errors += e;
    mismatches += m;
    perKind << (k ? "," : "") << '"' << kinds[k] << "\":{" << figures(lat, e, m, o.duration) << '}';
  }
  for (const auto& w : workers) unfinished += w->unfinished();
  std::printf("{\"connections\":%d,\"threads\":%d,\"duration_s\":%.3f,%s,\"unfinished\":%ld,\"cpu_s\":%.3f,\"kinds\":{%s}}\n",
              o.connections, o.threads, o.duration, figures(all, errors, mismatches, o.duration).c_str(), unfinished,
              cpu(after) - cpu(before), perKind.str().c_str());
  return 0;
}
