// The session user's room layer on an in-process room hub of the rig's engine: `_NET` loaded, the
// user "7" signed in with the device "did-7", in a room of its own holding one seat key.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/rooms/hub.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {

struct UserRoom {
  // The match record the layer sees: plain data.
  struct Match : NetMatch {
    Json record;
    Json get(std::string_view f) const override { return record.value(std::string(f), Json()); }
    void set(std::string_view f, Json v) override { record[std::string(f)] = std::move(v); }
  } match;
  eng::rooms::Hub hub;

  // A room of `maxUser` users under the mode's policy, with the user's seat entry locked as `seatKey`.
  UserRoom(SessionWorld& world, const std::string& mode, const std::string& seatKey, int maxUser)
      : hub(eng::rooms::CoreOptions{
                .apiKey = "key",
                .secret = "secret",
                .authenticate = [](const std::string& uid, const std::string& did) { return did == "did-" + uid; },
                .clock = [&world] { return world.rig.rt.engine.nowMs() / 1000; }},
            &world.rig.rt.engine) {
    match.record = Json{{"mode", mode}};
    APP().tessel = {"key", "secret"};
    APP().url.lookup = world.rig.server.origin() + "/";
    loadCmd();
    loadBot();
    Net& net = loadNet();
    net.tessel().client->useHub(&hub);
    net.tessel().hooks.playerUid = [] { return std::string("7"); };
    net.tessel().hooks.credential = [] { return std::string("did-7"); };
    net.game = [this] { return &match; };
    const Json joined = world.run([&] { return net.joinGame("7", std::nullopt, maxUser); });
    EXPECT_FALSE(joined.value("isError", true)) << joined.dump();
    const Json seat{{"uid", "7"}, {"fbid", ""}, {"name", "n7"}, {"avatar", "user_1"}};
    EXPECT_FALSE(world.run([&] { return net.lock(Json{{seatKey, seat}}); }).value("isError", true));
  }
  // The room client goes before the hub it is attached to.
  ~UserRoom() { globals().global_unset("_NET"); }
};

}  // namespace morvane::testing
