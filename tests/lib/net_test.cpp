/*
 * Drives several players in one process through the connection wrapper (`Tessel`) and the room
 * layer (`Net`), then compares results, match records and recorded service callbacks. In most
 * tests the players share an in-process hub on the engine's virtual clock: a waiting call runs as
 * a task while the test steps frames. What one player does reaches the others some frames later,
 * so tests step a few frames before reading another player's calls. The final test uses a room
 * server on a loopback port instead, where answers come in real time.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/http.hpp"
#include "engine/rooms/hub.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "server/game_server.hpp"
#include "server/rooms/room_server.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/http_rig.hpp"

namespace {

using morvane::BarrOptions;
using morvane::Json;
using morvane::Net;
using morvane::NetMatch;
using morvane::NetService;
using morvane::Tessel;
using morvane::testing::HttpRig;
using Fault = morvane::server::Fault;

// The match record as plain data.
class Match : public NetMatch {
 public:
  Json record = Json::object();
  // An absent field reads as null, so `get` can't tell absent from null. Tests that need the
  // difference ask `record.contains`.
  Json get(std::string_view f) const override {
    const auto it = record.find(std::string(f));
    return it == record.end() ? Json() : *it;
  }
  void set(std::string_view f, Json v) override { record[std::string(f)] = std::move(v); }
};

// Comparison regardless of key order.
nlohmann::json plain(const Json& j) { return nlohmann::json::parse(j.dump()); }

Json seat(const std::string& uid) { return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}}; }

// One player: a wrapper and a room layer on the shared engine, uid "N" signing in with device "did-N";
// every service callback is recorded with its argument.
struct Player {
  std::shared_ptr<Tessel> tessel;
  std::unique_ptr<Net> net;
  Match match;
  std::vector<std::pair<std::string, Json>> calls;

  // Returns copies in order of arrival. Tests clear `calls` after their setup, so the sizes they
  // check count only what came later.
  std::vector<Json> argsOf(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& [n, a] : calls)
      if (n == name) out.push_back(a);
    return out;
  }
};

class RoomRig : public ::testing::Test {
 protected:
  // The order of these members matters: the hub holds a pointer to the rig's engine and reads its
  // clock. Destruction runs backwards, so the players go first, then the hub, then the rig.
  HttpRig rig;
  eng::rooms::Hub hub{eng::rooms::CoreOptions{
      .apiKey = "key",
      .secret = "secret",
      .authenticate = [](const std::string& uid, const std::string& did) { return did == "did-" + uid; },
      .clock = [this] { return rig.rt.engine.nowMs() / 1000; }}, &rig.rt.engine};
  std::vector<std::unique_ptr<Player>> players;

  RoomRig() {
    // The same key and secret as in the hub's options above.
    morvane::APP().tessel = {"key", "secret"};
    morvane::APP().url.lookup = rig.server.origin() + "/";
    // A fixed wall time far from 0 keeps a recorded lookup time distinct from the 0 that
    // `timeLookup` holds before the first successful lookup.
    rig.rt.engine.wall().set(1.8e9);
    morvane::loadCmd();
  }

  Player& player(const std::string& uid, bool viaHub = true) {
    // The services and the `game` hook below capture a reference to this player. Each one is
    // allocated separately, so the reference stays valid when the vector grows.
    players.push_back(std::make_unique<Player>());
    Player& p = *players.back();
    p.tessel = std::make_shared<Tessel>(rig.rt.engine);
    p.tessel->init();
    // Without the hub the client goes to the address the lookup returns, over a real socket. Tests
    // of dead or silent servers depend on that.
    if (viaHub) p.tessel->client->useHub(&hub);
    p.tessel->hooks.playerUid = [uid] { return uid; };
    p.tessel->hooks.credential = [uid] { return "did-" + uid; };
    p.net = std::make_unique<Net>(p.tessel);
    p.net->game = [&p] { return &p.match; };
    p.match.record = Json{{"mode", "live"}};
    for (const char* name : {"on_self_enter_game", "on_self_exit_game", "on_room_info_changed", "on_self_recovery",
                             "on_user_join_room", "on_user_leave_room", "on_cmd_received"})
      p.net->addService(name, [&p, name](NetService&, const Json& a) { p.calls.emplace_back(name, a); });
    return p;
  }

  // Runs `f` as a task and steps frames until it returns.
  Json run(const std::function<Json()>& f, int frames = 3000) {
    // The task fills `out` when `f` returns. If the frame budget runs out first, the test is
    // marked failed and null is returned, so the caller goes on with a null result.
    std::optional<Json> out;
    morvane::SYNC([&] { out = f(); });
    EXPECT_TRUE(rig.stepUntil([&] { return out.has_value(); }, frames)) << "the task never ended";
    return out.value_or(Json());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rig.rt.engine.step();
  }
  std::string error(const Json& r) { return r.value("error", ""); }

  // A joined room of 50 users owned by `owner`.
  std::string openRoom(Player& owner) {
    const Json r = run([&] { return owner.net->joinGame(owner.tessel->hooks.playerUid(), std::nullopt, 50); });
    // The default is picked so that a reply without the flag fails the check: `true` where success
    // is expected, `false` where an error is. The other tests follow the same pattern.
    EXPECT_FALSE(r.value("isError", true)) << r.dump();
    return r.value("rid", "");
  }
  Json info(Player& p) { return run([&] { return p.tessel->getRoomInfo(true).value_or(Json()); }); }
};

using RoomWrapper = RoomRig;
using RoomLayer = RoomRig;

// ------------------------------------------------------------------ wrapper

TEST_F(RoomWrapper, LooksUpAtFirstConnectAndThenOnlyAfterAnHour) {
  Player& p = player("7");
  auto& wall = rig.rt.engine.wall();
  const double t0 = wall.now();
  EXPECT_FALSE(run([&] { return p.tessel->connect("7"); }).value("isError", true));
  EXPECT_EQ(p.tessel->timeLookup, t0);
  EXPECT_EQ(p.tessel->host, "127.0.0.1");
  run([&] { return p.tessel->disconnect(); });

  wall.advance(600);
  // From here a lookup would answer with another address, so an unchanged `host` shows that none
  // was made.
  rig.server.switches().setFault("lookup", {.kind = Fault::Kind::Body, .body = R"({"address":"127.0.0.9"})"});
  EXPECT_FALSE(run([&] { return p.tessel->connect("7"); }).value("isError", true));
  EXPECT_EQ(p.tessel->timeLookup, t0) << "no lookup ten minutes later";
  EXPECT_EQ(p.tessel->host, "127.0.0.1");
  run([&] { return p.tessel->disconnect(); });

  // 600 + 3060 = 3660 seconds since the first lookup, just past the hour, so this connect asks
  // again and takes the new address. It still succeeds because the client talks to the hub,
  // whatever `host` says.
  wall.advance(3060);
  EXPECT_FALSE(run([&] { return p.tessel->connect("7"); }).value("isError", true));
  EXPECT_EQ(p.tessel->timeLookup, t0 + 3660);
  EXPECT_EQ(p.tessel->host, "127.0.0.9");
  // Connected already: nothing is asked.
  EXPECT_FALSE(run([&] { return p.tessel->connect("7"); }).value("isError", true));
}

TEST_F(RoomWrapper, LookupFailuresEndTheConnectAndKeepTheLookupDue) {
  Player& p = player("7");
  struct Case {
    std::string body;  // the lookup's reply; "" for a closed port
    std::string error;
  };
  // An empty body stands for a port where nobody listens. The other replies are valid JSON whose
  // address is absent, carries a path or isn't a string, and all three count as missing.
  const std::vector<Case> cases{
      {"", "lookup_connection_refused"},
      {R"({"host":"127.0.0.1"})", "lookup_address_missing"},
      {R"({"address":"127.0.0.1/../x"})", "lookup_address_missing"},
      {R"({"address":["127.0.0.1"]})", "lookup_address_missing"},
  };
  for (const Case& c : cases) {
    morvane::APP().url.lookup = c.body.empty() ? "http://127.0.0.1:1/" : rig.server.origin() + "/";
    rig.server.switches().setFault("lookup", {.kind = Fault::Kind::Body, .body = c.body});
    const Json r = run([&] { return p.tessel->connect("7"); });
    EXPECT_TRUE(r.value("isError", false)) << c.body;
    EXPECT_EQ(error(r), c.error) << c.body;
    // A failed lookup leaves the time at 0, so the next connect has to look up again. That is also
    // what lets one player run through all the cases.
    EXPECT_EQ(p.tessel->timeLookup, 0) << c.body;
    EXPECT_FALSE(p.tessel->isConnected());
    EXPECT_FALSE(r.contains("opt")) << "the query carries the key";
  }
  const Json refused = [&] {
    morvane::APP().url.lookup = "http://127.0.0.1:1/";
    return run([&] { return p.tessel->connect("7"); });
  }();
  // The reply brings its own text for the player: the battle server is under maintenance, try
  // again shortly. The title says that the server can't be reached.
  EXPECT_EQ(refused.value("errorMsg", ""), "對戰伺服器維修中，請稍候再試");
  EXPECT_EQ(refused.value("errorTitle", ""), "無法連線對戰伺服器");

  // Offline with no lookup due.
  morvane::APP().url.lookup = rig.server.origin() + "/";
  rig.server.switches().clearFaults();
  // One successful connect records a fresh lookup time. The offline attempt below therefore skips
  // the lookup, and its error comes from the connect itself rather than from a refused lookup.
  run([&] { return p.tessel->connect("7"); });
  run([&] { return p.tessel->disconnect(); });
  eng::net::setConnection({.isConnected = false, .isMobile = true});
  const Json offline = run([&] { return p.tessel->connect("7"); });
  EXPECT_EQ(error(offline), "no_connection");
  EXPECT_EQ(offline.value("isWifi", true), false);
}

TEST_F(RoomWrapper, DeadRoomServerFailsTheConnectWithItsCode) {
  Player& p = player("7", false);
  // The lookup succeeds and names a port where nobody listens, so the failure comes from the room
  // connection and carries a numeric code.
  rig.server.switches().setFault("lookup", {.kind = Fault::Kind::Body, .body = R"({"address":"127.0.0.1:1"})"});
  const Json r = run([&] { return p.tessel->connect("7"); });
  EXPECT_TRUE(r.value("isError", false));
  EXPECT_EQ(r.value("code", 0), eng::rooms::kConnectionLost);
  EXPECT_FALSE(p.tessel->isConnected());
  EXPECT_FALSE(p.tessel->shouldConnected);
}

TEST_F(RoomWrapper, JoinCreatesARoomOfTheGivenSizeOwnedByTheUser) {
  Player& owner = player("7");
  const std::string rid = openRoom(owner);
  ASSERT_FALSE(rid.empty());
  EXPECT_TRUE(owner.tessel->isJoinRoom);
  EXPECT_EQ(owner.tessel->rid, rid);
  EXPECT_EQ(info(owner)["data"]["owner"], "7");
  // 49 more fit, the 51st is refused and left disconnected.
  for (int i = 100; i < 149; ++i) {
    // The owner takes one of the 50 places and these guests, 100 to 148, take the other 49.
    Player& guest = player(std::to_string(i));
    const Json r = run([&] { return guest.net->joinGame(std::to_string(i), rid, std::nullopt); });
    ASSERT_FALSE(r.value("isError", true)) << i << r.dump();
  }
  EXPECT_EQ(info(owner)["data"]["joinedUsersTable"].size(), 50u);
  Player& late = player("200");
  const Json full = run([&] { return late.net->joinGame("200", rid, std::nullopt); });
  EXPECT_EQ(error(full), "room_is_full");
  EXPECT_FALSE(late.tessel->isConnected());
  EXPECT_EQ(late.net->rid, "") << "nothing kept from a failed join";
  // `on_self_enter_game` also fires for a failed join, with the error in its argument, so a
  // handler has to check for it. The call is looked for some frames after `joinGame` has returned.
  frames(2);
  ASSERT_EQ(late.argsOf("on_self_enter_game").size(), 1u);
  EXPECT_EQ(late.argsOf("on_self_enter_game")[0].value("error", ""), "room_is_full");
}

TEST_F(RoomWrapper, JoinRefusalsAndProgrammingErrors) {
  Player& owner = player("7");
  const std::string rid = openRoom(owner);
  EXPECT_FALSE(run([&] { return owner.tessel->deleteRoom(); }).value("isError", true));

  Player& guest = player("8");
  // The service tells a deleted room from an id it never had, and either refusal leaves the guest
  // disconnected.
  EXPECT_EQ(error(run([&] { return guest.tessel->join("8", rid, std::nullopt); })), "room_is_deleted");
  EXPECT_FALSE(guest.tessel->isConnected());
  EXPECT_EQ(error(run([&] { return guest.tessel->join("8", "NoSuchRoom000000", std::nullopt); })), "room_not_found");
  EXPECT_FALSE(guest.tessel->isConnected());

  // Catches the error inside the task, where `join` raises it, and hands its text out through
  // `what`. Misuse raises an error, whereas a refusal by the service comes back as a result with
  // `isError`.
  const auto raised = [&](std::string u, std::optional<std::string> r) {
    std::string what;
    run([&] {
      what = morvane::testing::errorOf([&] { guest.tessel->join(u, r, std::nullopt); });
      return Json();
    });
    return what;
  };
  EXPECT_EQ(raised("", "x"), "[tesselEx] uid 不能為空值");
  // The wrapper's `join` insists on a room id. Creating a room when none is given is the work of
  // `joinGame` in the layer above.
  EXPECT_EQ(raised("8", std::nullopt), "[tesselEx] rid 不能為空值");

  // A create the service refuses (an unknown policy) fails as such and disconnects.
  guest.tessel->hooks.roomPolicy = [] { return "none"; };
  const Json refused = run([&] { return guest.net->joinGame("8", std::nullopt, 2); });
  EXPECT_EQ(error(refused), "create_room_failed");
  EXPECT_FALSE(guest.tessel->isConnected());
}

TEST_F(RoomWrapper, TwoWaitingTasksEachGetTheirOwnAnswer) {
  Player& owner = player("7");
  openRoom(owner);
  std::optional<Json> locked, infoAnswer;
  // Both tasks start before any frame is stepped, so two requests wait at once. Each answer must
  // reach the task that asked for it, which the `name` checks confirm. The info already contains
  // the seat, so the lock was applied before it was read.
  morvane::SYNC([&] { locked = owner.net->lock(Json{{"host", seat("7")}}); });
  morvane::SYNC([&] { infoAnswer = owner.tessel->getRoomInfo(true); });
  ASSERT_TRUE(rig.stepUntil([&] { return locked && infoAnswer; }, 60));
  EXPECT_EQ(locked->value("name", ""), "lock");
  EXPECT_FALSE(locked->value("isError", true));
  EXPECT_EQ(infoAnswer->value("name", ""), "getRoomInfo");
  EXPECT_EQ((*infoAnswer)["data"]["propertyTable"]["host"], seat("7"));
}

TEST_F(RoomWrapper, LookupsOfTwoConnectsShareTheHttpSlotInTurn) {
  Player& a = player("7");
  Player& b = player("8");
  std::optional<Json> ra, rb;
  // Neither connect has finished its lookup when the other starts. Both have to succeed, so the
  // second lookup must wait for its turn rather than fail.
  morvane::SYNC([&] { ra = a.tessel->connect("7"); });
  morvane::SYNC([&] { rb = b.tessel->connect("8"); });
  ASSERT_TRUE(rig.stepUntil([&] { return ra && rb; }, 600));
  EXPECT_FALSE(ra->value("isError", true)) << ra->dump();
  EXPECT_FALSE(rb->value("isError", true)) << rb->dump();
  EXPECT_GT(b.tessel->timeLookup, 0);
}

TEST_F(RoomWrapper, WaitEndsAtItsDeadlineAndAtOnceOnADrop) {
  // A port that accepts and never answers: the connect's wait ends after expire.http.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the system for a free one, and `getsockname` reads back which it gave.
  // `listen` alone is enough for a client to connect: the kernel completes the handshake without
  // an `accept`, and then no answer ever comes.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string address = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  rig.server.switches().setFault("lookup", {.kind = Fault::Kind::Body, .body = Json{{"address", address}}.dump()});
  Player& silent = player("9", false);
  std::optional<Json> r;
  double started = 0;
  morvane::SYNC([&] {
    // Taken inside the task, so the measured span starts right before the connect. It must reach
    // `expire.http` and may exceed it by less than 1000 ms, which leaves room for the lookup and
    // the frame steps.
    started = rig.rt.engine.nowMs();
    r = silent.tessel->connect("9");
  });
  ASSERT_TRUE(rig.stepUntil([&] { return r.has_value(); }, 2000));
  EXPECT_EQ(error(*r), "room_timeout");
  EXPECT_GE(rig.rt.engine.nowMs() - started, morvane::APP().expire.http);
  EXPECT_LT(rig.rt.engine.nowMs() - started, morvane::APP().expire.http + 1000);
  EXPECT_FALSE(silent.tessel->isWaiting);
  EXPECT_EQ(silent.tessel->getConnectionState(true), "disconnected");
  ::close(fd);

  // A drop while a request waits ends it in the next frame.
  Player& owner = player("7");
  openRoom(owner);
  std::optional<Json> locked;
  morvane::SYNC([&] { locked = owner.tessel->lock(Json{{"host", seat("7")}}); });
  frames(1);
  eng::net::setConnection({.isConnected = false});
  // Three frames are far less than the deadline, so the waiting request must have been ended by
  // the drop itself.
  ASSERT_TRUE(rig.stepUntil([&] { return locked.has_value(); }, 3));
  EXPECT_EQ(error(*locked), "room_disconnected");
  frames(2);
  EXPECT_EQ(owner.argsOf("on_self_recovery").size(), 1u);
}

// ------------------------------------------------------------------ room layer

TEST_F(RoomLayer, BarrCleansCutsAndFillsTheSender) {
  Player& owner = player("7");
  Player& guest = player("8");
  const std::string rid = openRoom(owner);
  run([&] { return guest.net->joinGame("8", rid, std::nullopt); });
  // 40 characters of 3 bytes each make 120 bytes. The expected text is the first 90 bytes, so the
  // default limit is 30 characters, and the cut falls between characters.
  std::string chinese;
  for (int i = 0; i < 40; ++i) chinese += "字";
  const Json user{{"uid", "8"}, {"name", "阿八"}, {"fbid", "123"}, {"avatar", {{"code", "user_3"}}}};
  struct Case {
    BarrOptions options;
    std::optional<Json> sent;  // none: nothing goes out
  };
  std::vector<Case> cases;
  // Nothing remains once line breaks, the tab and the emoji are removed, and an empty message
  // isn't sent.
  cases.push_back({BarrOptions{.msg = "\n\r\t😀👍\n"}, std::nullopt});
  cases.push_back({BarrOptions{.msg = chinese}, Json{{"action", "barr"}, {"uid", "8"}, {"msg", chinese.substr(0, 90)}}});
  // Cleaning comes before cutting: the text first becomes "abcd" and the limit of 3 leaves "abc".
  // Cutting first would have kept only "ab". The limit travels with the message, and the nested
  // avatar is reduced to its code.
  cases.push_back({BarrOptions{.msg = "a\tb\nc😀d", .user = user, .limit = 3},
                   Json{{"action", "barr"}, {"uid", "8"}, {"name", "阿八"}, {"fbid", "123"}, {"avatar", "user_3"},
                        {"limit", 3}, {"msg", "abc"}}});
  // A value in `fields` wins over the one taken from the user: `uid` goes out as "0", while name,
  // fbid and avatar still come from the user.
  cases.push_back({BarrOptions{.msg = "歡迎", .user = user, .fields = {{"uid", "0"}, {"bubble", "radio"}}},
                   Json{{"uid", "0"}, {"bubble", "radio"}, {"action", "barr"}, {"name", "阿八"}, {"fbid", "123"},
                        {"avatar", "user_3"}, {"msg", "歡迎"}}});
  for (auto& c : cases) {
    owner.calls.clear();
    guest.net->barr(c.options);
    frames(4);
    const auto got = owner.argsOf("on_cmd_received");
    if (!c.sent) {
      EXPECT_TRUE(got.empty()) << c.options.msg;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.options.msg;
    Json data = got[0]["data"];
    // `_from` isn't among the fields passed to `barr`; it is checked here and removed so that the
    // rest can be compared as a whole.
    EXPECT_EQ(data["_from"], "8");
    data.erase("_from");
    EXPECT_EQ(plain(data), plain(*c.sent));
  }
}

TEST_F(RoomLayer, AnswerPublishesTheSeatsListAndStageAnswersStayLocal) {
  Player& owner = player("7");
  Player& guest = player("8");
  const std::string rid = openRoom(owner);
  run([&] { return guest.net->joinGame("8", rid, std::nullopt); });
  ASSERT_FALSE(run([&] { return guest.net->lock(Json{{"pb", seat("8")}}); }).value("isError", true));
  frames(4);
  // Joining and locking the seat have already caused callbacks; they are dropped so the counts
  // below start from zero.
  owner.calls.clear();
  guest.match.record = Json{{"mode", "pvf"}, {"pa", seat("7")}, {"pb", seat("8")}, {"aa", Json::array()},
                            {"ab", Json::array({Json::array({1, 3}), Json::array({2, 5})})}};
  // The third argument is a position counted from 1, and the other two numbers form the entry: [1,
  // 4] becomes the third item. It goes into the working copy `au` and out to the room, while `ab`
  // keeps its two items.
  guest.net->answer("8", 1, 3, 4);
  frames(4);
  const Json three = Json::array({Json::array({1, 3}), Json::array({2, 5}), Json::array({1, 4})});
  EXPECT_EQ(guest.match.get("au"), three);
  EXPECT_EQ(guest.match.get("ab").size(), 2u) << "the local list follows the room";
  EXPECT_EQ(guest.match.get("aa"), Json::array());
  const auto changes = owner.argsOf("on_room_info_changed");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]["data"]["ab"], three);
  EXPECT_EQ(changes[0]["owner"], "8");
  // Only the list of the answering player's own seat is published.
  EXPECT_FALSE(changes[0]["data"].contains("aa"));

  // A hole travels as null; a user without a seat publishes nothing.
  guest.net->answer("8", 2, 5, 1);
  guest.net->answer("9", 2, 1, 1);
  frames(4);
  ASSERT_EQ(owner.argsOf("on_room_info_changed").size(), 2u);
  EXPECT_EQ(owner.argsOf("on_room_info_changed")[1]["data"]["ab"][3], nullptr);

  // Stage mode: `aa` becomes the copy, the room hears nothing.
  owner.calls.clear();
  guest.match.record = Json{{"mode", "pve"}, {"pa", seat("8")}, {"aa", Json::array({Json::array({1, 2})})}};
  guest.net->answer("8", 3, 2, 2);
  frames(4);
  EXPECT_EQ(guest.match.get("aa"), Json::array({Json::array({1, 2}), Json::array({3, 2})}));
  EXPECT_EQ(guest.match.get("au"), guest.match.get("aa"));
  EXPECT_TRUE(owner.argsOf("on_room_info_changed").empty());
}

TEST_F(RoomLayer, GiveupNoresponseAndRematchWriteTheRecordAndTheRoom) {
  Player& owner = player("7");
  Player& guest = player("8");
  const std::string rid = openRoom(owner);
  run([&] { return guest.net->joinGame("8", rid, std::nullopt); });
  ASSERT_FALSE(run([&] { return owner.net->lock(Json{{"host", seat("7")}}); }).value("isError", true));
  ASSERT_FALSE(run([&] { return guest.net->lock(Json{{"pb", seat("8")}}); }).value("isError", true));
  frames(4);
  const auto lastChange = [&] {
    const auto c = owner.argsOf("on_room_info_changed");
    return c.empty() ? Json() : c.back()["data"];
  };
  owner.match.record = Json{{"mode", "live"}, {"host", seat("7")}, {"pb", seat("8")}};
  guest.match.record = owner.match.record;
  // The role comes from the seat that holds the player's uid in the record: "7" is `host` and "8"
  // is `pb`, which gives the field names `host_rematch` and `pb_rematch`.
  owner.net->rematch();
  guest.net->rematch();
  frames(4);
  EXPECT_EQ(owner.match.get("host_rematch"), 1);
  EXPECT_EQ(guest.match.get("pb_rematch"), 1);
  EXPECT_EQ(lastChange().value("host_rematch", 0), 1);
  EXPECT_EQ(lastChange().value("pb_rematch", 0), 1);

  int settled = 0;
  // The continuation runs once the room has answered, not when the claim is sent, and the mark
  // appears in the record by then.
  guest.net->giveup([&] { ++settled; });
  EXPECT_FALSE(guest.match.record.contains("giveup")) << "the record waits for the room";
  EXPECT_EQ(settled, 0);
  frames(4);
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(guest.match.get("giveup"), "8");
  EXPECT_EQ(lastChange().value("giveup", ""), "8");
  EXPECT_FALSE(lastChange().contains("noresponse"));
  // One claim per match: a later one only runs its continuation.
  owner.calls.clear();
  // The record already holds `giveup`, so the match is decided: the count goes from 1 to 2, but
  // neither the record nor the room changes.
  guest.net->noresponse("both", [&] { ++settled; });
  frames(4);
  EXPECT_EQ(settled, 2);
  EXPECT_EQ(guest.match.get("giveup"), "8");
  EXPECT_EQ(guest.match.get("noresponse"), nullptr);
  EXPECT_TRUE(owner.argsOf("on_room_info_changed").empty());

  // Without a role nothing goes out; a stage give-up stays local.
  owner.calls.clear();
  // "8" holds no seat in this record, so there is no role to build a field name from.
  guest.match.record = Json{{"mode", "live"}, {"host", seat("7")}};
  guest.net->rematch();
  guest.match.record = Json{{"mode", "pve"}};
  guest.net->giveup();
  frames(4);
  EXPECT_EQ(guest.match.get("giveup"), "8");
  EXPECT_TRUE(owner.argsOf("on_room_info_changed").empty());
}

// A duel room: "7" holds pa (the owner), "8" holds pb; both records name the seats.
struct EndClaim : RoomLayer {
  // The base class is complete before these members are initialised, so `player` can already use
  // the hub and the rig.
  Player& a = player("7");
  Player& b = player("8");
  EndClaim() {
    // Has to come before the room is opened, because a new room takes its policy from the match
    // mode.
    a.match.record = Json{{"mode", "pvf"}};
    const std::string rid = openRoom(a);
    run([&] { return b.net->joinGame("8", rid, std::nullopt); });
    EXPECT_FALSE(run([&] { return a.net->lock(Json{{"pa", seat("7")}}); }).value("isError", true));
    EXPECT_FALSE(run([&] { return b.net->lock(Json{{"pb", seat("8")}}); }).value("isError", true));
    for (Player* p : {&a, &b}) p->match.record = Json{{"mode", "pvf"}, {"pa", seat("7")}, {"pb", seat("8")}};
    frames(4);
  }
  // Both helpers give null for an absent mark, so a player's record and the room's table can be
  // compared directly.
  static Json marks(const Player& p) { return Json{{"giveup", p.match.get("giveup")}, {"noresponse", p.match.get("noresponse")}}; }
  Json roomMarks(Player& p) {
    // Asks the room through `p`, so `p` must be connected. Tests with "8" offline ask through "7".
    const Json t = run([&] { return p.net->getRoomInfo(true).value_or(Json()); })["data"]["propertyTable"];
    return Json{{"giveup", t.value("giveup", Json())}, {"noresponse", t.value("noresponse", Json())}};
  }
};

using RoomEndClaim = EndClaim;

TEST_F(RoomEndClaim, OfTwoClaimsInOneFrameOneHoldsAndBothRecordsTakeIt) {
  using Claim = std::function<void(Net&, const std::string& other, std::function<void()>)>;
  // A wait for both answers ends naming both sides (the room takes that from any player).
  const Claim wait = [](Net& n, const std::string&, auto done) { n.noresponse("both", done); };
  const Claim leave = [](Net& n, const std::string&, auto done) { n.giveup(done); };
  const struct {
    const char* name;
    Claim first, second;
  } races[] = {{"both waits end", wait, wait}, {"a give-up against a no-response", leave, wait}};
  for (const auto& race : races)
    for (bool aFirst : {true, false}) {
      SCOPED_TRACE(std::string(race.name) + (aFirst ? ", 7 first" : ", 8 first"));
      for (Player* p : {&a, &b}) {
        // A record that still holds `giveup` would turn the next claim into a mere continuation
        // call, so each round starts without marks here and in the room.
        p->match.record.erase("giveup");
        p->match.record.erase("noresponse");
      }
      a.net->setRoomInfo(Json::object(), {"giveup", "noresponse"});  // the next game start
      frames(4);
      int settled = 0;
      Player& one = aFirst ? a : b;
      Player& two = aFirst ? b : a;
      race.first(*one.net, two.tessel->hooks.playerUid(), [&] { ++settled; });
      // No frame passes between the two calls, so neither player can know of the other's claim
      // when it makes its own.
      race.second(*two.net, one.tessel->hooks.playerUid(), [&] { ++settled; });
      EXPECT_FALSE(a.match.record.contains("giveup")) << "no record takes a mark before the room answers";
      // Both continuations must run, also that of the player whose claim lost.
      ASSERT_TRUE(rig.stepUntil([&] { return settled == 2; }, 600));
      const Json room = roomMarks(a);
      EXPECT_EQ(marks(a), room);
      EXPECT_EQ(marks(b), room);
      // A claim puts the claimant's own uid into `giveup`, for a no-response as well. If "7" says
      // "both" first, the room holds giveup "7" and noresponse "both", and the claim by "8"
      // changes nothing.
      EXPECT_EQ(room["giveup"], one.tessel->hooks.playerUid()) << "the claim the room took first";
      EXPECT_FALSE(a.net->hasPendingSilence() || b.net->hasPendingSilence());
    }
}

TEST_F(RoomEndClaim, ARefusedClaimAdoptsTheRoomsMarksAlsoWithoutANotification) {
  // Writes the marks straight into the room, past the claim logic, so that "8" has to run into a
  // decision it didn't make.
  ASSERT_FALSE(run([&] { return a.net->lock(Json{{"giveup", "7"}, {"noresponse", "both"}}); }).value("isError", true));
  frames(4);
  // Seen in the notification.
  b.net->noresponse("7");
  frames(6);
  // Had its own claim held, "8" would show giveup "8" and noresponse "7". The room's marks take
  // the place of both.
  EXPECT_EQ(marks(b), (Json{{"giveup", "7"}, {"noresponse", "both"}}));
  EXPECT_FALSE(b.net->hasPendingSilence());
  // A device that missed the notification asks the room.
  Player& late = player("9");
  late.match.record = Json{{"mode", "pvf"}, {"pa", seat("7")}, {"pb", seat("8")}};
  run([&] { return late.net->joinGame("9", a.net->rid, std::nullopt); });
  late.net->giveup();
  frames(10);
  EXPECT_EQ(marks(late), (Json{{"giveup", "7"}, {"noresponse", "both"}}));
}

TEST_F(RoomEndClaim, NamingAMemberTheRoomStillHearsMarksNothingUntilItIsGone) {
  int settled = 0;
  // "7" is still connected, so the room turns the claim down. The continuation must not run then,
  // since it would end a match that goes on.
  b.net->noresponse("7", [&] { ++settled; });
  ASSERT_TRUE(rig.stepUntil([&] { return !b.net->isClaiming(); }, 600));
  frames(4);
  EXPECT_EQ(settled, 0) << "the match goes on";
  EXPECT_EQ(marks(b), (Json{{"giveup", nullptr}, {"noresponse", nullptr}}));
  EXPECT_FALSE(b.net->hasPendingSilence());
  EXPECT_EQ(roomMarks(b), (Json{{"giveup", nullptr}, {"noresponse", nullptr}}));
  // Once "7" is gone from the room, the same claim holds.
  a.tessel->testAbnormalDisconnect();
  // Gives the room time to notice that "7" is gone; the claim repeated after it is otherwise the
  // same.
  frames(4);
  b.net->noresponse("7", [&] { ++settled; });
  ASSERT_TRUE(rig.stepUntil([&] { return settled == 1; }, 600));
  EXPECT_EQ(marks(b), (Json{{"giveup", "8"}, {"noresponse", "7"}}));
  EXPECT_EQ(roomMarks(b), marks(b));
}

TEST_F(RoomEndClaim, AnOfflineDeviceRecordsItsOwnSilenceAndClaimsItAfterTheRejoin) {
  b.tessel->testAbnormalDisconnect();
  frames(4);
  ASSERT_FALSE(b.net->isConnected());
  int settled = 0;
  // Offline, a device can't tell whether the opponent is silent. The claim names "7", yet the
  // record blames "8" itself, and the continuation runs without waiting for a frame.
  b.net->noresponse("7", [&] { ++settled; });
  EXPECT_EQ(settled, 1) << "settled at once";
  EXPECT_EQ(marks(b), (Json{{"giveup", "8"}, {"noresponse", "8"}}));
  EXPECT_TRUE(b.net->hasPendingSilence());
  EXPECT_EQ(roomMarks(a)["giveup"], nullptr) << "nothing reached the room";
  // The rejoin hands in the silence kept while offline: the pending flag clears and the room then
  // holds the same marks.
  EXPECT_FALSE(run([&] { return b.net->rejoin(); }).value("isError", true));
  EXPECT_FALSE(b.net->hasPendingSilence());
  EXPECT_EQ(roomMarks(a), (Json{{"giveup", "8"}, {"noresponse", "8"}}));

  // Marks the room took meanwhile stand: the rejoining device adopts them.
  a.net->setRoomInfo(Json::object(), {"giveup", "noresponse"});
  frames(4);
  b.match.record.erase("giveup");
  b.tessel->testAbnormalDisconnect();
  frames(4);
  b.net->giveup();
  EXPECT_EQ(marks(b), (Json{{"giveup", "8"}, {"noresponse", "8"}}));
  // Without `giveup` in its record, "7" can claim again, and with "8" out of the room the claim
  // holds as giveup "7", noresponse "8". On its return "8" gives up its own 8/8 for these.
  a.match.record.erase("giveup");
  a.net->noresponse("8");
  frames(6);
  EXPECT_FALSE(run([&] { return b.net->rejoin(); }).value("isError", true));
  EXPECT_EQ(marks(b), (Json{{"giveup", "7"}, {"noresponse", "8"}}));
  EXPECT_EQ(roomMarks(a), marks(b));
}

TEST_F(RoomEndClaim, AClaimWithoutAnswerTakesTheMarksSeenElseTheOwnSilence) {
  // What the service sends to "8" arrives only after the claim's deadline.
  const double late = morvane::APP().expire.http + 2000;
  const auto unanswered = [&](const std::function<void()>& claim) {
    hub.setDelay("8", late);
    claim();
    const double start = rig.rt.engine.nowMs();
    ASSERT_TRUE(rig.stepUntil([&] { return !b.net->isClaiming(); }, 2000));
    // The clock is read after the claim was sent, so the span may come out short by about a frame
    // of 16.7 ms; the 20 ms allow for that.
    EXPECT_GE(rig.rt.engine.nowMs() - start, morvane::APP().expire.http - 20);
    hub.setDelay("8", 0);
    // Used only to let time pass, so its result is ignored. Without it the delayed messages would
    // arrive in the middle of the next scenario.
    rig.stepUntil([&] { return rig.rt.engine.nowMs() - start > late + 200; }, 2000);  // the late ones arrive
  };
  // Nothing seen: the own silence, although the room took the claim.
  unanswered([&] { b.net->noresponse("both"); });
  EXPECT_EQ(marks(b), (Json{{"giveup", "8"}, {"noresponse", "8"}}));
  // The device can't know that the room accepted its claim. It keeps its own silence as pending,
  // so for now its record (8/8) differs from the room's (8/both).
  EXPECT_TRUE(b.net->hasPendingSilence());
  EXPECT_EQ(roomMarks(a), (Json{{"giveup", "8"}, {"noresponse", "both"}}));

  // The room's table seen before the deadline: those marks.
  a.net->setRoomInfo(Json::object(), {"giveup", "noresponse"});
  frames(4);
  for (Player* p : {&a, &b}) p->match.record.erase("giveup");
  a.net->noresponse("both");
  frames(6);
  // The notification has shown "8" the marks by now. Removing `giveup` from its record lets it
  // claim again, so what it ends up with comes from the table it saw and not from an earlier mark.
  b.match.record.erase("giveup");
  unanswered([&] { b.net->giveup(); });
  EXPECT_EQ(marks(b), (Json{{"giveup", "7"}, {"noresponse", "both"}}));
}

TEST_F(RoomLayer, NewRoomsTakeTheMatchModesPolicyAlsoWhileBotsPlayLocally) {
  Player& owner = player("7");
  Player& guest = player("8");
  owner.match.record = Json{{"mode", "pvf"}};
  morvane::loadBot();
  morvane::APP().env = "local";
  // A registered bot together with the "local" environment makes the bots play locally, and the
  // policy must still follow the match mode.
  morvane::BOT().add("p1", std::make_shared<morvane::Bot>());
  EXPECT_EQ(owner.tessel->hooks.roomPolicy(), "pvf");
  const std::string rid = openRoom(owner);
  ASSERT_FALSE(rid.empty()) << "the service knows no relaxed policy";
  run([&] { return guest.net->joinGame("8", rid, std::nullopt); });
  // The refusal shows which policy the room really got: under "pvf" a guest can't take `pa`, but
  // `pb` is open to it.
  EXPECT_TRUE(run([&] { return guest.net->lock(Json{{"pa", seat("8")}}); }).value("isError", false))
      << "duel seat pa is the owner's";
  EXPECT_FALSE(run([&] { return guest.net->lock(Json{{"pb", seat("8")}}); }).value("isError", true));
}

TEST_F(RoomLayer, LoadingTheLayerLoadsTheBotsOnce) {
  ASSERT_FALSE(morvane::globals().peek("_BOT"));
  morvane::Net& net = morvane::loadNet();
  EXPECT_EQ(&morvane::NET(), &net);
  ASSERT_TRUE(morvane::globals().peek("_BOT"));
  morvane::BotRegistry& bots = morvane::BOT();
  // Only the layer is unset, so the second load builds it again and finds the bots in place. The
  // same address shows that they weren't replaced.
  morvane::globals().global_unset("_NET");
  morvane::loadNet();
  EXPECT_EQ(&morvane::BOT(), &bots) << "a loaded registry is kept";
}

TEST_F(RoomLayer, KickOfAnAudienceMemberRemovesNoSeat) {
  Player& owner = player("7");
  Player& guest = player("8");
  const std::string rid = openRoom(owner);
  run([&] { return guest.net->joinGame("8", rid, std::nullopt); });
  owner.match.record = Json{{"mode", "live"}, {"host", seat("7")}, {"pa", seat("8")}};
  // "30" holds no seat in the record. The kick is recorded in `banUserList` and announced to the
  // room, but there is no seat to clear, so the room's table stays as it is.
  owner.net->kick("30", "觀眾");
  frames(4);
  EXPECT_EQ(owner.match.get("banUserList"), (Json{{"30", true}}));
  const auto msgs = guest.argsOf("on_cmd_received");
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0]["data"]["action"], "kick");
  EXPECT_EQ(msgs[0]["data"]["who"], "30");
  EXPECT_EQ(msgs[0]["data"]["_from"], "7");
  EXPECT_TRUE(guest.argsOf("on_room_info_changed").empty());
}

TEST_F(RoomLayer, ForgedSenderIsReplacedAndCommandRecordsQueueOneLocalCopy) {
  Player& owner = player("7");
  Player& guest = player("8");
  const std::string rid = openRoom(owner);
  run([&] { return guest.net->joinGame("8", rid, std::nullopt); });
  // Raw text past the layer, claiming another sender.
  guest.tessel->sendChat(R"({"action":"kick","uid":"7","_from":"7","who":"7"})");
  // Text that isn't JSON still reaches the handlers, only without `data`, so a handler must check
  // for that field before reading it.
  guest.tessel->sendChat("not json");
  frames(4);
  auto msgs = owner.argsOf("on_cmd_received");
  ASSERT_EQ(msgs.size(), 2u);
  // The sender field written into the text is overwritten with the real sender, while `uid` passes
  // through. Code that needs to know who sent a message has to read `_from`.
  EXPECT_EQ(msgs[0]["data"]["_from"], "8");
  EXPECT_EQ(msgs[0]["data"]["uid"], "7") << "uid stays as sent";
  EXPECT_FALSE(msgs[1].contains("data"));

  owner.calls.clear();
  morvane::CMD().clear();
  // The fields with a leading underscore steer the sending. They are missing from the queued copy,
  // which gains the sender's `uid` instead.
  guest.net->send(Json{{"action", "chat"}, {"msg", "hi"}, {"_to", "others"}, {"_cmd", true}, {"_status", 1}});
  frames(4);
  ASSERT_EQ(morvane::CMD().pending().size(), 1u);
  EXPECT_EQ(plain(morvane::CMD().pending()[0]->data), plain(Json{{"action", "chat"}, {"msg", "hi"}, {"uid", "8"}}));
  msgs = owner.argsOf("on_cmd_received");
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0]["data"]["uid"], "8");
}

TEST_F(RoomLayer, Rejoin) {
  Player& owner = player("7");
  Player& p = player("8");
  const std::string rid = openRoom(owner);
  EXPECT_EQ(error(run([&] { return p.net->rejoin(); })), "rejoin_failed") << "nothing kept: no try";
  // Still 0, so the call failed without even looking up a server.
  EXPECT_EQ(p.tessel->timeLookup, 0);
  run([&] { return p.net->joinGame("8", rid, std::nullopt); });
  // Connected: at once.
  EXPECT_FALSE(run([&] { return p.net->rejoin(); }, 2).value("isError", true));

  // Offline: tries again until the network is back; the drop itself started one recovery only.
  eng::net::setConnection({.isConnected = false});
  frames(3);
  EXPECT_EQ(p.argsOf("on_self_recovery").size(), 1u);
  std::optional<Json> back;
  morvane::SYNC([&] { back = p.net->rejoin(); });
  // 120 frames of 16.7 ms are about 2 seconds, so the tries lie roughly half a second apart.
  frames(120);  // about four tries
  EXPECT_FALSE(back.has_value());
  EXPECT_TRUE(p.net->isRejoin);
  // Back online, and dropped again the moment a try has connected: no second recovery.
  eng::net::setConnection({.isConnected = true});
  ASSERT_TRUE(rig.stepUntil([&] { return p.tessel->isConnected(); }, 120));
  // The drop hits while the rejoin is still running. It must stay part of that rejoin: a second
  // `on_self_recovery` could start another one beside it.
  eng::net::setConnection({.isConnected = false});
  frames(40);
  EXPECT_EQ(p.argsOf("on_self_recovery").size(), 1u);
  EXPECT_FALSE(back.has_value());
  eng::net::setConnection({.isConnected = true});
  ASSERT_TRUE(rig.stepUntil([&] { return back.has_value(); }, 120));
  EXPECT_FALSE(back->value("isError", true)) << back->dump();
  EXPECT_FALSE(p.net->isRejoin);
  EXPECT_TRUE(p.tessel->isJoinRoom);
  EXPECT_EQ(p.argsOf("on_self_recovery").size(), 1u);

  // Another error ends it at once.
  run([&] { return p.tessel->disconnect(); });
  const double start = rig.rt.engine.nowMs();
  EXPECT_EQ(error(run([&] { return p.net->rejoin("8", "NoSuchRoom000000"); })), "room_not_found");
  // A lost network is worth another try, a missing room isn't. Well under a second shows that no
  // series of tries took place.
  EXPECT_LT(rig.rt.engine.nowMs() - start, 1000);
}

TEST_F(RoomLayer, TestDisconnectStartsTheRecoveryThatRejoinsTheRoom) {
  Player& owner = player("7");
  Player& p = player("8");
  const std::string rid = openRoom(owner);
  run([&] { return p.net->joinGame("8", rid, std::nullopt); });
  std::optional<Json> recovered;
  // Takes the place of the recorder set up by `player`: both would add to `calls`, and the count
  // checked below is 1. The handler therefore records the call itself, then waits in `rejoin`,
  // which it can do because it runs as a task.
  p.net->addService("on_self_recovery", [&](NetService&, const Json&) {
    p.calls.emplace_back("on_self_recovery", nullptr);
    recovered = p.net->rejoin();
  });
  p.net->testAbnormalDisconnect();
  EXPECT_FALSE(p.tessel->isConnected());
  ASSERT_TRUE(rig.stepUntil([&] { return recovered.has_value(); }, 120));
  EXPECT_FALSE(recovered->value("isError", true)) << recovered->dump();
  EXPECT_EQ(p.argsOf("on_self_recovery").size(), 1u);
  EXPECT_TRUE(p.tessel->isConnected());
  EXPECT_TRUE(p.tessel->shouldConnected);
  EXPECT_EQ(p.tessel->rid, rid);
  // Back in the room: the others' changes reach it again.
  p.calls.clear();
  // A change by another member is the real proof of being back, since the flags above are only the
  // player's own view.
  owner.net->setRoomInfo(Json{{"stepNo", 1}});
  frames(4);
  ASSERT_EQ(p.argsOf("on_room_info_changed").size(), 1u);
  EXPECT_EQ(p.argsOf("on_room_info_changed")[0]["data"]["stepNo"], 1);
}

TEST_F(RoomLayer, LeaveGameLeavesHalfASecondLaterWhileTheHandlerStillWaits) {
  Player& owner = player("7");
  const std::string rid = openRoom(owner);
  bool handlerDone = false;
  owner.net->addService("on_self_exit_game", [&](NetService&, const Json& a) {
    EXPECT_EQ(a, (Json{{"uid", "7"}, {"rid", rid}}));
    // Ten times as long as the leave may take, so a leave that waited for its handlers would miss
    // the 500 ms by far.
    morvane::WAIT(5000);
    handlerDone = true;
  });
  std::optional<double> left;
  const double start = rig.rt.engine.nowMs();
  morvane::SYNC([&] {
    owner.net->leaveGame();
    left = rig.rt.engine.nowMs();
  });
  ASSERT_TRUE(rig.stepUntil([&] { return left.has_value(); }, 120));
  EXPECT_NEAR(*left - start, 500, 60);
  EXPECT_FALSE(handlerDone);
  EXPECT_FALSE(owner.tessel->isConnected());
  EXPECT_EQ(owner.net->rid, rid) << "kept for later";
}

// Live play over the loopback room server: join, seat lock, own change echoed, chat.
TEST(RoomLayerLoopback, JoinLockEchoAndChat) {
  HttpRig rig;
  std::ifstream in(morvane::server::defaultSettingsPath());
  // The parse is told not to throw, so an unreadable file gives a discarded value here instead of
  // an exception. The server and both clients use the resulting keys and so agree on them.
  const auto keys = morvane::server::roomKeysFromSettings(Json::parse(in, nullptr, false));
  morvane::server::RoomServer rooms({.apiKey = keys.key,
                                     .secret = keys.secret,
                                     .signedInDevice =
                                         [&](const std::string& uid) { return rig.server.server().game().signedInDevice(uid); },
                                     .clock = [&] { return static_cast<double>(rig.server.now()); }});
  // Port 0 lets the system choose. The game server has to learn the result, because its lookup
  // reply is what leads the clients to the room server.
  rig.server.server().game().setRoomPort(rooms.start(0));
  morvane::APP().url.lookup = rig.server.origin() + "/";
  morvane::APP().tessel = {keys.key, keys.secret};
  morvane::loadCmd();

  std::vector<std::unique_ptr<Player>> ps;
  for (const std::string uid : {"1", "2"}) {
    ps.push_back(std::make_unique<Player>());
    Player& p = *ps.back();
    p.tessel = std::make_shared<Tessel>(rig.rt.engine);
    p.tessel->hooks.playerUid = [uid] { return uid; };
    // The device is checked against the game server's signed-in devices, so the credential has to
    // match what that server holds for the uid.
    p.tessel->hooks.credential = [uid] { return uid; };  // the seeded accounts' signed-in devices
    p.net = std::make_unique<Net>(p.tessel);
    p.match.record = Json{{"mode", "pvf"}};
    p.net->game = [&p] { return &p.match; };
    p.net->addService("on_room_info_changed", [&p](NetService&, const Json& a) { p.calls.emplace_back("changed", a); });
    p.net->addService("on_cmd_received", [&p](NetService&, const Json& a) { p.calls.emplace_back("cmd", a); });
  }
  // Frames of 10 microseconds: the server answers in real time, the virtual clock barely moves.
  const auto until = [&](const std::function<bool()>& done) {
    // The limit is in real time because virtual time hardly moves: 1000 steps add only 10 ms, so
    // the layer's own deadlines don't expire while the server is still answering.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      rig.rt.engine.step(0.01);
      std::this_thread::yield();
    }
    return done();
  };
  // The counterpart of `RoomRig::run` for real time: same task, but with the 20 second limit
  // instead of a frame count.
  const auto task = [&](const std::function<Json()>& f) {
    std::optional<Json> out;
    morvane::SYNC([&] { out = f(); });
    EXPECT_TRUE(until([&] { return out.has_value(); }));
    return out.value_or(Json());
  };
  Player& a = *ps[0];
  Player& b = *ps[1];
  const Json opened = task([&] { return a.net->joinGame("1", std::nullopt, 2); });
  ASSERT_FALSE(opened.value("isError", true)) << opened.dump();
  const std::string rid = opened["rid"];
  ASSERT_FALSE(task([&] { return b.net->joinGame("2", rid, std::nullopt); }).value("isError", true));

  EXPECT_FALSE(task([&] { return a.net->lock(Json{{"pa", seat("1")}}); }).value("isError", true));
  EXPECT_TRUE(task([&] { return b.net->lock(Json{{"pa", seat("2")}}); }).value("isError", false)) << "held by 1";
  // The layer finds the player's list through the seat in the local record, and locking `pa` in
  // the room isn't relied on to fill it in.
  a.match.set("pa", seat("1"));
  a.net->answer("1", 1, 1, 2);
  // Two changes reach each player: the lock of `pa` and the answer. The refused lock by "2" adds
  // none. "1" receives its own changes too, which is the echo checked next.
  ASSERT_TRUE(until([&] { return a.calls.size() >= 2 && b.calls.size() >= 2; }));
  const Json echoed = a.calls.back().second;
  EXPECT_EQ(echoed["owner"], "1");
  EXPECT_EQ(echoed["data"]["aa"], Json::array({Json::array({1, 2})}));

  b.net->send(Json{{"action", "chat"}, {"msg", "加油"}});
  ASSERT_TRUE(until([&] { return a.calls.back().first == "cmd"; }));
  EXPECT_EQ(a.calls.back().second["data"]["msg"], "加油");
  EXPECT_EQ(a.calls.back().second["data"]["_from"], "2");
}

}  // namespace
