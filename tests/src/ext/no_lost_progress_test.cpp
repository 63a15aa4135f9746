// What the player saved is never lost: a save stopped at any of its writes, a takeover whose backup
// fails, an older record arriving late at the server, a match settled twice, a record that is not
// the signed-in account's.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "server/database.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::HttpEvent;
using morvane::Json;
using morvane::server::Fault;
using NoLostProgress = morvane::testing::SessionWorld;

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The game's file layer, with a gate on its writes: from the `at`th write of an armed run on, each
// write fails (a full disk) or the process stops there (the write never happens).
struct WriteGate {
  enum class Mode { stop, full };
  struct Stopped {};

  int at = 0;  // 0: every write goes through
  Mode mode = Mode::stop;
  std::vector<std::string> writes;  // the files written (or tried) since arming

  void arm(int n, Mode m) {
    at = n;
    mode = m;
    writes.clear();
  }
  bool pass(const std::string& path) {
    writes.push_back(baseName(path));
    if (at == 0 || static_cast<int>(writes.size()) < at) return true;
    if (mode == Mode::stop) throw Stopped{};
    return false;
  }
};

std::shared_ptr<WriteGate> gateFiles() {
  auto gate = std::make_shared<WriteGate>();
  auto files = std::make_shared<morvane::FILE>();
  files->setWriteGate([gate](const std::string& path) { return gate->pass(path); });
  morvane::declareGlobal("_FILE", std::move(files));
  return gate;
}

// Every request the client sends, by path under the API base.
struct Requests {
  std::vector<std::string> paths;
  explicit Requests(const std::string& api) {
    eng::net::http().observer = [this, api](const std::string&, const std::string& url) {
      paths.push_back(url.rfind(api, 0) == 0 ? url.substr(api.size()) : url);
    };
  }
  ~Requests() { eng::net::http().observer = nullptr; }
  int count(const std::string& path) const { return static_cast<int>(std::count(paths.begin(), paths.end(), path)); }
};

// ---------------------------------------------------------------- a save that stops

TEST_F(NoLostProgress, ASaveStoppedAtAnyWriteKeepsTheNewestRecordThatReachedTheDisk) {
  const auto gate = gateFiles();
  signInAsTester();
  using Mode = WriteGate::Mode;
  const struct {
    int at;  // the write at which the save stops or the disk is full; 0: none
    Mode mode;
    const char* file;  // the file of that write: the marker comes before the record it covers
    double kept;       // coins after the next start and login, on the device and on the server
  } cases[] = {
      {1, Mode::stop, "sync.es", 555},     {2, Mode::stop, "_USER.es.bk", 555}, {3, Mode::stop, "_USER.es", 555},
      {4, Mode::stop, "badge.es", 4321},   {0, Mode::stop, "", 4321},          {1, Mode::full, "sync.es", 555},
      {2, Mode::full, "_USER.es.bk", 555}, {3, Mode::full, "_USER.es", 555},    {4, Mode::full, "badge.es", 4321},
      {0, Mode::full, "", 4321},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode == Mode::stop ? "stop" : "full") + " at write " + std::to_string(c.at));
    // The server and the disk hold 555, accepted.
    user().data().setCoin(555);
    ASSERT_TRUE(user().save());
    ASSERT_FALSE(run([&] { return *morvane::uploadUser(user()); }).isError);
    ASSERT_FALSE(morvane::isUnsynced("5"));
    ASSERT_EQ(coinOf(serverRecord("5")), 555);

    user().data().setCoin(4321);
    gate->arm(c.at, c.mode);
    std::optional<bool> reported;
    try {
      reported = user().save();
    } catch (const WriteGate::Stopped&) {
    }
    gate->at = 0;
    if (c.at > 0) {
      ASSERT_GE(gate->writes.size(), static_cast<std::size_t>(c.at));
      EXPECT_EQ(gate->writes[c.at - 1], c.file);
    }
    if (c.mode == Mode::stop) EXPECT_EQ(reported.has_value(), c.at == 0);
    else EXPECT_EQ(reported, c.at == 0) << "a save that did not reach the disk says so";

    // The next start.
    session.load();
    ASSERT_EQ(run([&] { return session.login(); }).result, "login_success");
    EXPECT_EQ(user().data().coin(), c.kept);
    EXPECT_EQ(coinOf(serverRecord("5")), c.kept);
    EXPECT_FALSE(morvane::isUnsynced("5"));
  }
}

// ---------------------------------------------------------------- a takeover whose backup fails

TEST_F(NoLostProgress, ATakeoverLoadsTheServersCopyOnlyOnceABackupHoldsTheLocalRecord) {
  takenOverElsewhere();
  const struct {
    Fault fault;
    bool isError;
    const char* result;
    const char* title;
  } failures[] = {
      {{Fault::Kind::Status500}, true, "", "請稍候再試"},
      {{Fault::Kind::Code2, "device_not_found"}, false, "login_failed", "嚴重錯誤"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.result);
    rig.server.switches().setFault("session/backup_userdata.php", f.fault);
    session.load();
    const morvane::SignResult r = run([&] { return session.login(); });
    EXPECT_EQ(r.isError, f.isError);
    EXPECT_EQ(r.result, f.result);
    EXPECT_EQ(r.errorTitle, f.title);
    EXPECT_EQ(user().data().coin(), 4321) << "the local record stays";
    EXPECT_EQ(coinOf(saved("_USER.es")), 4321);
    EXPECT_TRUE(morvane::isUnsynced("5"));
    EXPECT_TRUE(backupSources("5").empty());
  }
  rig.server.switches().clearFaults();

  // The next login tries again, and now the backup holds the local coins.
  expectLoginBacksUpAndLoadsTheServersCopy();
}

// ---------------------------------------------------------------- an older record arriving late

TEST_F(NoLostProgress, TheServerRefusesARecordOlderThanTheOneItHolds) {
  signInAsTester();
  EXPECT_FALSE(serverRecord("5").contains("saveNo")) << "the seeded record predates numbers";
  EXPECT_EQ(user().unpack(Json{{"coin", "5"}})->saveNo, 0) << "a record without a number reads as 0";

  user().data().setCoin(100);
  const HttpEvent first = *run([&] { return morvane::uploadUser(user()); });
  ASSERT_FALSE(first.isError || first.isFailed) << first.error;
  user().data().setCoin(900);
  const HttpEvent second = *run([&] { return morvane::uploadUser(user()); });
  ASSERT_FALSE(second.isError || second.isFailed) << second.error;
  ASSERT_EQ(coinOf(serverRecord("5")), 900);

  // The first upload again, delayed or replayed, and the second once more: both refused.
  const auto resend = [&](const HttpEvent& sent, const std::string& path) {
    const morvane::HttpOptions opt{
        .url = morvane::APP().url.api + path, .method = "POST", .data = sent.opt.data, .json = true};
    return run([&] {
      morvane::HttpSlot& slot = morvane::HTTP();
      slot.request(opt);
      morvane::WAIT(slot);
      return slot.event;
    });
  };
  for (const HttpEvent* sent : {&first, &second}) {
    const HttpEvent again = resend(*sent, "session/set_userdata.php");
    EXPECT_TRUE(again.isFailed);
    EXPECT_EQ(again.error, morvane::kOlderRecord);
    EXPECT_EQ(coinOf(serverRecord("5")), 900);
  }
  // An unlock carrying the older record still unlocks, keeps the newer record and says so.
  const HttpEvent unlock = resend(first, "session/unlock_user.php");
  EXPECT_FALSE(unlock.isError || unlock.isFailed) << unlock.error;
  EXPECT_EQ((*unlock.json)["data"].value("stale", 0), 1);
  EXPECT_EQ(coinOf(serverRecord("5")), 900);

  // A newer record from elsewhere on the server: the client's refused upload keeps its marker and is
  // not sent again; the next login takes the server's copy.
  Json newer = serverRecord("5");
  newer["coin"] = "777";
  newer["saveNo"] = 1e9;
  {
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    db.exec("UPDATE accounts SET userdata = ? WHERE uid = ?", {newer.dump(), 5LL});
  }
  user().data().setCoin(4321);
  user().save();
  Requests requests(morvane::APP().url.api);
  const HttpEvent refused = *run([&] { return morvane::uploadUser(user()); });
  EXPECT_EQ(refused.error, morvane::kOlderRecord);
  EXPECT_TRUE(morvane::isUnsynced("5"));
  session.load();
  EXPECT_EQ(run([&] { return session.login(); }).result, "login_success");
  EXPECT_EQ(requests.count("session/set_userdata.php"), 2) << "one upload each, no retries";
  EXPECT_EQ(user().data().coin(), 777);
  EXPECT_FALSE(morvane::isUnsynced("5"));
}

// ---------------------------------------------------------------- a record of another account

TEST_F(NoLostProgress, ARecordOfAnotherAccountIsNeverSentUnderTheSignedInName) {
  signInAsTester();
  user().data().setCoin(555);
  ASSERT_FALSE(run([&] { return *morvane::uploadUser(user()); }).isError);
  const Json accountOne = serverRecord("1");
  user().data().setCoin(4321);
  user().save();
  ASSERT_TRUE(morvane::isUnsynced("5"));
  // Both saved files damaged: the next start has the default record, uid "1".
  for (const char* name : {"_USER.es", "_USER.es.bk"}) ASSERT_TRUE(morvane::fileLayer().save("damaged", name, "doc"));
  session.load();
  ASSERT_EQ(user().data().attrs.get("uid"), "1");

  Requests requests(morvane::APP().url.api);
  const HttpEvent up = *run([&] { return morvane::uploadUser(user()); });
  EXPECT_TRUE(up.isError);
  EXPECT_EQ(up.error, "userdata_is_not_session_user");
  EXPECT_TRUE(run([&] { return morvane::unlockUserRecord(user()); }).isError);
  morvane::uploadUser(user(), true);
  settle();
  EXPECT_EQ(run([&] { return session.login(); }).result, "login_success");
  EXPECT_EQ(requests.paths, std::vector<std::string>{"session/login.php"});
  EXPECT_EQ(user().data().attrs.get("uid"), "5");
  EXPECT_EQ(user().data().coin(), 555);  // the server's copy is all there is
  EXPECT_EQ(serverRecord("1"), accountOne);
}

// ---------------------------------------------------------------- a match settled twice

TEST_F(NoLostProgress, ASecondFinOfTheSameMatchPaysNothing) {
  session.load();
  user().set("uid", "7");
  morvane::GameRecord* g = nullptr;
  // A stage match with a fee of 10 over five rounds, won with a streak of 5 or given up against a
  // recorded opponent with a streak of 1.
  const auto stageMatch = [&](bool won) {
    morvane::GameOptions o;
    o.mode = "pve";
    o.stage = std::string("kyoto");
    session.match().initGame(o);
    g = session.game.get();
    ASSERT_TRUE(g->rule.merge(Json{{"bet", 10}, {"round", 5}, {"expWin", 0}, {"expLose", 0}}).empty());
    morvane::SeatOptions rival;
    rival.uid = "r1";
    rival.name = "r1";
    rival.isPlayer = true;
    rival.pb = true;
    session.match().setPlayer(rival);
    morvane::ReplayRecord replay;
    for (int i = 0; i < 5; ++i) {
      g->aa.push_back(morvane::AnswerEntry{won || i == 0 ? 1 : 2, 3});
      g->ab.push_back(morvane::AnswerEntry{i == 0 ? 1 : 2, 3});
      replay.room.push_back(morvane::ReplayEntry{g->ab.back()->code, 3});
    }
    g->p2->replay = replay;
    g->winner = won ? g->p1->uid : "r1";
    if (!won) g->reason = "giveup";
  };
  const auto coins = [&] { return user().data().coin(); };
  const auto plays = [&] { return user().data().stat.value("playTotal", Json(0)).get<double>(); };
  const auto gold = [&] { return user().call("get", Json::array({"item", "gold"})).get<double>(); };
  const auto unlocks = [&] {
    int n = 0;
    for (const auto& line : rig.rt.log) n += line.find("[_USER] session/unlock_user.php") != std::string::npos;
    return n;
  };

  const struct {
    bool won;
    double coins, gold;
  } cases[] = {{true, 136, 1}, {false, 90, 0}};  // a win of 36 and its first-win gold; a give-up of 10
  for (const auto& c : cases) {
    SCOPED_TRACE(c.won ? "win" : "giveup");
    user().data().setCoin(100);
    user().data().stat["playTotal"] = 0;
    user().call("set", Json::array({"item", "gold", 0}));
    stageMatch(c.won);
    rig.rt.log.clear();
    run([&] { return session.call("fin"); });
    ASSERT_EQ(lastError, "");
    ASSERT_EQ(coins(), c.coins);
    ASSERT_EQ(gold(), c.gold);
    ASSERT_EQ(plays(), 1);
    ASSERT_EQ(unlocks(), 1);
    rig.rt.log.clear();
    run([&] { return session.call("fin"); });
    EXPECT_EQ(coins(), c.coins);
    EXPECT_EQ(gold(), c.gold);
    EXPECT_EQ(plays(), 1);
    EXPECT_EQ(unlocks(), 0) << "no second save and unlock";
    EXPECT_NE(logText().find("settled already"), std::string::npos);
  }
  // The next match is a match of its own.
  user().data().setCoin(100);
  stageMatch(true);
  run([&] { return session.call("fin"); });
  EXPECT_EQ(coins(), 136);
  EXPECT_EQ(plays(), 2);
}

}  // namespace
