// Handlers on fibers: a write waiting for its commit holds up no other connection of its io
// thread, and stopping the threads with writes in flight commits them, ends every handler and
// loses no acknowledged write.
#include "server/database.hpp"
#include "server/net/handler_fibers.hpp"
#include "server/net/io_runner.hpp"
#include "server/net/listener.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <latch>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace morvane::test {
namespace {

using server::Database;
namespace net = server::net;

// A database, io threads and an HTTP server of two routes: "/write?k=" stores k (the key `held`
// waits inside the writer until `release`), "/count" answers how many keys are stored.
class FiberServer {
 public:
  FiberServer(int threads, std::int64_t held) : held_(held) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    db_ = std::make_unique<Database>(path());
    db_->script("CREATE TABLE t(k INTEGER PRIMARY KEY)");
    io_ = std::make_unique<net::IoRunner>(threads);
    const net::Handler handler = net::onFibers([this](net::Request req, std::function<void(net::Response)> done) {
      net::Response r;
      if (req.path == "/count") {
        r.body = db_->one("SELECT count(*) FROM t")->at(0).value_or("");
      } else {
        const std::int64_t k = std::stoll(req.param("k"));
        {
          std::lock_guard lock(mutex_);
          arrived_.insert(k);
        }
        arrivals_.fetch_add(1);
        db_->transaction([&] {
          db_->exec("INSERT INTO t(k) VALUES(?)", {k});
          if (k == held_) {
            entered_.count_down();
            release_.wait();
          }
        });
        r.body = "stored";
      }
      done(std::move(r));
      finished_.fetch_add(1);
    });
    listener_ = net::Listener::open(*io_, "127.0.0.1", 0, 1024, [handler](net::tcp::socket s, net::ConnectionSlot slot) {
      net::serveHttp(std::move(s), std::move(slot), net::HttpLimits{}, handler);
    });
  }
  ~FiberServer() {
    release();
    stop();
    db_.reset();
    std::filesystem::remove_all(dir_);
  }

  void stop() {
    if (listener_) listener_->close();
    if (io_) io_->stop();
    listener_.reset();
    io_.reset();
  }
  std::string path() const { return (dir_ / "db.sqlite").string(); }
  int port() const { return listener_->port(); }
  void closeDatabase() { db_.reset(); }
  void release() { std::call_once(released_, [this] { release_.count_down(); }); }

  std::latch entered_{1}, release_{1};
  std::atomic<int> arrivals_{0}, finished_{0};
  std::mutex mutex_;
  std::set<std::int64_t> arrived_;  // keys whose handler began its write

 private:
  const std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("morvane-fibers-" + std::to_string(::getpid()));
  const std::int64_t held_;
  std::once_flag released_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<net::IoRunner> io_;
  std::shared_ptr<net::Listener> listener_;
};

httplib::Result get(int port, const std::string& target) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60, 0);
  return c.Get(target.c_str());
}

TEST(HandlerFibers, AReadIsAnsweredWhileAWriteOnTheSameThreadWaitsForItsCommit) {
  FiberServer server(1, 7);
  auto write = std::async(std::launch::async, [&] { return get(server.port(), "/write?k=7"); });
  server.entered_.wait();  // the write is inside the writer, its handler waiting on the one io thread
  auto read = std::async(std::launch::async, [&] { return get(server.port(), "/count"); });
  // Blocked behind the write, the read would come only after the release below.
  const bool answered = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  EXPECT_TRUE(answered) << "the read waited for the other connection's write";
  EXPECT_EQ(write.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the write was answered before its commit";
  server.release();
  const httplib::Result r = read.get(), w = write.get();
  ASSERT_TRUE(r && w);
  EXPECT_EQ(r->body, "0");  // the open write is not seen
  EXPECT_EQ(w->body, "stored");
  EXPECT_EQ(get(server.port(), "/count")->body, "1");
}

TEST(HandlerFibers, StoppingWithWritesInFlightCommitsThemAndEndsEveryHandler) {
  constexpr int kClients = 8;
  constexpr std::int64_t kHeld = 1'000'000;
  std::set<std::int64_t> acknowledged;
  std::mutex ackMutex;
  std::atomic<int> acks{0};
  std::vector<std::int64_t> keys;
  {
    FiberServer server(2, kHeld);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        httplib::Client client("127.0.0.1", server.port());
        client.set_keep_alive(true);
        client.set_read_timeout(60, 0);
        for (std::int64_t i = 0;; ++i) {
          const std::int64_t k = c * 10'000 + i;
          const httplib::Result r = client.Get(("/write?k=" + std::to_string(k)).c_str());
          if (!r || r->status != 200 || r->body != "stored") return;  // the server stopped
          std::lock_guard lock(ackMutex);
          acknowledged.insert(k);
          acks.fetch_add(1);
        }
      });
    while (acks.load() < 100) std::this_thread::yield();
    auto held = std::async(std::launch::async, [&] { return get(server.port(), "/write?k=" + std::to_string(kHeld)); });
    server.entered_.wait();
    // Every client's next write arrives and waits behind the held one (or beside it, in its group):
    // all of them and the held one are in flight at once. (Read in this order, the count can only
    // fall short of the true one, never pass it.)
    const auto inFlight = [&] {
      const int arrived = server.arrivals_.load();
      return arrived - server.finished_.load();
    };
    while (inFlight() < kClients + 1) std::this_thread::yield();
    // The stop waits for the writes it finds waiting: it can end only once they are released.
    std::thread stopper([&] { server.stop(); });
    server.release();
    stopper.join();
    for (std::thread& t : clients) t.join();
    held.wait();
    EXPECT_EQ(server.finished_.load(), server.arrivals_.load()) << "a handler parked at the stop never ended";
    std::lock_guard lock(server.mutex_);
    keys.assign(server.arrived_.begin(), server.arrived_.end());
    server.closeDatabase();
    Database reopened(server.path());
    std::set<std::int64_t> stored;
    for (const auto& row : reopened.query("SELECT k FROM t")) stored.insert(std::stoll(*row.at(0)));
    // Each write that reached the writer is committed, acknowledged or not; nothing else is there.
    EXPECT_EQ(stored, std::set<std::int64_t>(keys.begin(), keys.end()));
    for (std::int64_t k : acknowledged) EXPECT_TRUE(stored.contains(k)) << "acknowledged write " << k << " lost";
  }
}

}  // namespace
}  // namespace morvane::test
