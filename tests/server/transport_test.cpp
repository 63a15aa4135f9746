// The HTTP transport under hostile traffic: short and oversized bodies, too many fields, idle and
// slow connections, the per-address cap, and ids that a restart or a second server cannot repeat.
#include "tests/server/http.hpp"

#include "server/database.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morvane::test {
namespace {

// A raw loopback connection, for what no well-behaved client sends.
class RawSocket {
 public:
  explicit RawSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  }
  ~RawSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawSocket(const RawSocket&) = delete;
  RawSocket& operator=(const RawSocket&) = delete;

  bool connected() const { return connected_; }
  void send(const std::string& bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void endSending() { ::shutdown(fd_, SHUT_WR); }
  // Everything the server sends until it closes the connection.
  std::string readToEnd() {
    std::string out;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

int statusOf(const std::string& reply) {
  return reply.starts_with("HTTP/1.1 ") && reply.size() >= 12 ? std::stoi(reply.substr(9, 3)) : 0;
}

std::int64_t count(const LocalServerFixture& s, const std::string& sql) {
  server::Database db(s.dataDir() + "/server.sqlite");
  return std::stoll(db.one(sql)->at(0).value_or("0"));
}

std::string postHead(const std::string& path, std::size_t length) {
  return "POST " + api(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

server::ServerOptions shortDeadlines() {
  server::ServerOptions o;
  o.headerTimeoutMs = 300;
  o.bodyTimeoutMs = 300;
  return o;
}

TEST(Transport, AShortBodyIsRefusedAndNothingIsStored) {
  LocalServerFixture server(shortDeadlines());
  const std::string body = "uid=1&tag=pve&content=" + std::string(200, 'x');
  // The client stops half-way and either leaves or waits past the body deadline.
  for (const bool leaves : {true, false}) {
    RawSocket s(server.port());
    ASSERT_TRUE(s.connected());
    s.send(postHead("log/event_2.php", body.size()) + body.substr(0, 40));
    if (leaves) s.endSending();
    EXPECT_EQ(statusOf(s.readToEnd()), 400) << (leaves ? "half-closed" : "stalled");
  }
  EXPECT_EQ(count(server, "SELECT COUNT(*) FROM logs"), 0);
  RawSocket whole(server.port());
  whole.send(postHead("log/event_2.php", body.size()) + body);
  whole.endSending();
  EXPECT_EQ(statusOf(whole.readToEnd()), 200);
  EXPECT_EQ(count(server, "SELECT COUNT(*) FROM logs"), 1);

  // A connection that never finishes its header is closed at the header deadline.
  RawSocket silent(server.port());
  silent.send("POST /morvane-server/v1.0/log/event_2.php HTTP/1.1\r\nHost: x");
  EXPECT_EQ(silent.readToEnd(), "");
}

TEST(Transport, ABodyOverTheLimitGets413AndCreatesNothing) {
  LocalServerFixture server;
  Http http(server.port());
  const std::int64_t before = count(server, "SELECT COUNT(*) FROM accounts");
  const std::string big = "did=x&pad=" + std::string(3 * 1024 * 1024, 'a');
  EXPECT_EQ(http.postBody(api("session/signin_guest.php"), big).status, 413);
  // Chunked, so that the size shows only while reading.
  RawSocket chunked(server.port());
  const std::string chunk(512 * 1024, 'b');
  std::string request = "POST " + api("session/signin_guest.php") +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  chunked.send(request);
  for (int i = 0; i < 6; ++i) chunked.send("80000\r\n" + chunk + "\r\n");
  chunked.send("0\r\n\r\n");
  chunked.endSending();
  EXPECT_EQ(statusOf(chunked.readToEnd()), 413);
  EXPECT_EQ(count(server, "SELECT COUNT(*) FROM accounts"), before);
  EXPECT_EQ(http.post(api("session/signin_guest.php"), {{"did", "after"}}).code(), 1);  // still serving
}

TEST(Transport, AtMostAThousandFieldsAreRead) {
  LocalServerFixture server;
  Http http(server.port());
  const auto fields = [](int n) {
    std::string body;
    for (int i = 0; i < n; ++i) body += "f" + std::to_string(i) + "=" + std::to_string(i) + "&";
    return body;
  };
  const Answer within = http.postBody(api("_test/test_http.php"), fields(1000));
  ASSERT_EQ(within.code(), 1);
  EXPECT_EQ(within.data().size(), 1000u);
  for (int n : {1001, 100000}) {
    const Answer over = http.postBody(api("_test/test_http.php"), fields(n));
    EXPECT_EQ(over.code(), 0) << n;
    EXPECT_EQ(over.error(), "too_many_fields") << n;
  }
  // The query's fields count too.
  const Answer mixed = http.postBody(api("_test/test_http.php") + "?q1=1&q2=2", fields(999));
  EXPECT_EQ(mixed.error(), "too_many_fields");
}

TEST(Transport, IdleAndSlowConnectionsHoldUpNobody) {
  LocalServerFixture server;
  std::vector<std::unique_ptr<RawSocket>> idle;
  for (int i = 0; i < 150; ++i) idle.push_back(std::make_unique<RawSocket>(server.port()));
  for (int i = 0; i < 20; ++i) idle[static_cast<std::size_t>(i)]->send("POST " + api("log/event_2.php") + " HTTP/1.1\r\n");
  for (int i = 20; i < 40; ++i) idle[static_cast<std::size_t>(i)]->send(postHead("log/event_2.php", 100) + "uid=1");
  Http http(server.port());
  EXPECT_EQ(http.get(api("version/")).code(), 1);
  EXPECT_EQ(http.post(api("session/signin_guest.php"), {{"did", "newcomer"}}).code(), 1);
}

TEST(Transport, OneAddressHoldsAtMostItsCapOfConnections) {
  server::ServerOptions options;
  options.connectionsPerAddress = 3;
  LocalServerFixture server(options);
  const std::string get = "GET " + api("version/") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  auto held = std::vector<std::unique_ptr<RawSocket>>();
  for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawSocket>(server.port()));
  for (int i = 0; i < 3; ++i) {
    RawSocket over(server.port());
    over.send(get);
    EXPECT_EQ(over.readToEnd(), "");  // closed unanswered
  }
  held.pop_back();  // a place comes free once the server sees this one leave
  int status = 0;
  for (int attempt = 0; attempt < 200 && status == 0; ++attempt) {
    RawSocket next(server.port());
    next.send(get);
    status = statusOf(next.readToEnd());
  }
  EXPECT_EQ(status, 200);
}

// The ids come from the system's random source: two servers started alike, or one server restarted,
// never hand out the same device id or invite code sequence.
TEST(Transport, DeviceIdsAndInviteCodesAreUnguessable) {
  LocalServerFixture first, second;
  const auto ids = [](LocalServerFixture& s) {
    Http http(s.port());
    std::vector<std::string> out;
    for (int i = 0; i < 3; ++i) out.push_back(http.post(api("session/signin_guest.php")).data().value("did", ""));
    for (int i = 0; i < 3; ++i) out.push_back(http.post(api("invite/set_invite.php"), {{"mode", 2}}).data().value("iid", ""));
    return out;
  };
  const std::vector<std::string> a = ids(first), b = ids(second);
  first.restart();
  const std::vector<std::string> c = ids(first);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a[i].size(), 5u + 32u) << a[i];  // "local" and 128 bits in hex
    EXPECT_NE(a[i], b[i]);
    EXPECT_NE(a[i], c[i]);
  }
  EXPECT_TRUE(a[3] != b[3] || a[4] != b[4] || a[5] != b[5]);
  EXPECT_TRUE(a[3] != c[3] || a[4] != c[4] || a[5] != c[5]);
}

}  // namespace
}  // namespace morvane::test
