// Several game clients in one process, stepped in lock-step on one virtual time, sharing one local
// game server (for the room lookup and every HTTP call) and one in-process room hub that belongs to
// the cluster, not to an engine, and runs on the cluster's time.
//
// Each client is a whole runtime on an engine of its own: configuration, globals, `_CMD`, `_BOT`,
// `_HTTP`, the storyboard with the stand-in match screens, timers, fresh document roots, `_NET` on
// the hub (its hooks give the client's uid and credential, `Net::game` reads the client's match
// record `_GAME`), a seeded random source and an injected wall clock. Sound is not loaded: the
// stand-ins note what they would play.
//
// Every access to a client's runtime must happen with that client's engine current: use `with`,
// `run` or `tap`, which hold a current-engine guard; `step` holds one per client while it steps it.
//
// Determinism: a frame is stepped only once every client's HTTP transfers have finished (a real-time
// wait bounded by `expire.http`), so each answer lands in the frame after its request; hub delays
// count in the cluster's time. Each client keeps a run log (frame, command run, room write,
// request) that two runs of the same scenario can compare.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/driver/driver.hpp"
#include "engine/rooms/hub.hpp"
#include "lib/_DS.hpp"
#include "lib/_NET.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/harness/temp_roots.hpp"

namespace morvane::testing {

struct ClusterClient {
  std::string uid;
  std::unique_ptr<eng::Engine> engine;  // first member: everything below lives on it
  std::unique_ptr<TempRoots> roots;
  std::unique_ptr<eng::Driver> driver;
  std::shared_ptr<GameRecord> game;     // also the client's `_GAME`
  Json series = Json::object();
  DS ds;
  std::unique_ptr<SessionGame> matchEngine;  // after installMatchEngine
  std::unique_ptr<NetMatch> netMatch;
  std::vector<std::string> log;  // the client's debug log lines
  // The run log: {frame, cmd: action, target} / {frame, room: op, ...} / {frame, http: url}.
  std::vector<Json> runLog;

  Net& net();
  // The data sets, the rule table and the match engine on `game` (the engine is made current).
  void installMatchEngine();
  // The player record `_USER` on those data sets, a default record under the client's uid (after
  // installMatchEngine; the engine is made current).
  User& installUser();
};

struct ClusterOptions {
  std::uint64_t seed = 0x636c7573746572ULL;  // client i is seeded seed + i
  double wallClock = 1.8e9;                  // the injected wall clock's start (seconds)
  server::ServerOptions server{};            // e.g. its seed and replay scenario
  bool realRoom = false;                     // every client plays on the real match scene
  bool realLobby = false;                    // every client waits in the real live lobby
  bool realFin = false;                      // every client sees the real results scene
  bool realBox = false;                      // every client waits in the real duel box
};

class MatchCluster {
 public:
  explicit MatchCluster(ClusterOptions options = {});
  ~MatchCluster();
  MatchCluster(const MatchCluster&) = delete;
  MatchCluster& operator=(const MatchCluster&) = delete;

  // A new client signing in to the hub as `uid` (credential "did-" + uid).
  ClusterClient& add(const std::string& uid);
  ClusterClient& client(std::size_t i) { return *clients_.at(i); }
  std::size_t size() const { return clients_.size(); }

  eng::rooms::Hub& hub() { return *hub_; }
  test::LocalServerFixture& server() { return server_; }
  double nowMs() const { return nowMs_; }
  std::uint64_t frame() const { return frame_; }

  // One lock-step frame of `ms` for every client (after their HTTP transfers finished).
  void step(double ms = eng::kFrameMs);
  void advance(double ms, double frameMs = eng::kFrameMs);
  // Steps until `done` holds (asked between frames, with no engine made current), at most `limit` frames.
  bool stepUntil(const std::function<bool()>& done, int limit = 3000, double frameMs = eng::kFrameMs);

  // Runs `f` with the client's engine current.
  template <class F>
  auto with(ClusterClient& c, F&& f) -> decltype(f()) {
    eng::CurrentEngine current(*c.engine);
    return f();
  }
  // Runs `f` as a task of the client and steps the cluster until it returns.
  Json run(ClusterClient& c, const std::function<Json()>& f, int limit = 3000);
  // A driver tap on the client's screen by id path; whether a listener consumed it.
  bool tap(ClusterClient& c, const std::string& idPath);
  // The data view of a dialog's options ("dialog.alert") while it is opening or open on the
  // client; null otherwise.
  Json openDialog(ClusterClient& c, const std::string& name);
  // Waits until the dialog is shown on the client, taps its "btnYes" and waits until it is gone, as
  // a player does before tapping the screen under it; whether all of that happened.
  bool closeDialog(ClusterClient& c, const std::string& name);

 private:
  ClusterOptions options_;
  test::LocalServerFixture server_;
  double nowMs_ = 0;
  std::uint64_t frame_ = 0;
  std::unique_ptr<eng::rooms::Hub> hub_;
  std::vector<std::unique_ptr<ClusterClient>> clients_;
};

}  // namespace morvane::testing
