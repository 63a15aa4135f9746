// morvane-server as a child process, killed without warning while several clients write: after a
// restart on the same data folder every write it acknowledged is there and the database is whole.
#include "tests/server/http.hpp"
#include "tests/harness/spawn_piped.hpp"

#include "server/database.hpp"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace morvane::test {
namespace {

// The server binary started with `--port 0 --data dir`; the port is read from its first line.
class ServerProcess {
 public:
  explicit ServerProcess(const std::string& dataDir) {
    const std::string bin = MORVANE_SERVER_BIN;
    const morvane::testing::PipedChild child = morvane::testing::spawnPiped({bin, "--port", "0", "--data", dataDir});
    pid_ = child.pid;
    std::FILE* in = ::fdopen(child.out, "r");
    char line[256] = {};
    if (!std::fgets(line, sizeof line, in) || std::sscanf(line, "morvane-server listening on http://127.0.0.1:%d", &port_) != 1)
      port_ = 0;
    std::fclose(in);
  }
  ~ServerProcess() { kill(); }

  int port() const { return port_; }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
};

TEST(Durability, EveryAcknowledgedWriteOutlivesAKill) {
  const auto dir = std::filesystem::temp_directory_path() / ("morvane-kill-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  constexpr int kWriters = 6;
  std::vector<Device> devices(kWriters);
  std::vector<int> acknowledged(kWriters, -1);
  std::vector<int> inFlight(kWriters, -1);  // the upload sent last, acknowledged or not
  int lv = 0;
  for (int round = 0; round <= 3; ++round) {
    ServerProcess server(dir.string());
    ASSERT_GT(server.port(), 0);
    if (round == 0) {
      Http http(server.port());
      for (int w = 0; w < kWriters; ++w) devices[w] = signInGuest(http, "writer-" + std::to_string(w));
    }
    {
      // What survived the last kill: at least the last acknowledged record of each writer.
      Http http(server.port());
      for (int w = 0; w < kWriters; ++w) {
        const Answer a = http.post(api("session/login.php"), {{"uid", devices[w].uid}, {"did", devices[w].did}});
        ASSERT_EQ(a.code(), 1) << a.body;
        const int stored = Json::parse(a.data().value("userdata", "{\"lv\":-1}"))["lv"].get<int>();
        // One upload per writer may have been stored but not acknowledged when the kill came.
        EXPECT_TRUE(stored == acknowledged[w] || stored == inFlight[w])
            << "writer " << w << " round " << round << ": stored " << stored << ", acknowledged " << acknowledged[w];
      }
    }
    if (round == 3) break;
    // Writers upload rising levels and note each acknowledged one; the server is killed mid-stream.
    std::mutex m;
    std::condition_variable cv;
    int acks = 0;
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] {
        httplib::Client client("127.0.0.1", server.port());
        client.set_keep_alive(true);
        client.set_read_timeout(10, 0);
        for (int i = lv + 1; !stop; ++i) {
          const std::string body = formEncode({{"uid", devices[w].uid}, {"did", devices[w].did}, {"userdata", record(i)}});
          {
            std::lock_guard lock(m);
            inFlight[w] = i;
          }
          const auto r = client.Post(api("session/set_userdata.php").c_str(), body, "application/x-www-form-urlencoded");
          if (!r) return;  // the server is gone
          if (r->status == 200 && Json::parse(r->body, nullptr, false).value("code", 0) == 1) {
            std::lock_guard lock(m);
            acknowledged[w] = i;
            ++acks;
            cv.notify_all();
          }
        }
      });
    {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return acks >= 150; });
    }
    server.kill();
    stop = true;
    for (std::thread& t : writers) t.join();
    lv += 100000;  // the next round's levels stay above this round's
  }
  server::Database db((dir / "server.sqlite").string());
  EXPECT_EQ(db.one("PRAGMA integrity_check")->at(0), "ok");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace morvane::test
