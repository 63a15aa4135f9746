// The local game server with the room server beside it, for tests of the room server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/rooms/client.hpp"
#include "server/game_server.hpp"
#include "server/rooms/room_server.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/harness/room_peer.hpp"

namespace morvane::test {

using eng::rooms::Client;
using eng::rooms::RequestId;

// Both servers on free loopback ports; the room server's clock is the fixture's, which tests step.
class RoomRig {
 public:
  using Peer = RoomPeer;

  // `tune` may change the room server's options (limits, deadlines) before it starts.
  explicit RoomRig(const std::function<void(server::RoomServerOptions&)>& tune = {}) {
    std::ifstream in(server::defaultSettingsPath());
    keys = server::roomKeysFromSettings(Json::parse(in, nullptr, false));
    server::RoomServerOptions options{
        .apiKey = keys.key,
        .secret = keys.secret,
        .signedInDevice = [this](const std::string& uid) { return fx.server().game().signedInDevice(uid); },
        .identity = [this](const std::string& uid) { return fx.server().game().roomIdentity(uid); },
        .clock = [this] { return static_cast<double>(fx.now()); }};
    if (tune) tune(options);
    rooms = std::make_unique<server::RoomServer>(std::move(options));
    port = rooms->start(0);
    fx.server().game().setRoomPort(port);
  }

  Peer& peer() {
    peers.push_back(std::make_unique<Peer>());
    Peer& p = *peers.back();
    p.client = std::make_unique<Client>(engine);
    p.client->init(keys.key, keys.secret);
    p.client->setHost("127.0.0.1:" + std::to_string(port));
    p.client->onMessage([raw = &p](const Json& m) { raw->got.push_back(m); });
    return p;
  }

  // Pumps every client (the engine's clock stands still) until `done` holds; false after 20 s.
  bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      for (auto& p : peers) p->client->pump();
      std::this_thread::yield();
    }
    return true;
  }

  Json answer(Peer& p, RequestId req) {
    Json found;
    const bool ok = until([&] {
      for (const Json& m : p.got)
        if (m.value("req", Json()) == Json(req)) return found = m, true;
      return false;
    });
    EXPECT_TRUE(ok) << "no answer to request " << req;
    return found;
  }
  int code(Peer& p, RequestId req) { return answer(p, req).value("code", -1); }

  Peer& online(const std::string& uid, const std::string& did) {
    Peer& p = peer();
    EXPECT_EQ(code(p, p.client->connect(uid, did)), eng::rooms::kOk);
    return p;
  }

  LocalServerFixture fx;
  server::RoomKeys keys;
  std::unique_ptr<server::RoomServer> rooms;
  int port = 0;
  eng::Engine engine;
  std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace morvane::test
