// Starting and stopping the in-process server, as the game and the tests do.
#include "tests/server/http.hpp"

#include <filesystem>

namespace morvane::test {
namespace {

TEST(LocalServer, StartsOnAFreePortStopsAtOnceAndStartsAgain) {
  const auto dir = std::filesystem::temp_directory_path() / "morvane-local-server-test";
  server::ServerOptions options;
  options.dataDir = dir.string();
  server::LocalServer s(options);
  for (int round = 0; round < 3; ++round) {
    const int port = s.start(0);
    ASSERT_GT(port, 0);
    EXPECT_EQ(s.apiBase(), "http://127.0.0.1:" + std::to_string(port) + "/morvane-server/v1.0/");
    if (round == 0) {
      Http http(port);
      EXPECT_EQ(http.get(api("version/")).code(), 1);
    }
    s.stop();  // also right after start
    EXPECT_FALSE(s.running());
  }
  server::LocalServer second(options);
  const int port = second.start(0);
  server::LocalServer clash(options);
  EXPECT_THROW(clash.start(port), std::runtime_error);  // the port is taken
  second.stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morvane::test
