/*
 * Runs room clients against an in-process hub and checks sign-in, seat locks, property changes,
 * chat, write policies, limits and lost connections. A request returns an id at once; engine
 * frames then deliver the answers and broadcasts, which a handler appends to the peer's `got`
 * list, where the tests look them up by id or by position. The hub's time is a plain number that
 * the tests move by hand, apart from the engine's clock. A change seen by other members may need
 * one more frame after the writer has its answer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/net/http.hpp"
#include "engine/rooms/client.hpp"
#include "tests/harness/room_peer.hpp"
#include "engine/rooms/hub.hpp"

namespace {

using namespace eng::rooms;

// Clients on one engine against the in-process hub; uid "N" signs in with device "did-N".
class Rig {
 public:
  using Peer = morvane::test::RoomPeer;

  // The clock lambda captures `this` and reads `seconds` when it is called, so raising `seconds`
  // moves the hub's time. The rig must therefore stay at one address for as long as the hub lives.
  Rig()
      : hub_(CoreOptions{.apiKey = "key",
                         .secret = "secret",
                         .authenticate = [](const std::string& uid,
                                            const std::string& credential) { return credential == "did-" + uid; },
                         .clock = [this] { return seconds; }}) {}

  // Asking again for a name destroys the earlier peer and its client, which leaves old references
  // dangling. A second client of the same uid therefore needs a name of its own. The handler's raw
  // pointer remains good because the peer sits on the heap and owns the client that holds the
  // handler.
  Peer& peer(const std::string& name) {
    auto& p = peers_[name];
    p = std::make_unique<Peer>();
    p->client = std::make_unique<Client>(engine);
    p->client->init("key", "secret");
    p->client->useHub(&hub_);
    p->client->onMessage([raw = p.get()](const Json& m) { raw->got.push_back(m); });
    return *p;
  }

  // Runs frames until the answer to `req` arrives (a few frames at most) and returns it.
  Json answer(Peer& p, RequestId req) {
    // The list is searched before a frame is run, so an answer that has already arrived is
    // returned without moving the engine. This lets a test send several requests first and collect
    // their answers in any order.
    for (int frame = 0; frame < 5; ++frame) {
      // Broadcasts and connection-loss messages carry no "req"; for them the default null is
      // compared, which equals no request id.
      for (const Json& m : p.got)
        if (m.value("req", Json()) == Json(req)) return m;
      engine.step();
    }
    // A fatal assertion can't be used in a function that returns a value, so the failure is
    // recorded and a null answer returned.
    ADD_FAILURE() << "no answer to request " << req;
    return Json();
  }
  // An answer without a code reads as -1, so it isn't mistaken for one that has a code.
  int code(Peer& p, RequestId req) { return answer(p, req).value("code", -1); }

  // A signed-in peer under uid `uid` with its own device id; `name` tells apart two clients of one uid.
  Peer& online(const std::string& uid, const std::string& name = "") {
    // Without a name the uid serves as one, so a second call for the same uid would replace its
    // first client.
    Peer& p = peer(name.empty() ? uid : name);
    EXPECT_EQ(code(p, p.client->connect(uid, "did-" + uid)), kOk);
    return p;
  }

  // The owner argument is deliberately not the caller's uid, as the hub makes the creator the
  // owner. Creating is kept apart from joining: tests that need members call joinAndSubscribe
  // themselves. `cleanup` counts seconds on the hub's clock.
  std::string create(Peer& owner, int maxUser = 50, const std::string& policy = "live", double cleanup = 300) {
    const Json a = answer(owner, owner.client->createRoom("r", "someone else", maxUser, Json::object(), cleanup, policy));
    EXPECT_EQ(a.value("code", -1), kOk);
    return a.value("rid", "");
  }

  Json info(Peer& p) { return answer(p, p.client->getRoomInfo())["data"]; }

  // The hub's time in seconds. Engine frames don't move it; a test adds to it and then calls the
  // hub's tick() so that timeouts are noticed.
  double seconds = 1000;
  eng::Engine engine;
  Hub& hub() { return hub_; }

 private:
  // Members are destroyed in reverse order, so the peers go first, while the hub and engine their
  // clients point to still exist.
  Hub hub_;
  std::map<std::string, std::unique_ptr<Peer>> peers_;
};

// The uid inside the value lets a test read from a change whose seat it is.
Json seat(const std::string& uid) { return Json{{"uid", uid}, {"fbid", ""}, {"name", "n" + uid}, {"avatar", "user_1"}}; }

TEST(RoomCore, SignInNeedsKeyProofAndTheAccountsDevice) {
  Rig rig;
  // Each of the three refused peers gets exactly one thing wrong: the device, the secret or the
  // key. A refusal can thus be traced to that one check.
  Rig::Peer& wrongDevice = rig.peer("a");
  EXPECT_EQ(rig.code(wrongDevice, wrongDevice.client->connect("1", "did-2")), kAuthRefused);
  EXPECT_EQ(wrongDevice.client->connectionState(), ConnectionState::kDisconnected);
  Rig::Peer& wrongSecret = rig.peer("b");
  // A second init replaces the credentials that peer() has set.
  wrongSecret.client->init("key", "guessed");
  EXPECT_EQ(rig.code(wrongSecret, wrongSecret.client->connect("1", "did-1")), kAuthRefused);
  Rig::Peer& wrongKey = rig.peer("c");
  wrongKey.client->init("other", "secret");
  EXPECT_EQ(rig.code(wrongKey, wrongKey.client->connect("1", "did-1")), kAuthRefused);
  Rig::Peer& ok = rig.online("1");
  EXPECT_EQ(ok.client->connectionState(), ConnectionState::kConnected);
}

TEST(RoomCore, AnswersComeInsideThePumpAndRefusalsHaveTheirOwnCodes) {
  Rig rig;
  Rig::Peer& p = rig.peer("1");
  const RequestId early = p.client->getRoomInfo();
  EXPECT_TRUE(p.got.empty());  // never inside the call
  EXPECT_EQ(rig.code(p, early), kNotConnected);

  const RequestId first = p.client->connect("1", "did-1");
  // Sent before any frame runs, so the first connect is still pending. The extra one is refused
  // without disturbing it.
  const RequestId second = p.client->connect("1", "did-1");  // while connecting
  EXPECT_EQ(rig.code(p, first), kOk);
  EXPECT_EQ(rig.code(p, second), kBadRequest);
  EXPECT_EQ(rig.code(p, p.client->connect("1", "did-1")), kBadRequest);  // while connected

  // The engine's offline switch drops the connection and refuses connects.
  eng::net::Http& http = rig.engine.service<eng::net::Http>();
  http.setConnection({.isConnected = false});
  // The switch takes effect at the next pump, so a frame must run before the state is read.
  rig.engine.step();
  EXPECT_EQ(p.client->connectionState(), ConnectionState::kDisconnected);
  ASSERT_FALSE(p.got.empty());
  EXPECT_EQ(p.got.back()["op"], "connect");
  // The loss is reported as a "connect" message with a failing code, the same form that a failed
  // sign-in takes.
  EXPECT_NE(p.got.back()["code"], kOk);
  EXPECT_EQ(rig.code(p, p.client->connect("1", "did-1")), kBadRequest);
  http.setConnection({.isConnected = true});
  EXPECT_EQ(rig.code(p, p.client->connect("1", "did-1")), kOk);
}

TEST(RoomCore, TwoLocksOfOneSeatInOneFrameOneWins) {
  Rig rig;
  Rig::Peer& host = rig.online("1");
  Rig::Peer& a = rig.online("2");
  Rig::Peer& b = rig.online("3");
  const std::string rid = rig.create(host);
  for (Rig::Peer* p : {&host, &a, &b}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), kOk);
  // Both locks are sent before a frame runs, which makes them compete. Waiting for the first
  // answer here would let one client win by order alone.
  const RequestId ra = a.client->lock(Json{{"pb", seat("2")}});
  const RequestId rb = b.client->lock(Json{{"pb", seat("3")}});
  const int ca = rig.code(a, ra), cb = rig.code(b, rb);
  // The comparisons count as 0 or 1, so the sum is 1 exactly when one lock succeeds. Which of them
  // wins is left open.
  EXPECT_EQ((ca == kOk) + (cb == kOk), 1);
  const std::string winner = ca == kOk ? "2" : "3";
  for (Rig::Peer* p : {&host, &a, &b}) {
    // One change per member shows that the losing lock wasn't broadcast.
    ASSERT_EQ(p->changes().size(), 1u);
    EXPECT_EQ(p->changes()[0]["data"]["pb"]["uid"], winner);
    // In a change message "owner" is the uid that wrote it, unlike "owner" in the room info, which
    // is the creator. "lock" maps each held key to its holder.
    EXPECT_EQ(p->changes()[0]["owner"], winner);
    EXPECT_EQ(p->changes()[0]["lock"]["pb"], winner);
  }
  // The holder's relock succeeds; removing the key frees it for the other.
  Rig::Peer& holder = ca == kOk ? a : b;
  Rig::Peer& other = ca == kOk ? b : a;
  EXPECT_EQ(rig.code(holder, holder.client->lock(Json{{"pb", seat(winner)}})), kOk);
  // Removing the key also gives up its lock, so no separate unlock is needed before the other
  // player can take the seat.
  EXPECT_EQ(rig.code(holder, holder.client->updateProperties(Json::object(), {"pb"})), kOk);
  EXPECT_EQ(rig.code(other, other.client->lock(Json{{"pb", seat(winner == "2" ? "3" : "2")}})), kOk);
}

TEST(RoomCore, EveryChangeReachesEveryMemberWholeWithItsRealWriter) {
  Rig rig;
  Rig::Peer& host = rig.online("1");
  Rig::Peer& guest = rig.online("2");
  // "q" is there to be removed later, and "roundNow" to show that a key an update doesn't mention
  // survives it.
  const Json opening{{"stepNo", 0}, {"stepAction", "lobby"}, {"roundNow", 0}, {"q", {{"id", 7}}}};
  const Json created = rig.answer(host, host.client->createRoom("r", "2", 50, opening, 300, "live"));
  const std::string rid = created["rid"];
  EXPECT_EQ(rid.size(), 16u);
  EXPECT_EQ(rid.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
  for (Rig::Peer* p : {&host, &guest}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), kOk);
  EXPECT_EQ(rig.info(guest)["owner"], "1");  // the creator, whatever was asked

  // One update that sets and removes arrives as one change, to the writer too.
  EXPECT_EQ(rig.code(host, host.client->updateProperties(Json{{"stepNo", 1}, {"stepAction", "game_start"}}, {"q"})), kOk);
  // The writer's answer may come before another member's broadcast, so one more frame lets both
  // peers receive the change.
  rig.engine.step();
  // A change carries the full table after the write, not the difference: two keys are new,
  // "roundNow" is untouched and "q" is gone.
  const Json whole{{"stepNo", 1}, {"stepAction", "game_start"}, {"roundNow", 0}};
  for (Rig::Peer* p : {&host, &guest}) {
    ASSERT_EQ(p->changes().size(), 1u);
    EXPECT_EQ(p->changes()[0]["data"], whole);
    EXPECT_EQ(p->changes()[0]["owner"], "1");
    EXPECT_EQ(p->changes()[0]["rid"], rid);
  }
  const Json info = rig.info(guest);
  EXPECT_EQ(info["propertyTable"], whole);
  EXPECT_EQ(info["joinedUsersTable"], Json::array({"1", "2"}));

  // Room chat reaches the sender as well, under the real sender; private chat stays in the room.
  EXPECT_EQ(rig.code(guest, guest.client->sendRoomChat(R"({"action":"barr","uid":"1"})")), kOk);
  rig.engine.step();
  for (Rig::Peer* p : {&host, &guest}) {
    ASSERT_FALSE(p->got.empty());
    EXPECT_EQ(p->got.back()["op"], "roomChat");
    EXPECT_EQ(p->got.back()["uid"], "2");
  }
  Rig::Peer& outsider = rig.online("3");
  // Uid 3 is signed in but hasn't joined this room, so the message is refused rather than
  // delivered across rooms.
  EXPECT_EQ(rig.code(guest, guest.client->sendPrivateChat("3", "hi")), kNotFound);
  EXPECT_EQ(rig.code(guest, guest.client->sendPrivateChat("1", "hi")), kOk);
  rig.engine.step();
  EXPECT_EQ(host.got.back()["op"], "privateChat");
  EXPECT_EQ(host.got.back()["uid"], "2");
  EXPECT_TRUE(outsider.changes().empty());
}

// The writer policy of a live room, one key at a time, for the owner (the host), the `pa` and `pb`
// holders and an audience member, by update ("set"), removal and lock.
struct PolicyRow {
  // `name` labels the case in failure traces; it differs from `key` where one key has several
  // rows, such as "aa" and "aa emptied".
  std::string name, key;
  // Takes the writer's uid because for some keys the policy looks at whom the value names, as with
  // "giveup" and "prize".
  std::function<Json(const std::string& writer)> value;
  std::string set, remove, lock;  // per role O, A (pa), B (pb), U (audience): the letter = accepted
};

TEST(RoomCore, LiveWriterPolicyByKeyRoleAndWrite) {
  const auto fixed = [](Json v) { return [v](const std::string&) { return v; }; };
  // Reading example: row "pa" has set "----", remove "OA--" and lock "-A--". Nobody may write the
  // seat with a plain update, the owner or its holder may remove it, and of these four roles only
  // A may lock it.
  const std::vector<PolicyRow> rows = {
      {"host", "host", seat, "----", "O---", "O---"},
      {"pa", "pa", seat, "----", "OA--", "-A--"},
      {"pb", "pb", seat, "----", "O-B-", "--B-"},
      {"rule", "rule", fixed(Json{{"round", 3}, {"time", 10}, {"privacy", "public"}}), "O---", "O---", "O---"},
      {"stepNo", "stepNo", fixed(2), "O---", "O---", "O---"},
      {"q", "q", fixed(Json{{"id", 9}}), "O---", "O---", "O---"},
      {"host_rematch", "host_rematch", fixed(1), "O---", "O---", "O---"},
      {"aa", "aa", fixed(Json::array({Json::array({1, 3})})), "-A--", "----", "-A--"},
      {"aa emptied", "aa", fixed(Json::array()), "OA--", "----", "OA--"},
      {"ab", "ab", fixed(Json::array({Json::array({2, 4})})), "--B-", "----", "--B-"},
      {"pa_rematch", "pa_rematch", fixed(1), "-A--", "O---", "-A--"},
      {"pb_rematch", "pb_rematch", fixed(1), "--B-", "O---", "--B-"},
      {"giveup", "giveup", [](const std::string& w) { return Json(w); }, "----", "O---", "OAB-"},
      {"giveup naming another", "giveup", fixed("2"), "----", "O---", "-A--"},
      {"noresponse", "noresponse", fixed("both"), "----", "O---", "OAB-"},
      {"prize claim", "prize", [](const std::string& w) { return Json(w + ":item#chest_3=1"); }, "----", "OAB-", "OAB-"},
      {"prize of another", "prize", fixed("2:item#chest_3=1"), "----", "OAB-", "-A--"},
      {"prize cleared", "prize", fixed(""), "OAB-", "OAB-", "OAB-"},
      {"other key", "zz", fixed(1), "----", "----", "----"},
  };
  // The order must match the letter positions in the rows, because the same index picks the role
  // here and the letter there.
  const std::vector<std::pair<char, std::string>> roles = {{'O', "1"}, {'A', "2"}, {'B', "3"}, {'U', "4"}};
  for (const PolicyRow& row : rows) {
    for (std::size_t r = 0; r < roles.size(); ++r) {
      for (const char* op : {"set", "remove", "lock"}) {
        SCOPED_TRACE(row.name + " / " + roles[r].first + " / " + op);
        // A fresh rig for every combination, 19 rows by 4 roles by 3 writes, so an accepted write
        // can't affect the next case.
        Rig rig;
        std::map<std::string, Rig::Peer*> p;
        for (const auto& [letter, uid] : roles) p[uid] = &rig.online(uid);
        const std::string rid = rig.create(*p["1"]);
        for (auto& [uid, peer] : p) ASSERT_EQ(rig.code(*peer, peer->client->joinAndSubscribe(rid)), kOk);
        // Every key present: seats locked, the end marks and the prize held by nobody.
        ASSERT_EQ(rig.code(*p["1"], p["1"]->client->lock(Json{{"host", seat("1")}})), kOk);
        ASSERT_EQ(rig.code(*p["2"], p["2"]->client->lock(Json{{"pa", seat("2")}})), kOk);
        ASSERT_EQ(rig.code(*p["3"], p["3"]->client->lock(Json{{"pb", seat("3")}})), kOk);
        // The owner writes these, "aa" and "ab" as empty lists because the policy lets the owner
        // empty them but not fill them.
        ASSERT_EQ(rig.code(*p["1"], p["1"]->client->updateProperties(
                                        Json{{"rule", {{"round", 5}}}, {"stepNo", 1}, {"q", {{"id", 1}}},
                                             {"host_rematch", 1}, {"aa", Json::array()}, {"ab", Json::array()}},
                                        {})),
                  kOk);
        // Only the holder of a seat may set that seat's rematch key, so players 2 and 3 each write
        // their own.
        ASSERT_EQ(rig.code(*p["2"], p["2"]->client->updateProperties(Json{{"pa_rematch", 1}}, {})), kOk);
        ASSERT_EQ(rig.code(*p["3"], p["3"]->client->updateProperties(Json{{"pb_rematch", 1}}, {})), kOk);
        ASSERT_EQ(rig.code(*p["2"], p["2"]->client->lock(Json{{"giveup", "2"}, {"noresponse", "both"},
                                                               {"prize", "2:item#chest_1=1"}})),
                  kOk);
        // If player 2 kept these locks, the lock attempts by the other roles would fail because of
        // the holder and not because of the policy under test.
        ASSERT_EQ(rig.code(*p["2"], p["2"]->client->unlock({"giveup", "noresponse", "prize"})), kOk);
        const Json before = rig.info(*p["1"])["propertyTable"];
        // The setup has already broadcast changes; clearing the lists makes changes() count just
        // the write under test.
        for (auto& [uid, peer] : p) peer->got.clear();

        Rig::Peer& writer = *p[roles[r].second];
        Json set{{row.key, row.value(roles[r].second)}};
        if (row.key == "noresponse") set["giveup"] = roles[r].second;  // only together with its end mark
        // Held as a string so that == compares the text and not the pointers.
        const std::string opName = op;
        const RequestId req = opName == "set"      ? writer.client->updateProperties(set, {})
                              : opName == "remove" ? writer.client->updateProperties(Json::object(), {row.key})
                                                   : writer.client->lock(set);
        const std::string& expected = opName == "set" ? row.set : opName == "remove" ? row.remove : row.lock;
        // For "O-B-" and role B the index is 2 and the letter matches, so the write is accepted.
        // Role A finds '-' at index 1 and is refused.
        const bool accepted = expected[r] == roles[r].first;
        EXPECT_EQ(rig.code(writer, req), accepted ? kOk : kBadRequest);
        rig.engine.step();
        for (auto& [uid, peer] : p) {
          // A refused write must stay silent for all four members, and an accepted one must reach
          // each of them once, the audience included.
          EXPECT_EQ(peer->changes().size(), accepted ? 1u : 0u) << "seen by " << uid;
          if (accepted && !peer->changes().empty()) {
            EXPECT_EQ(peer->changes()[0]["owner"], roles[r].second);
          }
        }
        if (!accepted) {
          // Comparing the whole table also catches a refused write that was applied in part.
          EXPECT_EQ(rig.info(*p["1"])["propertyTable"], before);
        }
      }
    }
  }
}

TEST(RoomCore, DuelPolicyGivesSeatPaToTheOwnerOnly) {
  Rig rig;
  Rig::Peer& owner = rig.online("1");
  Rig::Peer& guest = rig.online("2");
  const std::string rid = rig.create(owner, 2, "pvf");
  for (Rig::Peer* p : {&owner, &guest}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), kOk);
  // Tried while "pa" is still free, so the refusal comes from the policy and not from a lock
  // already held.
  EXPECT_EQ(rig.code(guest, guest.client->lock(Json{{"pa", seat("2")}})), kBadRequest);
  EXPECT_EQ(rig.code(owner, owner.client->lock(Json{{"host", seat("1")}})), kBadRequest);
  EXPECT_EQ(rig.code(owner, owner.client->lock(Json{{"pa", seat("1")}})), kOk);
  EXPECT_EQ(rig.code(guest, guest.client->lock(Json{{"pb", seat("2")}})), kOk);
  Rig::Peer& stranger = rig.online("3");
  // An unknown policy name is refused when the room is created.
  EXPECT_EQ(rig.code(stranger, stranger.client->createRoom("r", "1", 2, Json::object(), 300, "dev")), kBadRequest);
}

TEST(RoomCore, FullRoomRefusesNewcomersButNotItsMembers) {
  Rig rig;
  Rig::Peer& owner = rig.online("1");
  Rig::Peer& guest = rig.online("2");
  Rig::Peer& late = rig.online("3");
  const std::string rid = rig.create(owner, 2);
  for (Rig::Peer* p : {&owner, &guest}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), kOk);
  EXPECT_EQ(rig.code(late, late.client->joinAndSubscribe(rid)), kBadRequest);
  guest.client->closeConnection();  // a silent drop keeps the seat in the room
  rig.engine.step();
  EXPECT_EQ(rig.code(late, late.client->joinAndSubscribe(rid)), kBadRequest);
  // A second client with the same uid counts as the member who dropped, so it gets in although the
  // room is at its limit of two.
  Rig::Peer& back = rig.online("2", "back");
  EXPECT_EQ(rig.code(back, back.client->joinAndSubscribe(rid)), kOk);
  // Disconnecting ends the membership: the place is free.
  EXPECT_EQ(rig.code(back, back.client->disconnect()), kOk);
  EXPECT_EQ(back.client->connectionState(), ConnectionState::kDisconnected);
  EXPECT_EQ(rig.code(late, late.client->joinAndSubscribe(rid)), kOk);
  // Members already in the room are told of a newcomer.
  EXPECT_EQ(owner.got.back()["op"], "userJoined");
}

TEST(RoomCore, EmptyRoomIsCleanedAfterItsTimeThenAnswersMoved) {
  Rig rig;
  Rig::Peer& owner = rig.online("1");
  const std::string rid = rig.create(owner);
  ASSERT_EQ(rig.code(owner, owner.client->joinAndSubscribe(rid)), kOk);
  ASSERT_EQ(rig.code(owner, owner.client->disconnect()), kOk);
  // At 299 of the 300 seconds the room must survive a tick; the one second added below reaches the
  // limit, which already counts as expired.
  rig.seconds += 299;
  rig.hub().tick();
  EXPECT_EQ(rig.hub().core().roomCount(), 1u);
  rig.seconds += 1;
  rig.hub().tick();
  EXPECT_EQ(rig.hub().core().roomCount(), 0u);
  Rig::Peer& guest = rig.online("2");
  // A cleaned room answers kMoved, while an id that was never made answers kNotFound, so a client
  // can tell the two apart.
  EXPECT_EQ(rig.code(guest, guest.client->joinAndSubscribe(rid)), kMoved);
  EXPECT_EQ(rig.code(guest, guest.client->joinAndSubscribe("NeverMadeRoom123")), kNotFound);
  rig.seconds += 24 * 3600;  // a deleted id is remembered for a day
  rig.hub().tick();
  // The jump of a day far exceeds the 20 seconds of silence the hub allows, so a new client signs
  // in instead of reusing `guest`.
  Rig::Peer& later = rig.online("2", "later");
  EXPECT_EQ(rig.code(later, later.client->joinAndSubscribe(rid)), kNotFound);
}

TEST(RoomCore, NewSignInTakesOverAHalfOpenUid) {
  Rig rig;
  Rig::Peer& owner = rig.online("1");
  Rig::Peer& stale = rig.online("2");
  const std::string rid = rig.create(owner, 2);
  for (Rig::Peer* p : {&owner, &stale}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), kOk);
  ASSERT_EQ(rig.code(stale, stale.client->lock(Json{{"pb", seat("2")}})), kOk);
  // The stale connection looks alive to the service; a new sign-in under its uid closes it.
  Rig::Peer& fresh = rig.online("2", "fresh");
  rig.engine.step();  // the stale client hears of it at its next pump
  EXPECT_EQ(stale.client->connectionState(), ConnectionState::kDisconnected);
  EXPECT_EQ(stale.got.back()["op"], "connect");
  EXPECT_NE(stale.got.back()["code"], kOk);
  // No request of the client caused this message, so it has no id to answer to.
  EXPECT_FALSE(stale.got.back().contains("req"));
  EXPECT_EQ(rig.code(fresh, fresh.client->joinAndSubscribe(rid)), kOk);  // full room, but a member
  // The uid is listed once: the new connection takes over the membership and doesn't add a second
  // one.
  EXPECT_EQ(rig.info(owner)["joinedUsersTable"], Json::array({"1", "2"}));
  // The seat was locked through the stale connection. The lock belongs to the uid, so the new
  // connection may lock it again.
  EXPECT_EQ(rig.code(fresh, fresh.client->lock(Json{{"pb", seat("2")}})), kOk);
}

TEST(RoomCore, DroppedMemberKeepsAndReclaimsItsLock) {
  Rig rig;
  Rig::Peer& owner = rig.online("1");
  Rig::Peer& player = rig.online("2");
  Rig::Peer& rival = rig.online("3");
  const std::string rid = rig.create(owner);
  for (Rig::Peer* p : {&owner, &player, &rival}) ASSERT_EQ(rig.code(*p, p->client->joinAndSubscribe(rid)), kOk);
  ASSERT_EQ(rig.code(player, player.client->lock(Json{{"pa", seat("2")}})), kOk);
  player.client->closeConnection();
  // Counted before the frame runs, so the check below shows that the pump itself delivers exactly
  // one message.
  const std::size_t heard = player.got.size();
  rig.engine.step();
  // The client reports the close as a lost connection, at the next pump.
  ASSERT_EQ(player.got.size(), heard + 1);
  EXPECT_EQ(player.got.back()["op"], "connect");
  EXPECT_EQ(player.got.back()["code"], kConnectionLost);
  EXPECT_FALSE(player.got.back().contains("req"));
  // A dropped member vanishes from this list at once, yet its lock remains, which is why the rival
  // is refused next.
  EXPECT_EQ(rig.info(owner)["joinedUsersTable"], Json::array({"1", "3"}));
  EXPECT_EQ(rig.code(rival, rival.client->lock(Json{{"pa", seat("3")}})), kBadRequest);
  Rig::Peer& back = rig.online("2", "back");
  ASSERT_EQ(rig.code(back, back.client->joinAndSubscribe(rid)), kOk);
  EXPECT_EQ(rig.code(back, back.client->lock(Json{{"pa", seat("2")}})), kOk);
}

TEST(RoomCore, LimitsRefuseOversizedWritesAndTooManyRooms) {
  Rig rig;
  Rig::Peer& owner = rig.online("1");
  const std::string rid = rig.create(owner);
  ASSERT_EQ(rig.code(owner, owner.client->joinAndSubscribe(rid)), kOk);
  EXPECT_EQ(rig.code(owner, owner.client->updateProperties(Json{{"q", std::string(70 * 1024, 'x')}}, {})), kBadRequest);
  // The limit for a room chat is 4096 characters of this plain text: one more is refused, and the
  // exact length passes.
  EXPECT_EQ(rig.code(owner, owner.client->sendRoomChat(std::string(4097, 'x'))), kBadRequest);
  EXPECT_EQ(rig.code(owner, owner.client->sendRoomChat(std::string(4096, 'x'))), kOk);
  // Seven more rooms besides the first make eight for this owner; the ninth is refused.
  for (int i = 1; i < 8; ++i) rig.create(owner);
  EXPECT_EQ(rig.code(owner, owner.client->createRoom("r", "1", 2, Json::object(), 300, "live")), kBadRequest);
  // Going over a limit costs the request but not the connection.
  EXPECT_EQ(owner.client->connectionState(), ConnectionState::kConnected);
}

TEST(RoomCore, ServiceDropsAConnectionSilentForTwentySeconds) {
  Rig rig;
  Rig::Peer& p = rig.online("1");
  // The argument is in milliseconds and moves the engine alone; the hub's clock still reads 1000
  // afterwards.
  rig.engine.advance(19000);  // pings keep the hub talking
  EXPECT_EQ(p.client->connectionState(), ConnectionState::kConnected);
  rig.seconds += 20;  // the hub's side: nothing heard for 20 s once its clock jumps
  rig.hub().tick();
  // The hub has closed its side in the tick, but the client learns of it when its engine runs a
  // frame.
  rig.engine.step();
  EXPECT_EQ(p.client->connectionState(), ConnectionState::kDisconnected);
  EXPECT_NE(p.got.back()["code"], kOk);
}

}  // namespace
