// One property change in a 50-member live room, from the owner's write until every member has the
// change, over the loopback room server. All clients pump on this thread.
#include "engine/core/engine.hpp"
#include "engine/rooms/client.hpp"
#include "server/rooms/room_server.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using eng::rooms::Client;
using eng::rooms::Json;

constexpr int kMembers = 50;

struct Room {
  Room() {
    server = std::make_unique<morvane::server::RoomServer>(morvane::server::RoomServerOptions{
        .apiKey = "bench-key",
        .secret = "bench-secret",
        .signedInDevice = [](const std::string& uid) { return std::optional<std::string>("did-" + uid); }});
    const int port = server->start(0);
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
};

void BM_RoomBroadcast(benchmark::State& state) {
  Room room;
  int step = 0;
  for (auto _ : state) {
    ++step;
    room.clients[0]->updateProperties(Json{{"stepNo", step}, {"stepAction", "round_start"}}, {});
    room.until([&] {
      for (int s : room.seen)
        if (s != step) return false;
      return true;
    });
  }
  state.counters["members"] = kMembers;
}
BENCHMARK(BM_RoomBroadcast)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
