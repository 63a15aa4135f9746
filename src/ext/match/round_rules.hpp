// Round and start rules that the live and duel round plug-ins share: which round start a device
// takes, the countdown's shape, the host's one write per shown step, the host's read of the room
// before writing a game start again, and the mark of a prize claim under way.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/engine.hpp"
#include "lib/base.hpp"

namespace morvane::match {

// The actions of an overlay's buttons by button id, handed as SceneParams::options.
using OverlayActions = std::map<std::string, std::function<void()>>;

// The round a device plays. A start for a later round than the one last started is taken (it
// pre-empts a round still running); a repeat of that round or an earlier one is ignored.
class RoundGate {
 public:
  bool takes(int round) const { return round >= 1 && round > started_; }
  // Takes the round when it may; whether it did.
  bool take(int round) {
    if (!takes(round)) return false;
    started_ = round;
    return true;
  }
  int started() const { return started_; }  // 0 before the first

 private:
  int started_ = 0;
};

// The countdown of a round, inside a task: for each tick i from 1 to `seconds`, `onTick(i)`, then
// eight waits of 125 ms, returning at once when `done` holds before a wait.
void countdown(int seconds, const std::function<void(int tick)>& onTick, const std::function<bool()>& done);

// The host's "next": one room write per shown step. `arm` when the overlay opens for the room's
// step `stepNo`; `take` is true once, and only while the room's step is still that one.
class StepWrite {
 public:
  void arm(int stepNo) {
    stepNo_ = stepNo;
    used_ = false;
  }
  bool take(int roomStepNo) {
    if (used_ || roomStepNo != stepNo_) return false;
    used_ = true;
    return true;
  }
  bool armed() const { return !used_; }

 private:
  int stepNo_ = -1;
  bool used_ = true;
};

// Whether a room property table holds a game start newer than the step `stepNo` the record knows.
bool startLanded(const Json& table, int stepNo);

// This device's prize claims (per engine). A prize change seen while a claim is asked waits for its
// answer; once a claim held, the changes before its own echo are older than it and give nothing back.
struct PledgeClaims {
  explicit PledgeClaims(eng::Engine&) {}
  int inFlight = 0;
  std::string awaitEcho;  // the prize a held claim wrote, until the room's change to it is seen
  // Held while a claim is asked.
  struct Hold {
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };
};
PledgeClaims& pledgeClaims();

}  // namespace morvane::match
