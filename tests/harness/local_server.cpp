/*
 * Runs the game server in this process over a fresh temporary folder with a settable clock;
 * restart() replaces the server but keeps the folder, clock and options.
 */
#include "tests/harness/local_server.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace morvane::test {

namespace {

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "morvane-server-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  return pattern;
}

}  // namespace

LocalServerFixture::LocalServerFixture(server::ServerOptions options)
    : dir_(makeTempDir()), options_(std::move(options)),
      now_(std::make_shared<std::atomic<std::int64_t>>(1522000000)) {  // 2018-03-25, a fixed day
  options_.dataDir = dir_;
  // The callback holds its own share of the counter, so advance() moves the server's time without
  // a restart.
  options_.clock = [now = now_] { return now->load(); };
  server_ = std::make_unique<server::LocalServer>(options_);
  server_->start(0);
}

LocalServerFixture::~LocalServerFixture() {
  // The server goes first, so it no longer uses the folder when that is removed.
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void LocalServerFixture::restart() {
  server_.reset();
  server_ = std::make_unique<server::LocalServer>(options_);
  server_->start(0);
}

}  // namespace morvane::test
