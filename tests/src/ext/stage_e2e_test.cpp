// Stage matches end to end: one client, the local game server with a fixed seed and replay scenario,
// the real matchmaking overlay and the stand-in match screens. Each run goes from the sign-in
// through the matchmaking, the rounds and the results (or the failure that stops them), and is
// checked in the saved record, the server's record, the server's match log and the saved question
// jar; each runs twice and must log the same, and its run log (frame times aside) must be that of a
// run with the stand-in matchmaking dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "server/database.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/match.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kStart = 1000, kBet = 100;
constexpr int kRounds = 5, kTime = 10;

server::ServerOptions serverOptions() {
  server::ServerOptions o;
  o.seed = 36036;
  return o;
}

// What the mode did in one run, compared between the two runs of a scenario: the commands, room
// writes and requests, the stand-ins' calls and the saved record. The debug log is not part of it:
// its scene manager lines tell the process's memory, which differs from run to run.
struct Trace {
  std::vector<Json> runLog;
  std::vector<Json> calls;  // the stand-ins' calls
  Json record;              // the saved player record at the end
  bool operator==(const Trace&) const = default;
};

struct Run {
  test::LocalServerFixture server{serverOptions()};
  TempFolder folder;
  std::unique_ptr<StageClient> c;
  Trace trace;

  bool realRoom = false, realFin = false;

  explicit Run(bool real = false, bool fin = false) : realRoom(real), realFin(fin) {
    // The recording knows the first two answers and misses the rest.
    server.switches().setReplayScenario("2_correct");
    start();
  }
  ~Run() { c.reset(); }

  // A client on the run's folder; the one before it is dropped first, unsaved state and all.
  void start() {
    if (c) keepTrace();
    c.reset();
    c = std::make_unique<StageClient>(server, folder.path(), StageClientOptions{.realRoom = realRoom, .realFin = realFin});
  }
  void keepTrace() {
    trace.runLog.insert(trace.runLog.end(), c->runLog.begin(), c->runLog.end());
    const auto& calls = standInLog().calls;
    trace.calls.insert(trace.calls.end(), calls.begin(), calls.end());
  }

  // Signed in with kStart coins (also on the server), at home, a quick stage match of kRounds rounds
  // at kBet opening.
  void openMatch() {
    ASSERT_EQ(c->signIn(), "login_success");
    c->user().data().setCoin(kStart);
    c->user().save();
    ASSERT_FALSE(c->run([&] { return c->user().call("upload"); }).value("isError", true));
    storyboard().gotoScene("home");
    c->step();
    GameOptions o;
    o.mode = "pve";
    o.stage = "taipei";
    c->session().match().initGame(o);
    c->game().rule.merge(Json{{"round", kRounds}, {"time", kTime}, {"bet", kBet}});
    storyboard().showOverlay("dialog.match");
  }

  bool untilTick(int round, int tick) {
    return c->stepUntil([&] { return c->game().roundNow == round && c->game().timeNow == tick; }, 4000);
  }
  std::string option(int round, int index) { return c->game().quiz.at(round - 1).at("o").at(index - 1); }
  bool sent(const std::string& part) {
    for (const Json& e : c->runLog)
      if (e.contains("http") && e["http"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
  }
  // The results scene has sent the match log and every record request is done.
  bool untilResults() {
    const bool done = c->stepUntil([&] { return c->current() == "fin" && sent("log/event_2.php") && !recordChannel(c->user()).isBusy(); }, 12000);
    c->advance(2000);
    return done;
  }
  // The matchmaking's error state has begun (and its line is shown).
  bool untilError() {
    const bool failed = c->stepUntil([&] { return c->game().phase == "match_error"; }, 900);
    c->step();
    return failed;
  }
  std::string dialogStatus() {
    auto t = std::dynamic_pointer_cast<eng::Text>(c->driver().find("dialog.match.status"));
    return t ? t->text() : "";
  }

  // ---- what the server and the documents folder hold
  server::Database db() { return server::Database(server.dataDir() + "/server.sqlite"); }
  Json serverRecord() {
    const auto row = db().one("SELECT userdata FROM accounts WHERE uid = 5");
    return row && row->at(0) ? Json::parse(*row->at(0)) : Json();
  }
  bool serverLocked() { return db().one("SELECT did FROM locks WHERE uid = 5").has_value(); }
  std::vector<Json> pveLogs() {
    std::vector<Json> out;
    for (const auto& r : db().query("SELECT content FROM logs WHERE kind = 'event' AND tag = 'pve' ORDER BY id"))
      out.push_back(Json::parse(r.at(0).value_or("null"), nullptr, false));
    return out;
  }
  Json saved(const std::string& name) { return fileLayer().loadData(name, nullptr, "doc", true, false); }
};

double coinOf(const Json& record) {
  return record.is_object() && record.contains("coin") ? toNumber(record["coin"]).value_or(-1) : -1;
}

// The unfinished-match dialog on the booking, as the home screen's one-time step shows it; its
// caller waits until it has left and the record's requests are done.
void settleUnfinished(StageClient& c) {
  const std::optional<Json> booking = c.session().match().getUnfinishedGame();
  ASSERT_TRUE(booking);
  RealMatchDialogs dialogs;
  ScenePtr d = storyboard().showOverlay("dialog.unfinishedGame", SceneParams{.data = *booking});
  ASSERT_TRUE(c.stepUntil([&] { return d->lifecycle == SceneDef::shown; }, 600));
  // Applied before it showed: saved with the loss and the booking gone.
  const Json saved = fileLayer().loadData("_USER.es", nullptr, "doc", true, false);
  EXPECT_EQ(coinOf(saved), c.user().data().coin());
  EXPECT_FALSE(saved.value("game", Json::object()).contains("lose"));
  ASSERT_TRUE(c.driver().tap("dialog.unfinishedGame.btnYes"));
  ASSERT_TRUE(c.stepUntil([&] { return d->lifecycle == SceneDef::dead && !recordChannel(c.user()).isBusy(); }, 600));
  c.advance(100);
}

struct Case {
  const char* name;
  std::function<void(Run&)> play;  // from the opened matchmaking to the end of the run
  std::string shown;               // the matchmaking's error line; "" when the match was paid for
  std::string result;              // the match log's result; "" when no log is sent
  double coins;                    // after the run, on the device and on the server
  bool locked;                     // the server still holds the reservation
  Json ac;                         // the logged answers, when a log is sent
  bool jarDrawn;                   // a jar was saved (with the match's questions drawn out of it)
};

// Right at tick 2 in rounds 1-3, wrong in 4, none in the doubled 5th: a win.
void playToAWin(Run& r) {
  for (int round = 1; round <= 4; ++round) {
    ASSERT_TRUE(r.untilTick(round, 2)) << round;
    ASSERT_TRUE(r.c->tapOption(r.option(round, round <= 3 ? 1 : 2))) << round;
  }
  ASSERT_TRUE(r.untilResults());
  EXPECT_EQ(r.c->game().winner, "5");
}

// The streak of the recording's first two answers: c = 1.2. A loss costs the fee and then
// ceil(2 × 100 × 1.2) − 100 = 140; a win with a streak of three pays ceil(2 × 100 × 1.4) = 280.
const std::vector<Case>& cases() {
  static const std::vector<Case> all{
      {"win: right at tick 2 in rounds 1-3, wrong in 4, none in the doubled 5th",
       playToAWin,
       "", "win", kStart - kBet + 280, false, Json::parse("[[1,2],[1,2],[1,2],[2,2],[0,11]]"), true},
      {"win with an entrance ticket: no fee, nothing staked",
       [](Run& r) {
         playToAWin(r);
         EXPECT_EQ(r.c->game().rule.bet, 0);
         EXPECT_EQ(toNumber(r.c->user().call("get", Json::array({"item", "ticket"}))).value_or(-1), 0);
       },
       "", "win", kStart, false, Json::parse("[[1,2],[1,2],[1,2],[2,2],[0,11]]"), true},
      {"give-up in round 2",
       [](Run& r) {
         ASSERT_TRUE(r.untilTick(2, 2));
         ASSERT_TRUE(r.c->driver().tap("room.clock"));
         ASSERT_TRUE(r.c->stepUntil([&] { return r.c->driver().find("dialog.giveup.btnYes") != nullptr; }, 120));
         ASSERT_TRUE(r.c->driver().tap("dialog.giveup.btnYes"));
         ASSERT_TRUE(r.untilResults());
         EXPECT_EQ(r.c->game().reason, "giveup");
       },
       "", "giveup", kStart - kBet - 140, false, Json::parse("[[0,11]]"), true},
      {"away 20 s in round 2",
       [](Run& r) {
         ASSERT_TRUE(r.untilTick(2, 2));
         r.c->driver().suspend();
         r.c->driver().advanceWall(20);
         r.c->driver().resume();
         ASSERT_TRUE(r.untilResults());
         EXPECT_EQ(r.c->game().reason, "dc");
         EXPECT_EQ(r.c->session().call("getGameResultTitle"), "比賽中斷");
       },
       "", "disconnect", kStart - kBet - 140, false, Json::parse("[[0,11]]"), true},
      {"question fetch answered 500",
       [](Run& r) { ASSERT_TRUE(r.untilError()); },
       "伺服器回應錯誤，請稍候再試", "", kStart, true, nullptr, true},
      {"reservation refused",
       [](Run& r) { ASSERT_TRUE(r.untilError()); },
       "帳號目前在其他裝置上進行比賽中，請稍候再登入", "", kStart, false, nullptr, false},
      {"engine dropped after the booking is saved, restarted on the same documents",
       [](Run& r) {
         // Paid for in the frame the cancel is refused; the versus intro follows.
         ASSERT_TRUE(r.c->stepUntil([&] { return shownMatchDialog() && shownMatchDialog()->isCancelRefused(); }, 900));
         r.c->advance(600);
         const Json booked = r.saved("_USER.es");
         ASSERT_TRUE(booked.is_object());
         EXPECT_EQ(coinOf(booked), kStart - kBet);
         EXPECT_EQ(toNumber(booked["game"].value("lose", Json())).value_or(0), -140);
         const double leaves = toNumber(r.c->user().data().stat.value("leaveTotal", Json(0))).value_or(0);
         r.start();
         // The saved fee and booking go up before the server's copy is loaded.
         ASSERT_EQ(r.c->signIn(), "login_success");
         EXPECT_EQ(r.c->user().data().coin(), kStart - kBet);
         settleUnfinished(*r.c);
         EXPECT_EQ(toNumber(r.c->user().data().stat.value("leaveTotal", Json(0))).value_or(0), leaves + 1);
         EXPECT_EQ(r.c->session().match().getUnfinishedGame(), std::nullopt);
       },
       "", "", kStart - kBet - 140, false, nullptr, true},
  };
  return all;
}

void arrange(Run& r, const Case& k) {
  const std::string name = k.name;
  if (name.starts_with("question fetch"))
    r.server.switches().setFault("quiz/", {.kind = server::Fault::Kind::Status500, .error = {}, .delayMs = 0, .body = {}});
  if (name.find("entrance ticket") != std::string::npos) {
    r.c->user().call("set", Json::array({"item#ticket=1"}));
    r.c->game().ticket = 1;
  }
  if (name.starts_with("reservation"))
    r.server.switches().setFault("session/lock_user.php",
                                 {.kind = server::Fault::Kind::Code2, .error = "user_is_locked", .delayMs = 0, .body = {}});
}

// Runs one case and checks what it left; `trace` gets what the two runs must share.
void runCase(const Case& k, bool screenshot, Trace& trace, bool realRoom = false, bool realFin = false) {
  Run r(realRoom, realFin);
  r.openMatch();
  if (::testing::Test::HasFatalFailure()) return;
  arrange(r, k);
  k.play(r);
  if (::testing::Test::HasFatalFailure()) return;
  StageClient& c = *r.c;

  if (!k.shown.empty()) {
    EXPECT_EQ(r.dialogStatus(), k.shown);
    EXPECT_NE(c.current(), "room");
  }
  // The saved record: the coins, and no booking left behind.
  const Json saved = r.saved("_USER.es");
  ASSERT_TRUE(saved.is_object()) << k.name;
  EXPECT_EQ(coinOf(saved), k.coins);
  EXPECT_EQ(c.user().data().coin(), k.coins);
  EXPECT_FALSE(saved.value("game", Json::object()).contains("lose"));
  // The server's record and its reservation.
  EXPECT_EQ(coinOf(r.serverRecord()), k.coins);
  EXPECT_EQ(r.serverLocked(), k.locked);
  // The match log.
  const std::vector<Json> logs = r.pveLogs();
  if (k.result.empty()) {
    EXPECT_TRUE(logs.empty());
  } else {
    ASSERT_EQ(logs.size(), 1u);
    const Json& row = logs[0];
    EXPECT_EQ(row["result"], k.result);
    EXPECT_EQ(row["ac"], k.ac);
    Json ids = Json::array();
    for (const Json& q : c.game().quiz) ids.push_back(q["id"]);
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRounds));
    EXPECT_EQ(row["q"], ids);
    // Three answers at tick 2 of 10 score 180 each; wrong, missing and given-up rounds score nothing.
    EXPECT_EQ(row["score"], k.result == "win" ? 540 : 0);
  }
  // The jar: the match's questions were drawn out of it and it was saved.
  const Json jar = r.saved("jar-zh_tw_2.es");
  EXPECT_EQ(jar.is_array(), k.jarDrawn);
  if (k.jarDrawn && jar.is_array()) {
    for (const Json& q : c.game().quiz)
      for (const Json& level : jar) EXPECT_EQ(std::count(level.begin(), level.end(), q["id"]), 0) << q["id"];
  }

  if (screenshot) {
    eng::Renderer renderer;
    renderer.installHooks();
    const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
    fs::create_directories(screens);
    EXPECT_TRUE(renderer.render(eng::stage(), true));
    EXPECT_TRUE(renderer.screenshot((screens / "stage-e2e-fin.png").string()));
  }
  r.keepTrace();
  r.trace.record = saved;
  trace = r.trace;
}

TEST(StageE2E, RunsAgainstTheLocalServerTwiceAlike) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    const bool win = k.result == "win" && std::string(k.name).find("ticket") == std::string::npos;  // one screenshot
    Trace standIn, first, second;
    runCase(k, false, standIn);
    if (HasFatalFailure()) return;
    {
      RealMatchOverlays real;
      runCase(k, win, first);
      if (HasFatalFailure()) return;
      runCase(k, false, second);
      if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(first.runLog.empty());
    EXPECT_TRUE(first == second) << "the two runs differ";
    EXPECT_EQ(untimedLog(first.runLog, {"at"}), untimedLog(standIn.runLog, {"at"})) << "the real overlay changes the run";
    const auto byStandIn = [](const Json& call) { return call["who"] == "dialog.match"; };
    EXPECT_TRUE(std::none_of(first.calls.begin(), first.calls.end(), byStandIn)) << "the real overlay played";
    EXPECT_TRUE(std::any_of(standIn.calls.begin(), standIn.calls.end(), byStandIn));
  }
}

// An abandoned stage match after its fee: a new engine signs in and the unfinished-match dialog
// settles the booked loss once; the server's lock is released.
TEST(UnfinishedGameE2E, AnAbandonedStageMatchIsSettledOnceByTheDialog) {
  for (const Case& k : cases()) {
    if (std::string(k.name).find("engine dropped") == std::string::npos) continue;
    Trace trace;
    runCase(k, false, trace);
    return;
  }
  FAIL() << "no abandoned-match case";
}

// The real match scene in the same runs: the commands, room writes and requests as with the stand-in.
TEST(StageE2E, RealRoomRunsAsTheStandIn) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    Trace standIn, real;
    runCase(k, false, standIn);
    if (HasFatalFailure()) return;
    runCase(k, false, real, true);
    if (HasFatalFailure()) return;
    // Frame times move by the real screen's fades; order and content are the same.
    const auto untimed = [](std::vector<Json> log) {
      for (Json& e : log) e.erase("at");
      return log;
    };
    EXPECT_EQ(untimed(standIn.runLog), untimed(real.runLog));
    EXPECT_EQ(standIn.record, real.record);
  }
}


// The real match scene and the real results scene together: the same commands, room writes and
// requests as with the stand-ins.
TEST(StageE2E, RealRoomAndResultsRunAsTheStandIns) {
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.name);
    Trace standIn, real;
    runCase(k, false, standIn);
    if (HasFatalFailure()) return;
    runCase(k, false, real, true, true);
    if (HasFatalFailure()) return;
    // In order up to the results; there the real scene sends the match log at the end of its
    // sequence, so the rival's closing lines may come first: the same entries, in either order.
    const auto untimed = [](std::vector<Json> log) {
      for (Json& e : log) e.erase("at");
      const auto fin = std::find(log.begin(), log.end(), Json{{"cmd", "fin_start"}});
      if (fin != log.end()) std::sort(fin + 1, log.end(), [](const Json& a, const Json& b) { return a.dump() < b.dump(); });
      return log;
    };
    EXPECT_EQ(untimed(standIn.runLog), untimed(real.runLog));
    // The same record, except that the prize reveals of the real results saved it some more times.
    Json saved = real.record, expected = standIn.record;
    ASSERT_TRUE(saved.is_object() && expected.is_object());
    EXPECT_GE(saved.value("saveNo", 0.0), expected.value("saveNo", 0.0));
    saved.erase("saveNo");
    expected.erase("saveNo");
    EXPECT_EQ(expected, saved);
  }
}

}  // namespace
}  // namespace morvane::testing
