// One stage-mode client against the local game server, whole: an engine with a seeded random source
// and an injected wall clock, document roots in a folder the caller keeps (so that a new client can
// start on what an earlier one left), the configuration pointed at the server, the data sets,
// `_SESSION` and `_USER`, the stand-in match screens with the results scene wired to the session's
// referee, outcome and match log, the stage plug-ins and a home scene.
//
// Determinism: a frame is stepped only once the client's HTTP transfers have finished (a real-time
// wait bounded by `expire.http`), so each answer lands in the frame after its request. The run log
// notes every command run and every request with the frame time; two runs of one scenario with the
// same seeds give the same log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/driver/driver.hpp"
#include "lib/_DS.hpp"
#include "lib/storyboardEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "tests/harness/local_server.hpp"

namespace morvane::testing {

struct StageClientOptions {
  std::uint64_t seed = 0x7374616765ULL;
  double wallClock = 1.8e9;  // the injected wall clock's start (seconds)
  bool debug = true;         // the test configuration: debug log lines kept in `log`
  bool realRoom = false;     // the real match scene in place of the stand-in room
  bool realFin = false;      // the real results scene in place of the stand-in
};

class StageClient {
 public:
  // Starts on `folder` (its "documents" and "temporary" are made when missing); the engine is current
  // while the client lives.
  StageClient(test::LocalServerFixture& server, const std::string& folder, StageClientOptions options = {});
  ~StageClient();
  StageClient(const StageClient&) = delete;
  StageClient& operator=(const StageClient&) = delete;

  eng::Engine& engine() { return *engine_; }
  eng::Driver& driver() { return *driver_; }
  Session& session() { return *session_; }
  User& user() { return USER(); }
  GameRecord& game() { return *session_->game; }
  double now() const { return engine_->nowMs(); }

  // Session load, then `login` as the seeded account 5 ("tester5") on this device; the sign-in's result.
  std::string signIn();

  void step(double ms = eng::kFrameMs);
  bool stepUntil(const std::function<bool()>& done, int limit = 3000, double frameMs = eng::kFrameMs);
  void advance(double ms, double frameMs = eng::kFrameMs);
  // Runs `f` in a task and steps until it has returned.
  Json run(const std::function<Json()>& f, int limit = 6000);

  // The current main scene without its "src." prefix.
  std::string current();
  // Taps the room's option whose label is `text`; whether a button took it.
  bool tapOption(const std::string& text);
  // From home, a plain match in Taipei (five rounds of 10 s, a bet of 100) through the matchmaking
  // overlay, as the stage list opens one.
  void openTaipeiMatch();

  std::vector<std::string> log;  // debug log lines
  std::vector<Json> runLog;      // {at, cmd} and {at, http: "METHOD path"}

 private:
  test::LocalServerFixture& server_;
  std::unique_ptr<eng::Engine> engine_;  // first: everything below lives on it
  std::unique_ptr<eng::Driver> driver_;
  DS ds_;
  Session* session_ = nullptr;
};

// A fresh folder under the system's temporary one, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace morvane::testing
