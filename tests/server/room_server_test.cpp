/*
 * Runs the room server on loopback and checks it through RoomRig peers, with a raw WebSocket where
 * a client could not send the broken frame. A client call hands back a request id, and rig.code or
 * rig.answer turns that id into the reply's code or its whole body. Server time moves when a test
 * calls rig.fx.advance, and rig.rooms->tick() then lets the deadlines act. Whatever arrives
 * unasked, such as another member's write, is awaited with rig.until before it is compared.
 */
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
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

// Each refused attempt has one thing wrong and uses a new peer, so the code can be traced to that
// one cause.
TEST(RoomServer, SignInNeedsTheSignedInDeviceAndTheKey) {
  RoomRig rig;
  EXPECT_FALSE(rig.keys.key.empty());
  RoomRig::Peer& wrongDevice = rig.peer();
  EXPECT_EQ(rig.code(wrongDevice, wrongDevice.client->connect("1", "2")), eng::rooms::kAuthRefused);
  RoomRig::Peer& unknown = rig.peer();
  EXPECT_EQ(rig.code(unknown, unknown.client->connect("999", "999")), eng::rooms::kAuthRefused);
  RoomRig::Peer& wrongKey = rig.peer();
  // The secret stays right, so the refusal comes from the key alone.
  wrongKey.client->init("not-the-key", rig.keys.secret);
  EXPECT_EQ(rig.code(wrongKey, wrongKey.client->connect("1", "1")), eng::rooms::kAuthRefused);
  RoomRig::Peer& elsewhere = rig.peer();
  // The port is the real one; the address alone is at fault, and it gives kBadRequest where a
  // failed sign-in gives kAuthRefused.
  elsewhere.client->setHost("10.0.0.1:" + std::to_string(rig.port));  // loopback hosts only
  EXPECT_EQ(rig.code(elsewhere, elsewhere.client->connect("1", "1")), eng::rooms::kBadRequest);
  // The same uid signs in after the refusals above, so failed attempts do not lock an account out.
  RoomRig::Peer& right = rig.online("1", "1");
  EXPECT_EQ(right.client->connectionState(), ConnectionState::kConnected);
}

TEST(RoomServer, BadFramesCloseOnlyTheirOwnConnection) {
  namespace beast = boost::beast;
  namespace ws = beast::websocket;
  RoomRig rig;
  RoomRig::Peer& good = rig.online("1", "1");
  // Well-formed JSON of 66 characters, so neither its size nor its syntax can be what ends the
  // connection, just its 33 levels of nesting.
  const std::string deep = std::string(33, '[') + std::string(33, ']');
  for (const std::string& frame : {std::string(300 * 1024, ' '), std::string("{\"op\": nope"), deep}) {
    SCOPED_TRACE(frame.substr(0, 20));
    boost::asio::io_context io;
    ws::stream<boost::asio::ip::tcp::socket> raw(io);
    raw.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(rig.port)});
    raw.handshake("127.0.0.1", "/");
    beast::flat_buffer buffer;
    // The hello has to be taken off the wire first. Otherwise the read after the bad frame would
    // return it and look like a connection that stayed open.
    raw.read(buffer);  // the hello
    EXPECT_NE(beast::buffers_to_string(buffer.data()).find("nonce"), std::string::npos);
    // A Beast read appends to the buffer, so the hello is dropped before the next read.
    buffer.consume(buffer.size());
    boost::system::error_code ec;
    // The server may close while the 300 KB frame is still being written, so a failed write counts
    // as a close just as a failed read does.
    raw.write(boost::asio::buffer(frame), ec);
    if (!ec) raw.read(buffer, ec);
    EXPECT_TRUE(ec) << "the connection stays open";
  }
  EXPECT_EQ(good.client->connectionState(), ConnectionState::kConnected);
  // The state above is the client's own view; creating a room needs the server to answer on that
  // connection.
  const Json created = rig.answer(good, good.client->createRoom("r", "1", 2, Json::object(), 300, "live"));
  EXPECT_EQ(created["code"], eng::rooms::kOk);
}

// The request in the middle restarts the count of silence: 19 s pass, the member is heard, and 20
// more seconds without a word end the connection.
TEST(RoomServer, SilenceOfTwentySecondsOfServerTimeEndsTheConnection) {
  RoomRig rig;
  RoomRig::Peer& p = rig.online("2", "2");
  rig.fx.advance(19);
  rig.rooms->tick();
  const RequestId info = p.client->getRoomInfo();  // still answered: the connection holds
  // A refusal serves as well as a success here, since it is a reply on a connection that still
  // holds.
  EXPECT_EQ(rig.code(p, info), eng::rooms::kBadRequest);  // no room joined
  rig.fx.advance(20);
  rig.rooms->tick();
  ASSERT_TRUE(rig.until([&] { return p.client->connectionState() == ConnectionState::kDisconnected; }));
  // The client reports the loss as a failed "connect" message, the last one it hands over.
  EXPECT_EQ(p.got.back()["op"], "connect");
  EXPECT_NE(p.got.back()["code"], eng::rooms::kOk);
}

TEST(RoomServer, LookupNamesTheRoomPortAndTheTestInviteIsSeeded) {
  RoomRig rig;
  morvane::test::Http http(rig.fx.port());
  const auto lookup = http.get("/lookup", {{"api", rig.keys.key}});
  // The key goes in as the "api" field. The address carries the rig's port here, while the lookup
  // in services_test.cpp expects the bare address.
  EXPECT_EQ(lookup.json["address"], "127.0.0.1:" + std::to_string(rig.port));
  const auto invite = http.post(morvane::test::api("invite/get_invite.php"), {{"iid", "100001"}});
  EXPECT_EQ(invite.data().value("iid", ""), "100001") << invite.body;
  // A rid of "0" means that the code leads to no room yet.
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
    // Nothing waits for the reply here, so the fifty sign-ins overlap; the wait below collects
    // them all.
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
  // Every peer has joined before the first lock is sent, so none can miss a change.
  for (auto* p : peers) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), eng::rooms::kOk);
  // Drops what came in while joining, so that the counts below cover the locks alone.
  for (auto* p : peers) p->got.clear();

  // All 100 locks are sent before any reply is read, two for each peer. Waiting in this loop would
  // put the writers in a fixed order and leave nothing to contend for.
  std::vector<std::pair<RequestId, RequestId>> reqs;
  for (std::size_t i = 0; i < peers.size(); ++i)
    reqs.emplace_back(peers[i]->client->lock(Json{{"giveup", uids[i]}, {"noresponse", "both"}}),
                      peers[i]->client->lock(Json{{"pb", seat(uids[i])}}));
  // An accepted lock is expected to give one change, so accepted is also the number of changes
  // each peer must see; seated counts the pb locks among them.
  int accepted = 0, seated = 0;
  for (std::size_t i = 0; i < peers.size(); ++i) {
    accepted += rig.code(*peers[i], reqs[i].first) == eng::rooms::kOk;
    const bool pb = rig.code(*peers[i], reqs[i].second) == eng::rooms::kOk;
    accepted += pb;
    seated += pb;
  }
  EXPECT_EQ(seated, 1);
  // A reply can reach its writer before the changes reach the other peers, so the comparison waits
  // for the slowest one.
  ASSERT_TRUE(rig.until([&] {
    for (auto* p : peers)
      if (p->changes().size() < static_cast<std::size_t>(accepted)) return false;
    return true;
  }));
  const std::vector<Json> first = peers[0]->changes();
  ASSERT_EQ(first.size(), static_cast<std::size_t>(accepted));
  // Comparing the whole lists checks order and content together: two changes swapped for one peer
  // would fail.
  for (auto* p : peers) EXPECT_EQ(p->changes(), first);
  // pb and giveup were written by separate locks, yet the last change holds both, so a change
  // carries the table and not just the keys it wrote.
  EXPECT_TRUE(first.back()["data"].contains("pb"));
  // Only the owner may set an end mark: every other writer was audience when its mark arrived.
  EXPECT_EQ(first.back()["data"].value("giveup", ""), uids[0]);
}

// Forged writes of seated members, each in a fresh room through the loopback server: "1" opened
// the room, "2" and "3" joined. A live room seats "2" in pa and "3" in pb (the owner holds host); a
// duel seats "1" in pa and "2" in pb. The core names a member silent only on its own evidence, and
// gives each member one seat.
TEST(RoomForgery, SilenceOnTheCoresWordAndOneSeatPerMember) {
  eng::rooms::Limits limits;
  limits.awaySec = 5;     // below the heartbeat limit, so a silent member is still connected
  limits.pingSec = 1000;  // and no ping of the server's makes it answer
  RoomRig rig([&](morvane::server::RoomServerOptions& o) { o.limits = limits; });
  // Slot 0 stays empty so that the index equals the uid. A slot is pointed at a new peer when its
  // member has to sign in again.
  RoomRig::Peer* p[4] = {nullptr, &rig.online("1", "1"), &rig.online("2", "2"), &rig.online("3", "3")};
  // What happens before the forged write: nothing; the named member's connection ends; the named
  // member stays silent past the away limit; the seats claimed are freed by their holders.
  enum Before { kNothing, kGone, kSilent, kSeatFreed };
  // writer is an index into p, lock the forged write and code the reply it must get. before says
  // what happens to the member named in noresponse, or to the seats the lock claims.
  struct Row {
    const char* what;
    const char* mode;
    int writer;
    Json lock;
    Before before;
    int code;
  };
  // In the noresponse rows giveup is the writer's own uid, so the verdict turns on whom noresponse
  // names and how that member stands.
  const Row rows[] = {
      {"duel: pb names pa, connected", "pvf", 2, {{"giveup", "2"}, {"noresponse", "1"}}, kNothing, eng::rooms::kBadRequest},
      {"duel: pa names pb, connected", "pvf", 1, {{"giveup", "1"}, {"noresponse", "2"}}, kNothing, eng::rooms::kBadRequest},
      {"live: pb names the host, connected", "live", 3, {{"giveup", "3"}, {"noresponse", "1"}}, kNothing, eng::rooms::kBadRequest},
      {"duel: pb names pa, gone", "pvf", 2, {{"giveup", "2"}, {"noresponse", "1"}}, kGone, eng::rooms::kOk},
      {"duel: pb names pa, silent past the limit", "pvf", 2, {{"giveup", "2"}, {"noresponse", "1"}}, kSilent, eng::rooms::kOk},
      {"live: pa names pb, silent past the limit", "live", 2, {{"giveup", "2"}, {"noresponse", "3"}}, kSilent, eng::rooms::kOk},
      {"duel: pb names itself", "pvf", 2, {{"giveup", "2"}, {"noresponse", "2"}}, kNothing, eng::rooms::kOk},
      {"live: the host names both", "live", 1, {{"giveup", "1"}, {"noresponse", "both"}}, kNothing, eng::rooms::kOk},
      {"live: pa takes pb too", "live", 2, {{"pb", seat("2")}}, kSeatFreed, eng::rooms::kBadRequest},
      {"live: the host takes pa too", "live", 1, {{"pa", seat("1")}}, kSeatFreed, eng::rooms::kBadRequest},
      {"duel: pa takes pb too", "pvf", 1, {{"pb", seat("1")}}, kSeatFreed, eng::rooms::kBadRequest},
      {"live: both free seats in one lock", "live", 3, {{"pa", seat("3")}, {"pb", seat("3")}}, kSeatFreed,
       eng::rooms::kBadRequest},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const bool live = std::string(row.mode) == "live";
    // The rows share the three members, and an earlier row may have ended a connection, as the
    // kGone row does with "1".
    for (int i = 1; i <= 3; ++i)
      if (p[i]->client->connectionState() != ConnectionState::kConnected)
        p[i] = &rig.online(std::to_string(i), std::to_string(i));
    // A duel gets 3 places for its 2 seats, so "3" can join there without holding one.
    const Json created = rig.answer(*p[1], p[1]->client->createRoom("r", "1", live ? 50 : 3, Json::object(), 300, row.mode));
    const std::string rid = created.value("rid", "");
    ASSERT_FALSE(rid.empty()) << created.dump();
    for (int i = 1; i <= 3; ++i) ASSERT_EQ(rig.code(*p[i], p[i]->client->joinAndSubscribe(rid)), eng::rooms::kOk);
    const std::vector<std::pair<int, const char*>> seats =
        live ? std::vector<std::pair<int, const char*>>{{1, "host"}, {2, "pa"}, {3, "pb"}}
             : std::vector<std::pair<int, const char*>>{{1, "pa"}, {2, "pb"}};
    for (const auto& [i, key] : seats)
      ASSERT_EQ(rig.code(*p[i], p[i]->client->lock(Json{{key, seat(std::to_string(i))}})), eng::rooms::kOk) << key;
    ASSERT_EQ(rig.code(*p[1], p[1]->client->updateProperties(Json{{"stepNo", 1}, {"stepAction", "game_start"}}, {})),
              eng::rooms::kOk);
    // Empty for the rows that claim seats. Rows with kGone must name a single uid, because
    // std::stoi throws on "both" and on empty text.
    const std::string named = row.lock.value("noresponse", "");
    RoomRig::Peer& w = *p[row.writer];
    if (row.before == kGone) {
      p[std::stoi(named)]->client->closeConnection();
      // The server learns of the close a little later. A lock sent before it does would meet a
      // member who still counts as present.
      ASSERT_TRUE(rig.until([&] {
        const Json info = rig.answer(w, w.client->getRoomInfo());
        const Json joined = info["data"]["joinedUsersTable"];
        return std::find(joined.begin(), joined.end(), Json(named)) == joined.end();
      }));
    } else if (row.before == kSeatFreed) {
      // Each holder frees its own seat. If the seat were still taken, the refusal would prove that
      // and not the rule of one seat per member.
      for (const auto& [i, held] : seats) {
        if (row.lock.contains(held)) {
          ASSERT_EQ(rig.code(*p[i], p[i]->client->updateProperties(Json::object(), {held})), eng::rooms::kOk);
        }
      }
    } else if (row.before == kSilent) {
      // 6 s is past the away limit of 5 s. The requests below are made at the new time, so the
      // named member alone is left silent.
      rig.fx.advance(6);
      for (int i = 1; i <= 3; ++i) {  // everyone but the named member is heard again
        if (std::to_string(i) != named) {
          ASSERT_EQ(rig.code(*p[i], p[i]->client->getRoomInfo()), eng::rooms::kOk);
        }
      }
    }
    EXPECT_EQ(rig.code(w, w.client->lock(row.lock)), row.code);
    // An accepted lock must be in the table with its exact values, and a refused one must have
    // left none of them; an absent key reads as null.
    const Json table = rig.answer(w, w.client->getRoomInfo())["data"]["propertyTable"];
    for (const auto& [key, value] : row.lock.items()) {
      if (row.code == eng::rooms::kOk) EXPECT_EQ(table.value(key, Json()), value) << key;
      else EXPECT_NE(table.value(key, Json()), value) << key;
    }
    // In the kGone row the named member is the owner, who must be back online to delete the room.
    if (p[1]->client->connectionState() != ConnectionState::kConnected) p[1] = &rig.online("1", "1");
    ASSERT_EQ(rig.code(*p[1], p[1]->client->deleteRoom(rid)), eng::rooms::kOk);  // the owner's rooms are counted
  }
}

}  // namespace
