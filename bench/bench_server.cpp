// Load on the local game server over loopback: 50 clients sending mixed requests (uploads,
// read-backs, question requests, logs, version checks) for at least 2 s and at least 2,000 requests
// in all. Prints how many requests were sent, requests per second and the 99th-percentile latency,
// and checks that every uploaded record reads back.
#include "server/game_server.hpp"
#include "server/local_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using morvane::Json;

constexpr int kClients = 50;
constexpr int kRequests = 2000;
constexpr int kPerIteration = 5;
constexpr int kIterations = kRequests / kClients / kPerIteration;  // at least, per client
constexpr auto kMinDuration = std::chrono::seconds(2);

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
  int failures = 0;
  int lostWrites = 0;
  int uploads = 0;
};

void runClient(int port, int index, Clock::time_point until, Outcome& out) {
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  http.set_read_timeout(30, 0);
  const std::string api = morvane::server::kApiBase;
  const auto post = [&](const std::string& path, const std::string& body) -> Json {
    const auto start = Clock::now();
    const auto r = http.Post((api + path).c_str(), body, "application/x-www-form-urlencoded");
    out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!r || r->status != 200) {
      if (out.failures++ == 0)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), r ? r->body.c_str() : httplib::to_string(r.error()).c_str());
      return Json::object();
    }
    const Json j = Json::parse(r->body, nullptr, false);
    return j.is_object() ? j : Json::object();
  };
  const Json guest = post("session/signin_guest.php", "did=bench-" + std::to_string(index));
  const Json account = guest.value("data", Json::object());
  const std::string uid = account.value("uid", ""), did = account.value("did", "");
  const std::string who = "uid=" + uid + "&did=" + encode(did);
  for (int i = 0; i < kIterations || Clock::now() < until; ++i) {
    ++out.uploads;
    const std::string record = Json{{"uid", uid}, {"lv", i + 1}, {"coin", std::to_string(1000 * index + i)},
                                    {"note", "第" + std::to_string(i) + "次上傳"}}.dump();
    if (post("session/set_userdata.php", who + "&userdata=" + encode(record) + "&version=0.938").value("code", 0) != 1)
      ++out.failures;
    const Json back = post("session/login.php", who);
    if (back.value("data", Json::object()).value("userdata", "") != record) ++out.lostWrites;
    post("quiz/", "mode=pve&qlv=1%2C2&round=5&time=10&rlv=3&ulv=4&time_booster=0&" + who + "&rtid=" + std::to_string(i));
    post("log/event_2.php", "uid=" + uid + "&tag=pve&content=" + encode(R"({"ac":[1,2,1],"result":"win"})"));
    const auto start = Clock::now();
    const auto v = http.Get((api + "version/?lang=zh_tw").c_str());
    out.latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!v || v->status != 200) ++out.failures;
  }
}

}  // namespace

int main() {
  const auto dir = std::filesystem::temp_directory_path() / ("morvane-bench-" + std::to_string(::getpid()));
  morvane::server::ServerOptions options;
  options.dataDir = dir.string();
  options.threads = kClients + 8;
  int status = 0;
  {
    morvane::server::LocalServer server(options);
    const int port = server.start(0);
    std::vector<Outcome> outcomes(kClients);
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back(runClient, port, c, start + kMinDuration, std::ref(outcomes[c]));
    for (std::thread& t : clients) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> all;
    int failures = 0, lost = 0, uploads = 0;
    for (const Outcome& o : outcomes) {
      all.insert(all.end(), o.latenciesMs.begin(), o.latenciesMs.end());
      failures += o.failures;
      lost += o.lostWrites;
      uploads += o.uploads;
    }
    std::sort(all.begin(), all.end());
    const double p99 = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    std::printf("clients %d, requests sent %zu in %.2f s: %.0f requests/s, p99 latency %.2f ms, median %.2f ms\n",
                kClients, all.size(), seconds, all.size() / seconds, p99, all.empty() ? 0 : all[all.size() / 2]);
    std::printf("failed requests %d, uploads not read back %d of %d\n", failures, lost, uploads);
    status = failures == 0 && lost == 0 ? 0 : 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
