#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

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
#include "tests/server/room_rig.hpp"
#include "tests/server/http.hpp"

namespace {

using eng::rooms::ConnectionState;
using eng::rooms::RequestId;
using morvane::Json;
using morvane::test::RoomRig;

Json seat(const std::string& uid) { return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}}; }

TEST(RoomServer, SignInNeedsTheSignedInDeviceAndTheKey) {
  RoomRig rig;
  EXPECT_FALSE(rig.keys.key.empty());
  RoomRig::Peer& wrongDevice = rig.peer();
  EXPECT_EQ(rig.code(wrongDevice, wrongDevice.client->connect("1", "2")), eng::rooms::kAuthRefused);
  RoomRig::Peer& unknown = rig.peer();
  EXPECT_EQ(rig.code(unknown, unknown.client->connect("999", "999")), eng::rooms::kAuthRefused);
  RoomRig::Peer& wrongKey = rig.peer();
  wrongKey.client->init("not-the-key", rig.keys.secret);
  EXPECT_EQ(rig.code(wrongKey, wrongKey.client->connect("1", "1")), eng::rooms::kAuthRefused);
  RoomRig::Peer& elsewhere = rig.peer();
  elsewhere.client->setHost("10.0.0.1:" + std::to_string(rig.port));  // loopback hosts only
  EXPECT_EQ(rig.code(elsewhere, elsewhere.client->connect("1", "1")), eng::rooms::kBadRequest);
  RoomRig::Peer& right = rig.online("1", "1");
  EXPECT_EQ(right.client->connectionState(), ConnectionState::kConnected);
}

TEST(RoomServer, BadFramesCloseOnlyTheirOwnConnection) {
  namespace beast = boost::beast;
  namespace ws = beast::websocket;
  RoomRig rig;
  RoomRig::Peer& good = rig.online("1", "1");
  const std::string deep = std::string(33, '[') + std::string(33, ']');
  for (const std::string& frame : {std::string(300 * 1024, ' '), std::string("{\"op\": nope"), deep}) {
    SCOPED_TRACE(frame.substr(0, 20));
    boost::asio::io_context io;
    ws::stream<boost::asio::ip::tcp::socket> raw(io);
    raw.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(rig.port)});
    raw.handshake("127.0.0.1", "/");
    beast::flat_buffer buffer;
    raw.read(buffer);  // the hello
    EXPECT_NE(beast::buffers_to_string(buffer.data()).find("nonce"), std::string::npos);
    buffer.consume(buffer.size());
    boost::system::error_code ec;
    raw.write(boost::asio::buffer(frame), ec);
    if (!ec) raw.read(buffer, ec);
    EXPECT_TRUE(ec) << "the connection stays open";
  }
  EXPECT_EQ(good.client->connectionState(), ConnectionState::kConnected);
  const Json created = rig.answer(good, good.client->createRoom("r", "1", 2, Json::object(), 300, "live"));
  EXPECT_EQ(created["code"], eng::rooms::kOk);
}

TEST(RoomServer, SilenceOfTwentySecondsOfServerTimeEndsTheConnection) {
  RoomRig rig;
  RoomRig::Peer& p = rig.online("2", "2");
  rig.fx.advance(19);
  rig.rooms->tick();
  const RequestId info = p.client->getRoomInfo();  // still answered: the connection holds
  EXPECT_EQ(rig.code(p, info), eng::rooms::kBadRequest);  // no room joined
  rig.fx.advance(20);
  rig.rooms->tick();
  ASSERT_TRUE(rig.until([&] { return p.client->connectionState() == ConnectionState::kDisconnected; }));
  EXPECT_EQ(p.got.back()["op"], "connect");
  EXPECT_NE(p.got.back()["code"], eng::rooms::kOk);
}

TEST(RoomServer, LookupNamesTheRoomPortAndTheTestInviteIsSeeded) {
  RoomRig rig;
  morvane::test::Http http(rig.fx.port());
  const auto lookup = http.get("/lookup", {{"api", rig.keys.key}});
  EXPECT_EQ(lookup.json["address"], "127.0.0.1:" + std::to_string(rig.port));
  const auto invite = http.post(morvane::test::api("invite/get_invite.php"), {{"iid", "100001"}});
  EXPECT_EQ(invite.data().value("iid", ""), "100001") << invite.body;
  EXPECT_EQ(invite.data().value("rid", ""), "0") << invite.body;
}

TEST(RoomServer, FiftyClientsWritingInOneFrameEndWithOneTableAndOneOrder) {
  RoomRig rig;
  morvane::test::Http http(rig.fx.port());
  std::vector<RoomRig::Peer*> peers;
  std::vector<std::string> uids;
  for (int i = 0; i < 50; ++i) {
    const auto device = morvane::test::signInGuest(http, "roomtest" + std::to_string(1000 + i));
    ASSERT_FALSE(device.uid.empty());
    uids.push_back(device.uid);
    RoomRig::Peer& p = rig.peer();
    p.client->connect(device.uid, device.did);
    peers.push_back(&p);
  }
  ASSERT_TRUE(rig.until([&] {
    for (auto* p : peers)
      if (p->client->connectionState() != ConnectionState::kConnected) return false;
    return true;
  }));
  RoomRig::Peer& owner = *peers[0];
  const Json created = rig.answer(owner, owner.client->createRoom("live", uids[0], 50, Json::object(), 300, "live"));
  const std::string rid = created.value("rid", "");
  for (auto* p : peers) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), eng::rooms::kOk);
  for (auto* p : peers) p->got.clear();

  std::vector<std::pair<RequestId, RequestId>> reqs;
  for (std::size_t i = 0; i < peers.size(); ++i)
    reqs.emplace_back(peers[i]->client->lock(Json{{"giveup", uids[i]}, {"noresponse", "both"}}),
                      peers[i]->client->lock(Json{{"pb", seat(uids[i])}}));
  int accepted = 0, seated = 0;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    accepted += rig.code(*peers[i], reqs[i].first) == eng::rooms::kOk;
    const bool pb = rig.code(*peers[i], reqs[i].second) == eng::rooms::kOk;
    accepted += pb;
    seated += pb;
  }
  EXPECT_EQ(seated, 1);
  ASSERT_TRUE(rig.until([&] {
    for (auto* p : peers)
      if (p->changes().size() < static_cast<std::size_t>(accepted)) return false;
    return true;
  }));
  const std::vector<Json> first = peers[0]->changes();
  ASSERT_EQ(first.size(), static_cast<std::size_t>(accepted));
  for (auto* p : peers) EXPECT_EQ(p->changes(), first);
  EXPECT_TRUE(first.back()["data"].contains("pb"));
  // Only the owner may set an end mark: every other writer was audience when its mark arrived.
  EXPECT_EQ(first.back()["data"].value("giveup", ""), uids[0]);
}

}  // namespace
