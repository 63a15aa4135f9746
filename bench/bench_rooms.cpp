// One property change in a 50-member live room, from the owner's write until every member has the
// change, over the loopback room server (all clients pump on this thread); and the room server's
// resident memory, in a process of its own, while such a room changes 20 times a second.
#include "engine/core/engine.hpp"
#include "engine/rooms/client.hpp"
#include "server/rooms/room_server.hpp"

#include <benchmark/benchmark.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using eng::rooms::Client;
using eng::rooms::Json;

constexpr int kMembers = 50;

morvane::server::RoomServerOptions serverOptions() {
  return {.apiKey = "bench-key",
          .secret = "bench-secret",
          .signedInDevice = [](const std::string& uid) { return std::optional<std::string>("did-" + uid); }};
}

// 50 members in one live room on the server at `port` (0: a server of its own in this process).
struct Room {
  explicit Room(int port = 0) {
    if (!port) {
      server = std::make_unique<morvane::server::RoomServer>(serverOptions());
      port = server->start(0);
    }
    for (int i = 0; i < kMembers; ++i) {
      auto c = std::make_unique<Client>(engine);
      c->init("bench-key", "bench-secret");
      c->setHost("127.0.0.1:" + std::to_string(port));
      const std::size_t index = clients.size();
      c->onMessage([this, index](const Json& m) { onMessage(index, m); });
      c->connect(std::to_string(i + 1), "did-" + std::to_string(i + 1));
      clients.push_back(std::move(c));
    }
    seen.assign(kMembers, -1);
    until([&] { return connected == kMembers; });
    clients[0]->createRoom("bench", "1", kMembers, Json::object(), 300, "live");
    until([&] { return !rid.empty(); });
    for (auto& c : clients) c->joinAndSubscribe(rid);
    until([&] { return joined == kMembers; });
  }

  void onMessage(std::size_t index, const Json& m) {
    const std::string op = m.value("op", "");
    if (op == "connect" && m.value("code", -1) == 0) ++connected;
    if (op == "createRoom") rid = m.value("rid", "");
    if (op == "joinAndSubscribe" && m.value("code", -1) == 0) ++joined;
    if (op == "propertyChange") seen[index] = m["data"].value("stepNo", -1);
  }

  template <class F>
  void until(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the room server did not answer");
      for (auto& c : clients) c->pump();
    }
  }

  eng::Engine engine;
  std::unique_ptr<morvane::server::RoomServer> server;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<int> seen;
  int connected = 0, joined = 0;
  std::string rid;

  // The owner's step write with a question of `bytes`; returns once every member has it.
  void change(int step, std::size_t bytes) {
    clients[0]->updateProperties(Json{{"stepNo", step}, {"stepAction", "round_start"},
                                      {"q", Json{{"o", {"a", "b", "c", "d"}}, {"q", std::string(bytes, 'q')}}}},
                                 {});
    until([&] { return std::all_of(seen.begin(), seen.end(), [step](int s) { return s == step; }); });
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_RoomFanout50(benchmark::State& state) {
  Room room;
  int step = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    room.change(++step, 64);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["members"] = kMembers;
  state.counters["p50_ms"] = percentile(ms, 0.50);
  state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_RoomFanout50)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Resident memory of a process in MB, from /proc.
double residentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  return 0;
}

// The room server in a child process (forked before this process runs any other thread), so that
// its memory is its own: 60 s of a 50-member room changing 20 times a second, with a question of
// `range(0)` bytes in every change. Measured in real time: this is a measurement, not a test.
void BM_RoomServerMemory50(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      morvane::server::RoomServer server(serverOptions());
      const int port = server.start(0);
      if (write(pipeFds[1], &port, sizeof port) != sizeof port) _exit(1);
      for (;;) pause();  // until the parent ends it
    }
    close(pipeFds[1]);
    int port = 0;
    if (read(pipeFds[0], &port, sizeof port) != sizeof port) throw std::runtime_error("no room server");
    const double idle = residentMb(child);
    double peak = 0, end = 0;
    int changes = 0;
    {
      Room room(port);
      const auto start = std::chrono::steady_clock::now();
      for (int step = 1; std::chrono::steady_clock::now() - start < std::chrono::seconds(60); ++step) {
        const auto due = start + std::chrono::milliseconds(50 * step);
        room.change(step, bytes);
        changes = step;
        while (std::chrono::steady_clock::now() < due)
          for (auto& c : room.clients) c->pump();
        if (step % 20 == 0) {
          peak = std::max(peak, residentMb(child));
          room.engine.advance(1000);  // the clients' clock keeps pace, so their heartbeats go out
        }
      }
      end = residentMb(child);
    }
    // Every member gone: what the server keeps.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double after = residentMb(child);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(pipeFds[0]);
    state.counters["changes"] = changes;
    state.counters["idle_MB"] = idle;
    state.counters["peak_MB"] = peak;
    state.counters["after_60s_MB"] = end;
    state.counters["members_gone_MB"] = after;
  }
}
BENCHMARK(BM_RoomServerMemory50)->Arg(2048)->Arg(60 * 1024)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
