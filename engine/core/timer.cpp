/*
 * Runs callbacks off a min-heap of due times, which the engine steps after its pumps and before
 * its frame listeners. While a step runs, new and re-armed timers wait in held_ and join the heap
 * only when it ends, so no timer fires twice in one step. Cancelling only marks the record; a
 * queued entry is dropped when it comes due.
 */
#include "engine/core/timer.hpp"

#include <algorithm>

namespace eng {

Timers::Timers(Engine& engine) : engine_(engine) {
  stepper_ = engine.addStepper([this](double now) { step(now); });
}

Timers::~Timers() { engine_.removeStepper(stepper_); }

// The standard heap functions keep the largest element at the front, so "larger" here means due
// later.
bool Timers::later(const Due& a, const Due& b) { return a.dueMs != b.dueMs ? a.dueMs > b.dueMs : a.seq > b.seq; }

TimerHandle Timers::after(double ms, TimerFn fn, int iterations) {
  auto t = std::make_shared<TimerRecord>();
  t->intervalMs_ = std::max(0.0, ms);
  t->dueMs_ = engine_.nowMs() + t->intervalMs_;
  t->iterations_ = std::max(0, iterations);
  t->seq_ = ++lastSeq_;
  t->fn_ = std::move(fn);
  ++active_;
  if (stepping_) held_.push_back(t);
  else push(t);
  return t;
}

bool Timers::cancel(const TimerHandle& t) {
  if (!t || !t->isActive()) return false;
  t->cancelled_ = true;
  --active_;
  return true;
}

void Timers::push(TimerHandle t) {
  heap_.push_back({t->dueMs_, t->seq_, std::move(t)});
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void Timers::step(double nowMs) {
  stepping_ = true;
  // Queues the held timers however the step ends: a task's unwind may pass through a callback.
  struct EndStep {
    Timers& self;
    ~EndStep() {
      self.stepping_ = false;
      for (auto& t : self.held_)
        if (t->isActive()) self.push(std::move(t));
      self.held_.clear();
    }
  } end{*this};
  while (!heap_.empty() && heap_.front().dueMs <= nowMs + 1e-6) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    TimerHandle t = std::move(heap_.back().timer);
    heap_.pop_back();
    if (!t->isActive()) continue;  // cancelled while queued
    const int count = ++t->fired_;
    if (t->iterations_ > 0 && count >= t->iterations_) {
      // Marked before the callback runs, so a cancel from inside it returns false and active_
      // drops only once.
      t->done_ = true;
      --active_;
    } else {
      // Counts from the old due time, so lateness does not add up: 10 ms set at 0 and fired at
      // 16.7 is next due at 20.
      t->dueMs_ += std::max(t->intervalMs_, 1e-3);
      held_.push_back(t);
    }
    const TimerFn fn = t->done_ ? std::move(t->fn_) : t->fn_;  // a finished timer lets go of its captures
    engine_.guard([&] { fn(TimerEvent{count, t}); }, "timer");
  }
}

Timers& timers() { return engine().service<Timers>(); }
TimerHandle after(double ms, TimerFn fn, int iterations) { return timers().after(ms, std::move(fn), iterations); }
bool cancelTimer(const TimerHandle& timer) { return timers().cancel(timer); }

}  // namespace eng
