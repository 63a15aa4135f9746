// Load on the local game server over loopback, beside a bare Beast server that answers "hello" on
// the same machine in the same run: 50 and 200 keep-alive clients, each phase at least 2 s; prints
// requests sent, requests/s, p50 and p99 and how many went unanswered, and checks that every upload
// reads back. Then the time to a new client's first answer while 500 idle connections are open.
#include "server/game_server.hpp"
#include "server/local_server.hpp"
#include "server/net/io_runner.hpp"
#include "server/net/listener.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using morvane::Json;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr auto kPhase = std::chrono::seconds(2);
constexpr int kIdle = 500;

// The baseline: accept, read a request, answer "hello", keep the connection; nothing else.
class HelloSession : public std::enable_shared_from_this<HelloSession> {
 public:
  explicit HelloSession(tcp::socket s) : socket_(std::move(s)) {}
  void read() {
    req_ = {};
    http::async_read(socket_, buffer_, req_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return;
      self->res_ = {http::status::ok, self->req_.version()};
      self->res_.set(http::field::content_type, "text/plain");
      self->res_.body() = "hello";
      self->res_.keep_alive(self->req_.keep_alive());
      self->res_.prepare_payload();
      http::async_write(self->socket_, self->res_, [self](beast::error_code e, std::size_t) {
        if (!e && self->res_.keep_alive()) self->read();
      });
    });
  }

 private:
  tcp::socket socket_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> req_;
  http::response<http::string_body> res_;
};

class HelloServer {
 public:
  explicit HelloServer(int threads) : io_(threads), acceptor_(io_.context(), {asio::ip::make_address("127.0.0.1"), 0}) {
    acceptor_.listen(asio::socket_base::max_listen_connections);
    accept();
  }
  ~HelloServer() { io_.stop(); }
  int port() const { return acceptor_.local_endpoint().port(); }

 private:
  void accept() {
    acceptor_.async_accept(asio::make_strand(io_.context()), [this](beast::error_code ec, tcp::socket s) {
      if (ec) return;
      s.set_option(tcp::no_delay(true));
      std::make_shared<HelloSession>(std::move(s))->read();
      accept();
    });
  }
  morvane::server::net::IoRunner io_;
  tcp::acceptor acceptor_;
};

std::string encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct Outcome {
  std::vector<double> latenciesMs;
  int unanswered = 0;
  int lostWrites = 0;
};

httplib::Client client(int port) {
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  http.set_read_timeout(30, 0);
  http.set_connection_timeout(30, 0);
  return http;
}

// The game's traffic: uploads, read-backs, question requests, logs, version checks.
void gameClient(int port, int index, Clock::time_point until, Outcome& out) {
  httplib::Client http = client(port);
  const std::string api = morvane::server::kApiBase;
  const auto post = [&](const std::string& path, const std::string& body) -> Json {
    const auto start = Clock::now();
    const auto r = http.Post((api + path).c_str(), body, "application/x-www-form-urlencoded");
    out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r || r->status != 200) {
      if (out.unanswered++ == 0)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
      return Json::object();
    }
    const Json j = Json::parse(r->body, nullptr, false);
    return j.is_object() ? j : Json::object();
  };
  const Json account = post("session/signin_guest.php", "").value("data", Json::object());
  const std::string uid = account.value("uid", ""), did = account.value("did", "");
  const std::string who = "uid=" + uid + "&did=" + encode(did);
  for (int i = 0; Clock::now() < until; ++i) {
    const std::string record = Json{{"uid", uid}, {"lv", i + 1}, {"coin", std::to_string(1000 * index + i)},
                                    {"note", "第" + std::to_string(i) + "次上傳"}}.dump();
    post("session/set_userdata.php", who + "&userdata=" + encode(record) + "&version=0.938");
    const Json back = post("session/login.php", who);
    if (back.value("data", Json::object()).value("userdata", "") != record) ++out.lostWrites;
    post("quiz/", "mode=pve&qlv=1%2C2&round=5&time=10&rlv=3&ulv=4&time_booster=0&" + who + "&rtid=" + std::to_string(i));
    post("log/event_2.php", "uid=" + uid + "&tag=pve&content=" + encode(R"({"ac":[1,2,1],"result":"win"})"));
    const auto start = Clock::now();
    const auto v = http.Get((api + "version/?lang=zh_tw").c_str());
    out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!v || v->status != 200) ++out.unanswered;
  }
}

void helloClient(int port, int, Clock::time_point until, Outcome& out) {
  httplib::Client http = client(port);
  while (Clock::now() < until) {
    const auto start = Clock::now();
    const auto r = http.Get("/");
    out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r || r->status != 200) ++out.unanswered;
  }
}

struct Figures {
  std::size_t requests = 0;
  double perSecond = 0, p50 = 0, p99 = 0;
  int unanswered = 0, lost = 0;
};

Figures load(int port, int clients, void (*run)(int, int, Clock::time_point, Outcome&)) {
  std::vector<Outcome> outcomes(static_cast<std::size_t>(clients));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < clients; ++c) threads.emplace_back(run, port, c, start + kPhase, std::ref(outcomes[static_cast<std::size_t>(c)]));
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  Figures f;
  for (const Outcome& o : outcomes) {
    all.insert(all.end(), o.latenciesMs.begin(), o.latenciesMs.end());
    f.unanswered += o.unanswered;
    f.lost += o.lostWrites;
  }
  std::sort(all.begin(), all.end());
  f.requests = all.size();
  f.perSecond = static_cast<double>(all.size()) / seconds;
  f.p50 = all.empty() ? 0 : all[all.size() / 2];
  f.p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return f;
}

void print(const char* name, int clients, const Figures& f) {
  std::printf("%-12s %3d clients: %7zu requests sent, %8.0f requests/s, p50 %6.2f ms, p99 %6.2f ms, unanswered %d\n",
              name, clients, f.requests, f.perSecond, f.p50, f.p99, f.unanswered);
}

int connectIdle(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main() {
  // 500 idle connections need about 1,000 descriptors in this one process.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  const auto dir = std::filesystem::temp_directory_path() / ("morvane-bench-" + std::to_string(::getpid()));
  morvane::server::ServerOptions options;
  options.dataDir = dir.string();
  int status = 0;
  {
    morvane::server::LocalServer server(options);
    const int port = server.start(0);
    const int helloThreads = options.ioThreads + options.threads;
    HelloServer hello(helloThreads);
    std::printf("game server: %d io threads, %d handler threads; bare Beast hello server: %d threads\n",
                options.ioThreads, options.threads, helloThreads);
    for (int clients : {50, 200}) {
      const Figures game = load(port, clients, gameClient);
      const Figures bare = load(hello.port(), clients, helloClient);
      print("game server", clients, game);
      print("bare hello", clients, bare);
      std::printf("%-12s %3d clients: %.2f of the bare server's requests/s; uploads not read back %d\n", "ratio",
                  clients, bare.perSecond > 0 ? game.perSecond / bare.perSecond : 0.0, game.lost);
      if (game.unanswered || bare.unanswered || game.lost) status = 1;
    }

    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i)
      if (const int fd = connectIdle(port); fd >= 0) idle.push_back(fd);
    std::vector<double> firstMs;
    for (int round = 0; round < 5; ++round) {
      const auto start = Clock::now();
      httplib::Client fresh = client(port);
      const auto r = fresh.Get((std::string(morvane::server::kApiBase) + "version/").c_str());
      firstMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!r || r->status != 200) status = 1;
    }
    std::sort(firstMs.begin(), firstMs.end());
    std::printf("BM_ServerIdleConnections: %zu idle connections open, a new client's first answer after %.2f ms "
                "(median of 5, slowest %.2f ms; target < 50 ms)\n",
                idle.size(), firstMs[2], firstMs.back());
    for (int fd : idle) ::close(fd);
  }
  std::filesystem::remove_all(dir);
  return status;
}
