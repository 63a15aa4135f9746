/*
 * Runs the engine's HTTP client against a real server in the same process, so answers, time-outs,
 * cancels and downloads pass through sockets without an outside network. A test starts a request,
 * steps the virtual loop and then looks at what the callback stored in a std::optional, where an
 * empty one means no answer yet. The server answers on its own threads, so the number of frames a
 * reply takes can vary, and the tests set upper bounds instead of exact counts. The download tests
 * add temporary folders and also check which files remain.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/io/files.hpp"
#include "engine/net/http.hpp"
#include "tests/harness/free_port.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace eng::net;

// A loopback server on a free port, on its own thread. "/slow" holds its answer until the test ends.
class LocalServer {
 public:
  // Handlers are registered and the port is bound before the thread starts, so url() has its port
  // number as soon as construction ends. The constructor returns once the server reports that it
  // is running.
  LocalServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("ETag", "\"v1\"");
      res.set_content("hi there", "text/plain");
    });
    server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      // Echoes the decoded fields and two request headers joined with "|", so one string
      // comparison checks the form decoding and the headers together.
      res.set_content(req.get_param_value("nick") + "|" + req.get_param_value("n") + "|" +
                          req.get_header_value("Content-Type") + "|" + req.get_header_value("X-Token"),
                      "text/plain");
    });
    server_.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'z'), "application/octet-stream");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wake-ups and a release that came before this handler ran.
      // The wait is capped: after ten seconds "late" is sent even without a release.
      released_.wait_for(lock, std::chrono::seconds(10), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Releasing comes before stopping, because a handler still waiting in "/slow" would hold up the
  // join for the rest of its ten seconds. The flag is set under the mutex so a handler between its
  // check and its sleep cannot miss the notification.
  ~LocalServer() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

struct Net : ::testing::Test {
  LocalServer server;
  eng::Engine engine;  // ends first, closing its kept-alive connections to the server

  // Steps the virtual loop until `done` holds; the number of frames it took, or -1.
  template <class Pred>
  int stepUntil(Pred done, int maxFrames = 600) {
    // The condition is checked after each step and not before the first, so one that already holds
    // still costs a frame and gives 1. Success is therefore always above 0, which is what the
    // callers assert.
    for (int frames = 1; frames <= maxFrames; ++frames) {
      engine.step();
      if (done()) return frames;
    }
    return -1;
  }
};

TEST_F(Net, GetGivesStatusHeadersAndBodyOnTheLoop) {
  std::optional<Answer> answer;
  int calls = 0;
  // The URL has blanks around it, so the 200 below also shows that they do no harm.
  http().request({.url = "  " + server.url("/hello") + " "}, [&](const Answer& a) {
    answer = a;
    ++calls;
  });
  EXPECT_FALSE(answer);  // never inside request()
  const int frames = stepUntil([&] { return answer.has_value(); });
  ASSERT_GT(frames, 0);
  EXPECT_LE(frames, 30);
  EXPECT_FALSE(answer->isError);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->response, "hi there");
  // The server sent "ETag"; finding it as "etag" and "ETAG" shows that header lookup ignores case.
  EXPECT_EQ(answer->responseHeaders.get("etag"), "\"v1\"");
  EXPECT_EQ(answer->responseHeaders.get("ETAG"), "\"v1\"");
  EXPECT_EQ(answer->responseHeaders.get("content-type"), "text/plain");
  EXPECT_FALSE(answer->responseHeaders.get("X-None"));
  // Runs on after the answer so that a second callback would have time to show up in the count.
  engine.advance(200);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(http().pending(), 0u);

  std::optional<Answer> gone;
  http().request({.url = server.url("/gone")}, [&](const Answer& a) { gone = a; });
  ASSERT_GT(stepUntil([&] { return gone.has_value(); }), 0);
  EXPECT_FALSE(gone->isError);  // an HTTP status is an answer, not a network failure
  EXPECT_EQ(gone->status, 404);
  EXPECT_EQ(gone->response, "not here");
}

TEST_F(Net, PostSendsAFormBodyWithChineseText) {
  std::optional<Answer> answer;
  // The lower-case method still has to reach the server's POST handler. In the body, %E5%B0%8F is
  // the UTF-8 form of 小 and the plus sign stands for a blank.
  http().request({.url = server.url("/form"),
                  .method = "post",
                  .headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Token", "t1"}},
                  .body = "nick=%E5%B0%8F%E6%98%8E+%E4%BD%A0%E5%A5%BD&n=3"},
                 [&](const Answer& a) { answer = a; });
  ASSERT_GT(stepUntil([&] { return answer.has_value(); }), 0);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->response, "小明 你好|3|application/x-www-form-urlencoded|t1");
}

TEST_F(Net, TimeOutAndConnectionFailuresAreErrorsWithTheirTexts) {
  std::optional<Answer> slow, refused;
  http().request({.url = server.url("/slow"), .timeoutSec = 0.2}, [&](const Answer& a) { slow = a; });
  const int closedPort = morvane::testing::unusedLoopbackPort();
  http().request({.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/"},
                 [&](const Answer& a) { refused = a; });
  // Waits for both answers, which may come in either order. Status -1 means that no HTTP status
  // arrived, unlike the 404 above, which is an ordinary answer.
  ASSERT_GT(stepUntil([&] { return slow && refused; }, 2000), 0);
  EXPECT_TRUE(slow->isError);
  EXPECT_EQ(slow->status, -1);
  EXPECT_EQ(slow->response, "Timed out");
  EXPECT_TRUE(refused->isError);
  EXPECT_EQ(refused->status, -1);
  // The first letter is left out so that "Connect" and "connect" both match.
  EXPECT_NE(refused->response.find("onnect"), std::string::npos) << refused->response;
}

// A time-out beyond what the transfer library takes waits as long as it can, not a millisecond.
TEST_F(Net, HugeTimeOutsDoNotEndTheRequestAtOnce) {
  std::optional<Answer> slow;
  http().request({.url = server.url("/slow"), .timeoutSec = 1e300}, [&](const Answer& a) { slow = a; });
  // Here -1 is the good result: six frames pass without an answer. The message after << is
  // evaluated only on failure, so the empty optional is not read when the test passes.
  EXPECT_EQ(stepUntil([&] { return slow.has_value(); }, 6), -1) << slow->response;
}

TEST_F(Net, CancelledRequestNeverReports) {
  int calls = 0;
  // Both callbacks raise the same counter, so a report from either request would show.
  const RequestId slow = http().request({.url = server.url("/slow")}, [&](const Answer&) { ++calls; });
  const RequestId quick = http().request({.url = server.url("/hello")}, [&](const Answer&) { ++calls; });
  http().cancel(quick);  // before it was even sent
  engine.advance(100);
  http().cancel(slow);   // while the server holds it
  http().cancel(slow);   // twice is harmless
  http().cancel(12345);
  engine.advance(500);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(http().pending(), 0u);
}

TEST_F(Net, OfflineRefusesOtherHostsButStillReachesLoopback) {
  EXPECT_TRUE(connection().isConnected);
  setConnection({.isConnected = false, .isMobile = true});
  EXPECT_FALSE(connection().isConnected);
  EXPECT_TRUE(connection().isMobile);

  std::optional<Answer> away, local;
  http().request({.url = "http://example.invalid/x"}, [&](const Answer& a) { away = a; });
  http().request({.url = server.url("/hello")}, [&](const Answer& a) { local = a; });
  // Even a refusal that needs no network is not reported inside request(); it comes through the
  // loop like other answers.
  EXPECT_FALSE(away);
  ASSERT_GT(stepUntil([&] { return away && local; }), 0);
  EXPECT_TRUE(away->isError);
  EXPECT_EQ(away->status, -1);
  EXPECT_FALSE(away->response.empty());
  EXPECT_EQ(local->status, 200);

  for (auto [url, loopback] : std::initializer_list<std::pair<const char*, bool>>{
           {"http://localhost:1/a", true}, {"http://127.0.0.1/", true}, {"http://127.8.0.1/", true},
           {"http://[::1]:80/", true}, {"http://127.0.0.1.example.com/", false},
           {"http://example.com/?h=127.0.0.1", false}, {"not a url", false}})
    EXPECT_EQ(isLoopbackUrl(url), loopback) << url;
}

// connection() speaks for the current engine. The inner engine starts out connected although the
// outer one is offline, and the outer state is back once the inner engine ends.
TEST_F(Net, EachEngineHasItsOwnClient) {
  setConnection({.isConnected = false});
  {
    eng::Engine inner;
    EXPECT_TRUE(connection().isConnected);
  }
  EXPECT_FALSE(connection().isConnected);
}

struct Downloads : Net {
  // Declared before target, since members are initialised in order and the path must be taken with
  // the temporary roots in place.
  morvane::testing::TempRoots roots;
  std::string target = eng::io::pathFor("pics/logo.png", eng::io::Dir::Temporary);
  std::vector<std::string> leftovers() {
    // A folder that cannot be listed, such as one not made yet, counts as empty.
    return eng::io::list(roots.temporary() + "/pics").value_or(std::vector<std::string>{});
  }
};

TEST_F(Downloads, ComeIntoPlaceOnlyOnStatus200) {
  std::optional<DownloadAnswer> ok;
  http().download({.url = server.url("/file"), .path = target}, [&](const DownloadAnswer& a) { ok = a; });
  ASSERT_GT(stepUntil([&] { return ok.has_value(); }), 0);
  EXPECT_FALSE(ok->isError);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->phase, "ended");
  EXPECT_EQ(eng::io::readAll(target), std::string(100000, 'z'));
  EXPECT_EQ(leftovers(), std::vector<std::string>{"logo.png"});

  // A failed download leaves the earlier file alone and no file of its own.
  std::optional<DownloadAnswer> gone, timedOut;
  const std::string other = eng::io::pathFor("pics/other.png", eng::io::Dir::Temporary);
  // Aims at the file just downloaded, so a 404 body saved as a picture would show in the content
  // check below.
  http().download({.url = server.url("/gone"), .path = target}, [&](const DownloadAnswer& a) { gone = a; });
  http().download({.url = server.url("/slow"), .timeoutSec = 0.2, .path = other},
                  [&](const DownloadAnswer& a) { timedOut = a; });
  ASSERT_GT(stepUntil([&] { return gone && timedOut; }, 2000), 0);
  EXPECT_TRUE(gone->isError);
  EXPECT_EQ(gone->status, 404);
  EXPECT_TRUE(timedOut->isError);
  EXPECT_EQ(timedOut->errorText, "Timed out");
  EXPECT_EQ(eng::io::readAll(target), std::string(100000, 'z'));
  EXPECT_EQ(leftovers(), std::vector<std::string>{"logo.png"});
}

TEST_F(Downloads, CancelRemovesThePartialFile) {
  int calls = 0;
  const RequestId id =
      http().download({.url = server.url("/slow"), .path = target}, [&](const DownloadAnswer&) { ++calls; });
  engine.advance(100);
  // The server has sent nothing yet, so the partial file exists from the start of the transfer and
  // not from the first byte.
  EXPECT_EQ(leftovers().size(), 1u);  // the temporary name, not the target
  EXPECT_FALSE(eng::io::exists(target));
  http().cancel(id);
  engine.advance(200);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(leftovers().empty());
}

}  // namespace
