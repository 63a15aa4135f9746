// Timers on the frame clock, unscaled. A timer fires on a frame step once the frame clock has reached
// its due time; the timers due in one step fire in order of due time (then of creation), each at most
// once per step. A timer made during a step first fires on a later step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

class TimerRecord;
using TimerHandle = std::shared_ptr<TimerRecord>;

struct TimerEvent {
  int count = 0;       // 1 on the first firing
  TimerHandle timer;   // the firing timer, so a callback can cancel itself
};

using TimerFn = std::function<void(const TimerEvent&)>;

class TimerRecord {
 public:
  bool isActive() const { return !cancelled_ && !done_; }
  int count() const { return fired_; }
  double intervalMs() const { return intervalMs_; }

 private:
  friend class Timers;
  double dueMs_ = 0;
  double intervalMs_ = 0;
  int iterations_ = 1;  // 0 = for ever
  int fired_ = 0;
  std::uint64_t seq_ = 0;
  bool cancelled_ = false, done_ = false;
  TimerFn fn_;
};

// The timers of one engine (eng::timers()).
class Timers {
 public:
  explicit Timers(Engine& engine);
  ~Timers();
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // Calls fn every `ms` (at least one frame apart), `iterations` times (0 or less = for ever).
  TimerHandle after(double ms, TimerFn fn, int iterations = 1);
  // Stops a timer; null, a cancelled or a finished one is fine. True when it was still active.
  bool cancel(const TimerHandle& timer);
  std::size_t activeCount() const { return active_; }

 private:
  struct Due {
    double dueMs;
    std::uint64_t seq;
    TimerHandle timer;
  };
  static bool later(const Due& a, const Due& b);
  void push(TimerHandle t);
  void step(double nowMs);

  Engine& engine_;
  ListenerId stepper_ = 0;
  std::vector<Due> heap_;          // min-heap on (due, seq)
  std::vector<TimerHandle> held_;  // made or re-armed during a step; queued when it ends
  bool stepping_ = false;
  std::uint64_t lastSeq_ = 0;
  std::size_t active_ = 0;
};

Timers& timers();
TimerHandle after(double ms, TimerFn fn, int iterations = 1);  // on the current engine
bool cancelTimer(const TimerHandle& timer);

}  // namespace eng
