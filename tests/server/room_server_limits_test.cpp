// The room server under hostile load, through the real loopback server: members that never read,
// connections that never sign in, other spellings of a uid, borrowed seat identities, binary
// frames, and the bounds on rooms and places.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <optional>
#include <string>

#include "engine/rooms/core.hpp"
#include "tests/server/room_rig.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using eng::rooms::ConnectionState;
using morvane::Json;
using morvane::test::RoomRig;

// A member that speaks the protocol by hand, so that the test decides when it reads. Every wait is
// bounded: an operation still pending after its time is cancelled and reported as timed out.
class RawMember {
 public:
  explicit RawMember(int port) {
    error_code ec;
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    if (!ec) ec = run([&](auto done) { stream.async_handshake("127.0.0.1", "/", done); });
    if (!ec) {
      const Json hello = read();
      if (hello.is_object()) nonce = hello.value("nonce", "");
    }
  }

  template <class Start>
  error_code run(Start start, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::optional<error_code> result;
    io.restart();
    start([&](error_code ec, auto&&...) { result = ec; });
    io.run_for(limit);
    if (result) return *result;
    error_code ignored;
    beast::get_lowest_layer(stream).close(ignored);
    io.restart();
    io.run();
    return asio::error::timed_out;
  }

  // One text frame as JSON; null once the connection has ended (`ended` then holds why).
  Json read(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    buffer.consume(buffer.size());
    ended = run([&](auto done) { stream.async_read(buffer, done); }, limit);
    if (ended) return nullptr;
    return Json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
  }

  error_code send(const Json& msg, bool text = true) {
    stream.text(text);
    const std::string frame = msg.dump();
    return run([&](auto done) { stream.async_write(asio::buffer(frame), done); });
  }

  Json connectMessage(const std::string& uid, const std::string& did, const std::string& key,
                      const std::string& secret) const {
    return Json{{"op", "connect"}, {"req", 1},  {"uid", uid}, {"credential", did},
                {"key", key},      {"mac", eng::rooms::signIn(secret, nonce, uid, did)}};
  }

  // Reads until the connection ends; true when it did within the time.
  bool endsWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (read(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())).is_null() &&
          ended != asio::error::timed_out)
        return true;
    }
    return false;
  }

  asio::io_context io;
  ws::stream<tcp::socket> stream{io};
  beast::flat_buffer buffer;
  std::string nonce;
  error_code ended;
};

// A raw member signed in as `uid` and joined to `rid`.
std::unique_ptr<RawMember> rawMember(RoomRig& rig, const std::string& uid, const std::string& did,
                                     const std::string& rid) {
  auto m = std::make_unique<RawMember>(rig.port);
  EXPECT_FALSE(m->nonce.empty());
  m->send(m->connectMessage(uid, did, rig.keys.key, rig.keys.secret));
  EXPECT_EQ(m->read().value("code", -1), eng::rooms::kOk);
  m->send(Json{{"op", "joinAndSubscribe"}, {"req", 2}, {"rid", rid}});
  for (Json msg = m->read(); !msg.is_null(); msg = m->read())
    if (msg.value("op", "") == "joinAndSubscribe") {
      EXPECT_EQ(msg.value("code", -1), eng::rooms::kOk);
      break;
    }
  return m;
}

std::string createRoom(RoomRig& rig, RoomRig::Peer& owner, const std::string& uid, int maxUser = 50,
                       double cleanup = 300) {
  const Json created = rig.answer(owner, owner.client->createRoom("r", uid, maxUser, Json::object(), cleanup, "live"));
  EXPECT_EQ(created.value("code", -1), eng::rooms::kOk);
  return created.value("rid", "");
}

// The owner writes a 60 KB question again and again (pumping its own client, which reads) until
// `done` holds or `writes` have gone out.
bool flood(RoomRig& rig, RoomRig::Peer& owner, const std::function<bool()>& done, int writes = 2000) {
  const std::string big(60 * 1024, 'q');
  for (int i = 0; i < writes; ++i) {
    if (done()) return true;
    owner.client->updateProperties(Json{{"q", big + std::to_string(i)}}, {});
    for (int pump = 0; pump < 20; ++pump) owner.client->pump();
  }
  return rig.until(done);
}

TEST(RoomServerLimits, AMemberThatStopsReadingIsClosedWithACodeAndItsFramesAreFreed) {
  RoomRig rig([](morvane::server::RoomServerOptions& o) {
    o.queueBytes = 512 * 1024;
    o.writeSec = 60;  // not the deadline's turn here
  });
  RoomRig::Peer& owner = rig.online("1", "1");
  const std::string rid = createRoom(rig, owner, "1");
  ASSERT_EQ(rig.code(owner, owner.client->joinAndSubscribe(rid)), eng::rooms::kOk);
  const auto silent = rawMember(rig, "2", "2", rid);
  ASSERT_TRUE(rig.until([&] { return rig.rooms->stats().sessions == 2; }));

  // The server's clock stands still, so only the queue can end the member that never reads.
  ASSERT_TRUE(flood(rig, owner, [&] { return rig.rooms->stats().sessions == 1; }));
  // Its member counts as dropped: still in the room, no longer present.
  const Json info = rig.answer(owner, owner.client->getRoomInfo());
  EXPECT_EQ(info["data"]["joinedUsersTable"], Json::array({"1"}));
  // Once the member reads again it gets what was on the wire, then the close code.
  ASSERT_TRUE(silent->endsWithin(std::chrono::seconds(10)));
  EXPECT_EQ(silent->ended, ws::error::closed) << silent->ended.message();
  EXPECT_EQ(silent->stream.reason().code, ws::close_code::policy_error);
  // Nothing waits once the owner has read its last change.
  EXPECT_TRUE(rig.until([&] {
    const auto now = rig.rooms->stats();
    return now.connections == 1 && now.queuedBytes == 0;
  }));
  EXPECT_EQ(owner.client->connectionState(), ConnectionState::kConnected);
}

TEST(RoomServerLimits, AWriteThatNeverEndsClosesTheSocketAtItsDeadline) {
  RoomRig rig([](morvane::server::RoomServerOptions& o) {
    o.queueBytes = 512 * 1024 * 1024;  // never reached: the deadline ends it
    o.writeSec = 1;
  });
  RoomRig::Peer& owner = rig.online("1", "1");
  const std::string rid = createRoom(rig, owner, "1");
  ASSERT_EQ(rig.code(owner, owner.client->joinAndSubscribe(rid)), eng::rooms::kOk);
  const auto silent = rawMember(rig, "2", "2", rid);
  const auto start = rig.rooms->stats();
  ASSERT_EQ(start.connections, 2u);
  ASSERT_TRUE(flood(rig, owner, [&] { return rig.rooms->stats().connections == 1; }));
  EXPECT_EQ(rig.rooms->stats().sessions, 1u);
  EXPECT_TRUE(rig.until([&] { return rig.rooms->stats().queuedBytes == 0; }));
  EXPECT_TRUE(silent->endsWithin(std::chrono::seconds(10)));
  EXPECT_EQ(owner.client->connectionState(), ConnectionState::kConnected);
}

TEST(RoomServerLimits, ConnectionsThatDoNotSignInAreBoundedAndTimedOut) {
  RoomRig rig([](morvane::server::RoomServerOptions& o) {
    o.limits.pending = 3;
    o.limits.pendingPerAddress = 3;
    o.limits.connections = 2;
    o.handshakeSec = 0.5;
  });
  // Three connections wait to sign in; a fourth is closed at once, before its hello.
  std::vector<std::unique_ptr<RawMember>> waiting;
  for (int i = 0; i < 3; ++i) {
    waiting.push_back(std::make_unique<RawMember>(rig.port));
    EXPECT_FALSE(waiting.back()->nonce.empty()) << i;
  }
  RawMember fourth(rig.port);
  EXPECT_TRUE(fourth.nonce.empty());
  // Nothing but a sign-in is answered before one: a ping ends the connection, no pong.
  waiting[0]->send(Json{{"op", "ping"}});
  EXPECT_TRUE(waiting[0]->endsWithin(std::chrono::seconds(10)));
  RawMember fifth(rig.port);  // the freed place
  EXPECT_FALSE(fifth.nonce.empty());
  // The sign-in deadline, on the server's clock.
  rig.fx.advance(4);
  rig.rooms->tick();
  EXPECT_EQ(rig.rooms->stats().sessions, 3u);
  rig.fx.advance(1);
  rig.rooms->tick();
  for (RawMember* m : {waiting[1].get(), waiting[2].get(), &fifth})
    EXPECT_TRUE(m->endsWithin(std::chrono::seconds(10)));

  // A socket that never finishes its WebSocket handshake is closed at the handshake deadline.
  asio::io_context io;
  tcp::socket bare(io);
  bare.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(rig.port)});
  std::optional<error_code> eof;
  char byte = 0;
  bare.async_read_some(asio::buffer(&byte, 1), [&](error_code ec, std::size_t) { eof = ec; });
  io.run_for(std::chrono::seconds(10));
  ASSERT_TRUE(eof.has_value()) << "still open";
  EXPECT_EQ(*eof, asio::error::eof);

  // Signed-in members have their own limit; taking over one's own uid does not count twice.
  rig.online("1", "1");
  rig.online("2", "2");
  RoomRig::Peer& third = rig.peer();
  const Json refused = rig.answer(third, third.client->connect("3", "3"));
  EXPECT_EQ(refused.value("code", -1), eng::rooms::kBadRequest);
  EXPECT_EQ(refused.value("reason", ""), "server_full");
  rig.online("2", "2");
}

TEST(RoomServerLimits, AnAccountSignsInOnlyUnderItsOneUidText) {
  RoomRig rig;
  for (const char* uid : {"01", "001", "+1", " 1", "1 ", "1.0", "0x1", "1e0"}) {
    SCOPED_TRACE(uid);
    RoomRig::Peer& p = rig.peer();
    EXPECT_EQ(rig.code(p, p.client->connect(uid, "1")), eng::rooms::kAuthRefused);
  }
  // A uid of 19 digits names no account the game server keys either.
  RoomRig::Peer& longer = rig.peer();
  EXPECT_EQ(rig.code(longer, longer.client->connect("1000000000000000001", "1")), eng::rooms::kAuthRefused);
  rig.online("1", "1");
}

TEST(RoomServerLimits, SeatEntriesCarryTheSignedInMembersIdentity) {
  RoomRig rig;
  RoomRig::Peer& owner = rig.online("1", "1");
  RoomRig::Peer& social = rig.online("5", "tester5");  // a social account: 100001, "測試人員"
  const std::string rid = createRoom(rig, owner, "1");
  for (RoomRig::Peer* p : {&owner, &social}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), eng::rooms::kOk);
  // The owner claims its seat under the social account's id and name; the guest under a stranger's.
  const Json borrowed{{"uid", "1"}, {"fbid", "100001"}, {"name", "測試人員"}, {"avatar", "user_3"}};
  ASSERT_EQ(rig.code(owner, owner.client->lock(Json{{"host", borrowed}})), eng::rooms::kOk);
  const Json stranger{{"uid", "5"}, {"fbid", "999"}, {"name", "someone"}, {"avatar", "user_2"}};
  ASSERT_EQ(rig.code(social, social.client->lock(Json{{"pa", stranger}})), eng::rooms::kOk);
  // A seat entry still names its writer: the uid is checked, not replaced.
  EXPECT_EQ(rig.code(social, social.client->lock(Json{{"pb", Json{{"uid", "1"}, {"name", "x"}}}})),
            eng::rooms::kBadRequest);
  const Json table = rig.answer(owner, owner.client->getRoomInfo())["data"]["propertyTable"];
  EXPECT_EQ(table["host"], (Json{{"uid", "1"}, {"fbid", ""}, {"name", "測試帳號一"}, {"avatar", "user_3"}}));
  EXPECT_EQ(table["pa"], (Json{{"uid", "5"}, {"fbid", "100001"}, {"name", "測試人員"}, {"avatar", "user_2"}}));
}

TEST(RoomServerLimits, BinaryFramesAreRefused) {
  RoomRig rig;
  RawMember m(rig.port);
  ASSERT_FALSE(m.nonce.empty());
  m.send(m.connectMessage("1", "1", rig.keys.key, rig.keys.secret), false);
  EXPECT_TRUE(m.read().is_null()) << "a binary frame was answered";
  EXPECT_TRUE(m.ended);
  RawMember text(rig.port);
  text.send(text.connectMessage("1", "1", rig.keys.key, rig.keys.secret));
  EXPECT_EQ(text.read().value("code", -1), eng::rooms::kOk);
}

TEST(RoomServerLimits, RoomsAndPlacesAreBoundedAndGiveUpTheirHold) {
  RoomRig rig([](morvane::server::RoomServerOptions& o) {
    o.limits.rooms = 3;
    o.limits.silentSec = 1e9;  // the clients' heartbeats run on a clock that stands still
  });
  RoomRig::Peer& owner = rig.online("1", "1");
  RoomRig::Peer& other = rig.online("2", "2");
  // Three rooms in all, whoever creates them.
  const std::string rid = createRoom(rig, owner, "1", 3, 3600);
  createRoom(rig, owner, "1");
  createRoom(rig, other, "2");
  EXPECT_EQ(rig.code(other, other.client->createRoom("r", "2", 2, Json::object(), 300, "live")), eng::rooms::kBadRequest);

  // Two members drop without a word: their places are held for the away limit, then given up.
  RoomRig::Peer& a = rig.online("3", "3");
  RoomRig::Peer& b = rig.online("4", "4");
  for (RoomRig::Peer* p : {&owner, &a, &b}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), eng::rooms::kOk);
  ASSERT_EQ(rig.code(a, a.client->lock(Json{{"pa", Json{{"uid", "3"}}}})), eng::rooms::kOk);
  a.client->closeConnection();
  b.client->closeConnection();
  ASSERT_TRUE(rig.until([&] { return rig.rooms->stats().sessions == 2; }));
  EXPECT_EQ(rig.code(other, other.client->joinAndSubscribe(rid)), eng::rooms::kBadRequest) << "full";
  // In the lobby a member may be away for up to 300 s.
  rig.fx.advance(299);
  rig.rooms->tick();
  EXPECT_EQ(rig.code(other, other.client->joinAndSubscribe(rid)), eng::rooms::kBadRequest);
  owner.got.clear();
  rig.fx.advance(1);
  rig.rooms->tick();
  EXPECT_EQ(rig.code(other, other.client->joinAndSubscribe(rid)), eng::rooms::kOk);
  std::vector<std::string> left;
  for (const Json& m : owner.got)
    if (m["op"] == "userLeft") left.push_back(m.value("uid", ""));
  EXPECT_EQ(left, (std::vector<std::string>{"3", "4"}));
  // The seat lock of a member that gave up its place is free.
  EXPECT_EQ(rig.code(other, other.client->lock(Json{{"pa", Json{{"uid", "2"}}}})), eng::rooms::kOk);

  // During a match the away limit is 20 s.
  ASSERT_EQ(rig.code(owner, owner.client->updateProperties(Json{{"stepAction", "round_start"}}, {})), eng::rooms::kOk);
  RoomRig::Peer& back = rig.online("3", "3");
  ASSERT_EQ(rig.code(back, back.client->joinAndSubscribe(rid)), eng::rooms::kOk);
  back.client->closeConnection();
  ASSERT_TRUE(rig.until([&] { return rig.rooms->stats().sessions == 2; }));
  rig.fx.advance(19);
  rig.rooms->tick();
  RoomRig::Peer& late = rig.online("4", "4");
  EXPECT_EQ(rig.code(late, late.client->joinAndSubscribe(rid)), eng::rooms::kBadRequest);
  rig.fx.advance(1);
  rig.rooms->tick();
  EXPECT_EQ(rig.code(late, late.client->joinAndSubscribe(rid)), eng::rooms::kOk);

  // Empty rooms go after 300 s, also the one that asked to be kept an hour: the two never joined
  // have gone by now.
  EXPECT_EQ(rig.rooms->stats().rooms, 1u);
  for (RoomRig::Peer* p : {&owner, &other, &late}) p->client->closeConnection();
  ASSERT_TRUE(rig.until([&] { return rig.rooms->stats().sessions == 0; }));
  rig.fx.advance(299);
  rig.rooms->tick();
  EXPECT_EQ(rig.rooms->stats().rooms, 1u);
  rig.fx.advance(1);
  rig.rooms->tick();
  EXPECT_EQ(rig.rooms->stats().rooms, 0u);
}

}  // namespace
