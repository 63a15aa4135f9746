// Slow replies hold no thread: while many delayed replies wait, every other route answers at once.
#include "tests/server/http.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <memory>
#include <vector>

namespace morvane::test {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

TEST(ServerAsync, EightDelayedRequestsHoldUpNoOtherRoute) {
  server::ServerOptions options;
  options.delaySecondMs = 1000;
  LocalServerFixture server(options);
  // Four self-check delays and four slowed endpoints, each on its own connection, each 30 s away.
  server.switches().setFault("friend/get_list.php", {server::Fault::Kind::None, "", 30000});
  asio::io_context io;
  std::vector<std::unique_ptr<tcp::socket>> slow;
  for (int i = 0; i < 8; ++i) {
    auto s = std::make_unique<tcp::socket>(io);
    s->connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port())});
    const std::string request =
        i % 2 ? "GET " + api("_test/test_http.php") + "?delay=30 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
              : "POST " + api("friend/get_list.php") +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                    "Content-Length: 5\r\n\r\nuid=1";
    asio::write(*s, asio::buffer(request));
    slow.push_back(std::move(s));
  }
  Http http(server.port());
  EXPECT_EQ(http.get(api("version/")).code(), 1);
  EXPECT_EQ(http.get(api("help/zh_tw/")).status, 200);  // a static file
  EXPECT_EQ(http.get(api("_test/test_http.php"), {{"a", 1}}).data()["a"], "1");
  for (auto& s : slow) EXPECT_EQ(s->available(), 0u) << "a delayed reply came early";
}

}  // namespace
}  // namespace morvane::test
