#include "lib/cowork.hpp"

#include <boost/context/stack_context.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <unordered_set>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/fiber_stack.hpp"
#include "lib/_APP.hpp"

namespace morvane {

namespace ctx = boost::context;
using cowork_detail::SwitchPoint;
using cowork_detail::TaskState;
namespace fctx = cowork_detail::fctx;

namespace {

constexpr std::size_t kStackSize = kTaskStackBytes;
constexpr int kLastIdBeforeWrap = 100000;  // ids run 1 .. 100001, then start again at 1

using eng::fiber::asanFinishSwitch;
using eng::fiber::asanStartSwitch;

// Where a caught error was thrown; the catching frame when the throw was not recorded.
std::string thrownTrace(const void* object) {
  std::string trace = eng::thrownStackTrace(object);
  return trace.empty() ? eng::currentStackTrace(2) : trace;
}

double appSpeed() {
  const AppConfig* app = findApp();
  return app && app->speed > 0 ? app->speed : 1;
}

}  // namespace

// How often any task's cancel mark was set, in any engine (relaxed: it only says whether to look).
std::atomic<std::uint64_t> g_cancelMarks{0};

void CancelMark::noteCancelled() { g_cancelMarks.fetch_add(1, std::memory_order_relaxed); }

constinit thread_local SwitchPoint* cowork_detail::t_task = nullptr;

// What a suspended task waits for, as `WAIT` hands it to the scheduler.
struct Wait {
  using Kind = cowork_detail::WaitKind;
  Kind kind = Kind::Frame;
  double deadline = 0;
  const void* what = nullptr;  // the record (Json) or the flag (bool)
  const std::string* key = nullptr;
};

// The execution's cold part: what the frame step needs only when a task starts, ends or fails.
struct SyncTask::Run {
  int id = 0;
  std::function<void(double)> fn;
  double startTime = 0;  // the time of the frame that first runs it
  std::exception_ptr error;
  std::string errorTrace;
  const void* stackBottom = nullptr;  // the stack bounds, for the sanitizer's switch annotations
  std::size_t stackSize = 0;
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
  eng::fiber::GuardedStack stacks{kStackSize, &stackBottom, &stackSize};
  ctx::stack_context stack{};  // the task's stack once it first ran; given back when it ends

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    if (stack.sp) stacks.deallocate(stack);
  }
};

SyncTask::SyncTask() = default;
SyncTask::~SyncTask() = default;

namespace {

// One task in the scheduler's table: all that a frame step reads and writes to decide on and
// resume a waiting task, kept small and in one array, so a step walks memory in order.
struct Slot {
  using State = TaskState;
  SwitchPoint point;  // first, so a slot's address is its switch point's
  TaskRef task;
  const void* what = nullptr;  // Record: the Json; Flag: the bool
  union {
    double deadline = 0;      // Until
    const std::string* key;  // Record
  };

  explicit Slot(TaskRef t) : task(std::move(t)) {}

  void await(const Wait& w) {
    point.kind = w.kind;
    if (w.kind == Wait::Kind::Frame) return;
    what = w.what;
    if (w.kind == Wait::Kind::Until) deadline = w.deadline;
    else if (w.kind == Wait::Kind::Record) key = w.key;
  }

  // Decided by the frame step without switching to the task. (A busy function waits a frame at a
  // time, so that it runs on the task's own stack.)
  bool over(double t) const {
    switch (point.kind) {
      case Wait::Kind::Frame: return true;
      case Wait::Kind::Until: return t >= deadline;
      case Wait::Kind::Record: return !recordWaits(*static_cast<const Json*>(what), *key);
      case Wait::Kind::Flag: return !*static_cast<const bool*>(what);
    }
    return true;
  }

  static bool recordWaits(const Json& record, const std::string& key) {
    if (!record.is_object()) return false;
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
  }
};

constexpr std::size_t kNoTask = static_cast<std::size_t>(-1);
// Stack tops are staggered over kStackSkews steps of kStackSkewBytes: one page.
constexpr int kStackSkews = 64;
constexpr std::size_t kStackSkewBytes = 64;

}  // namespace

class Scheduler;
namespace {
// The scheduler that steps or unwinds its tasks now on this thread (whether a task of it runs says
// its current slot), so waits and cancels inside a task reach their scheduler also while the engine
// is taking it down. Set once for a whole step, not at every switch.
thread_local Scheduler* t_running = nullptr;
}  // namespace

// Makes a scheduler the running one on this thread for a while, then gives the place back.
class RunningScope {
 public:
  explicit RunningScope(Scheduler* s) : outer_(std::exchange(t_running, s)) {}
  ~RunningScope() { t_running = outer_; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  Scheduler* outer_;
};

// The scheduler of one engine.
class Scheduler {
  using State = Slot::State;
  static SyncTask::Run& run(const Slot& s) { return *s.task->run; }

 public:
  explicit Scheduler(eng::Engine& engine) : engine_(engine) {}
  ~Scheduler() {
    // The engine is going: unwind every started task so that its RAII runs.
    closing_ = true;
    const RunningScope running(this);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (state(i) == State::Dropped) continue;
      slots_[i].task->cancel = true;
      if (state(i) == State::Suspended) unwind(i);
      // A task still running here took its engine down from inside: its stack is left mapped.
      if (state(i) == State::Running) slots_[i].task->run->stack = {};
      slots_[i].task->run.reset();
    }
    if (listener_) engine_.removeFrame(listener_);
  }

  TaskRef start(std::function<void(double)> fn, std::string tag) {
    if (!fn) return nullptr;
    if (slots_.size() > kLastIdBeforeWrap) throw ProgrammingError("cowork", "too many tasks");
    auto task = std::make_shared<SyncTask>();
    task->tag = std::move(tag);
    task->run = std::make_unique<SyncTask::Run>();
    task->run->fn = std::move(fn);
    task->run->id = nextId();
    liveIds_.insert(task->run->id);
    slots_.emplace_back(task);
    if (inTask()) publish(&slots_[current_].point);  // the running task's slot may have moved
    if (!listener_) listener_ = engine_.onFrame([this](const eng::FrameEvent& ev) { step(ev.timeMs); });
    return task;
  }

  bool inTask() const { return current_ != kNoTask; }
  const void* currentKey() const { return inTask() ? slots_[current_].task.get() : nullptr; }
  bool closing() const { return closing_; }

  // Suspends the running task until `wait` is over. The frame step resumes it only then, so there
  // is nothing to ask again here.
  void suspend(const Wait& wait) {
    Slot& s = slots_[current_];
    if (s.point.unwinding) {
      // A cancelled task's code may catch the unwind; it is thrown again at every wait, except in a
      // destructor that runs during the unwind, where throwing would end the program.
      if (std::uncaught_exceptions() > 0) return;
      throw TaskUnwind{};
    }
    s.await(wait);
    s.point.state = State::Suspended;
    // While the task waits the table may move: the slot is found again when it is resumed.
    SyncTask::Run& r = run(s);
    void* fake = nullptr;
    asanStartSwitch(&fake, r.callerBottom, r.callerSize);
    const fctx::transfer_t back = fctx::jump_fcontext(s.point.caller, nullptr);
    asanFinishSwitch(fake, &r.callerBottom, &r.callerSize);
    // Resumed by a frame step, which set current_ to this task's slot (`s` may have moved).
    Slot& now = slots_[current_];
    now.point.caller = back.fctx;
    if (now.point.unwinding) [[unlikely]]
      throw TaskUnwind{};
  }

  CoworkInfo info() const {
    CoworkInfo out{0, lastId_, {}};
    for (const Slot& s : slots_) {
      if (s.point.state == State::Dropped) continue;  // not yet compacted
      ++out.total;
      out.tags.push_back(s.task->tag.empty() ? "?" : s.task->tag);
    }
    return out;
  }

 private:
  int nextId() {
    do lastId_ = lastId_ > kLastIdBeforeWrap ? 1 : lastId_ + 1;
    while (liveIds_.contains(lastId_));  // after a wrap, an id still held by a live task is skipped
    return lastId_;
  }

  void step(double t) {
    if (slots_.empty()) {
      engine_.removeFrame(listener_);
      listener_ = 0;
      return;
    }
    const std::size_t n = slots_.size();  // tasks started during this step first run in the next
    // Cancel marks are read only while some were set since the last outermost step began.
    const std::uint64_t marksAtStart = g_cancelMarks.load(std::memory_order_relaxed);
    const RunningScope running(this);
    // A task may step the engine itself: the table only grows during a step (so index n stays in
    // it) and is compacted by the outermost step only.
    ++depth_;
    for (std::size_t i = 0; i < n; ++i) {
      Slot& s = slots_[i];
      const State now = s.point.state;
      // Running: the task that runs this step (a nested step). Dropped: by a nested step.
      if (now == State::Running || now == State::Dropped) continue;
      if (now == State::Finished ||
          (g_cancelMarks.load(std::memory_order_relaxed) != seenMarks_ && s.task->cancel)) [[unlikely]] {
        if (now == State::Suspended) unwind(i);
        if (state(i) == State::Running) continue;
        drop(slots_[i]);
        dropped_ = true;
        continue;
      }
      if (now == State::Suspended) [[likely]] {
        if (s.over(t)) resume(i);
        continue;
      }
      start(i, t);
    }
    if (--depth_ == 0) {
      seenMarks_ = marksAtStart;  // a mark set during this step is read again in the next
      if (dropped_) {
        std::erase_if(slots_, [](const Slot& s) { return s.point.state == State::Dropped; });
        dropped_ = false;
      }
    }
  }

  State state(std::size_t i) const { return slots_[i].point.state; }

  void drop(Slot& s) {
    liveIds_.erase(run(s).id);
    s.task->run.reset();  // its stack with it: the task has ended
    s.point.state = State::Dropped;
  }

  // First runs the task of slot i on a stack of its own. The stacks' tops are staggered by a cache
  // line within their first page, so that the tasks' few hot frames, all at the same depth, do not
  // fall into the same cache sets (every stack starts at the same offset of its mapping).
  void start(std::size_t i, double t) {
    SyncTask::Run& r = run(slots_[i]);
    r.startTime = t;
    r.stack = r.stacks.allocate();
    const std::size_t skew = static_cast<std::size_t>(r.id % kStackSkews) * kStackSkewBytes;
    void* top = static_cast<char*>(r.stack.sp) - skew;
    slots_[i].point.self = fctx::make_fcontext(top, r.stack.size - skew, &Scheduler::entry);
    resume(i);
  }

  // Runs the task of slot i until it waits or ends (the running scheduler is this one). The running
  // task is kept aside, for a task that steps the engine itself.
  [[gnu::always_inline]] void switchInto(std::size_t i) {
    const std::size_t outer = current_;
    current_ = i;
    Slot& s = slots_[i];
    s.point.state = State::Running;
    publish(&s.point);
    void* fake = nullptr;
    asanStartSwitch(&fake, run(s).stackBottom, run(s).stackSize);
    // The task's first switch receives the scheduler; a resumed wait ignores it.
    const fctx::transfer_t back = fctx::jump_fcontext(s.point.self, this);
    asanFinishSwitch(fake, nullptr, nullptr);
    slots_[i].point.self = back.fctx;  // the table may have grown meanwhile
    current_ = outer;
    publish(outer == kNoTask ? nullptr : &slots_[outer].point);
  }

  // Runs the task until it waits or ends, and reports the error it ended with.
  [[gnu::always_inline]] void resume(std::size_t i) {
    switchInto(i);
    if (state(i) == State::Finished && run(slots_[i]).error) [[unlikely]]
      report(*slots_[i].task);
  }

  // Lets `WAIT()` switch inline (not in sanitizer builds: their switches are announced out of line).
  static void publish([[maybe_unused]] SwitchPoint* point) {
#if !MORVANE_ASAN
    cowork_detail::t_task = point;
#endif
  }

  // Resumes a suspended task so that its wait throws TaskUnwind; returns when its stack is unwound.
  void unwind(std::size_t i) {
    slots_[i].point.unwinding = true;
    switchInto(i);
    run(slots_[i]).error = nullptr;  // an error while unwinding a cancelled task is not reported
  }

  // The task's entry on its own stack: runs it and switches back for the last time; its stack is
  // given back with its record.
  [[noreturn]] static void entry(fctx::transfer_t from) {
    static_cast<Scheduler*>(from.data)->body(from.fctx);
  }

  // Every exception of the task is caught here and handed to the scheduler.
  [[noreturn]] void body(fctx::fcontext_t caller) {
    {
      SyncTask::Run& r = run(slots_[current_]);
      asanFinishSwitch(nullptr, &r.callerBottom, &r.callerSize);
      slots_[current_].point.caller = caller;
      if (!slots_[current_].point.unwinding) {
        try {
          r.fn(r.startTime);
        } catch (const TaskUnwind&) {
        } catch (const ProgrammingError& e) {
          r.error = std::current_exception();
          r.errorTrace = e.trace();  // where it was raised
        } catch (const std::exception& e) {
          r.error = std::current_exception();
          r.errorTrace = thrownTrace(dynamic_cast<const void*>(&e));
        } catch (...) {
          r.error = std::current_exception();
          r.errorTrace = thrownTrace(nullptr);
        }
      }
      r.fn = nullptr;
      asanStartSwitch(nullptr, r.callerBottom, r.callerSize);  // this stack is done: no fake stack kept
    }
    // Nothing of the task is left on this stack: the scheduler never switches back into it.
    Slot& s = slots_[current_];
    s.point.state = State::Finished;
    fctx::jump_fcontext(s.point.caller, nullptr);
    std::abort();
  }

  void report(SyncTask& task) {
    SyncTask::Run& r = *task.run;
    eng::ErrorInfo info;
    try {
      std::rethrow_exception(r.error);
    } catch (const std::exception& e) {
      info.message = e.what();
    } catch (...) {
      info.message = "unknown exception";
    }
    info.stackTrace = "in task " + (task.tag.empty() ? std::string("?") : task.tag) + "\n" + r.errorTrace;
    r.error = nullptr;
    engine_.reportError(info);
  }

  std::vector<Slot> slots_;  // the task table, in start order
  std::size_t current_ = kNoTask;  // the running task's slot
  std::uint64_t seenMarks_ = 0;
  int depth_ = 0;
  bool dropped_ = false;
  bool closing_ = false;
  std::unordered_set<int> liveIds_;
  int lastId_ = 0;
  eng::Engine& engine_;
  eng::ListenerId listener_ = 0;
};

namespace {
// For starting tasks: the current engine's scheduler, made on first use.
Scheduler& scheduler() { return eng::engine().service<Scheduler>(); }

// For waiting: the scheduler of the running task; outside a task this raises (it is quiet only in a
// destructor during an unwind, where raising would end the program).
Scheduler* waiting() {
  if (t_running && t_running->inTask()) return t_running;
  if (std::uncaught_exceptions() > 0) return nullptr;
  throw ProgrammingError("cowork", "WAIT outside a task");
}
}  // namespace

TaskRef SYNC(std::function<void(double)> fn, std::string tag) {
  if (t_running && t_running->closing()) return nullptr;  // the engine is going: no new tasks
  return scheduler().start(std::move(fn), std::move(tag));
}

TaskRef SYNC(std::function<void()> fn, std::string tag) {
  if (!fn) return nullptr;
  return SYNC(std::function<void(double)>([f = std::move(fn)](double) { f(); }), std::move(tag));
}

void cowork_detail::waitFrame() {
  if (Scheduler* s = waiting()) s->suspend({});
}

void cowork_detail::unwindAtWait() { throw TaskUnwind{}; }

void WAIT(double ms) {
  Scheduler* s = waiting();
  if (!s) return;
  Wait w{.kind = Wait::Kind::Until};
  if (!(ms > 0)) ms = 0;  // NaN and negative waits last one frame, never for ever
  w.deadline = eng::engine().nowMs() + ms / appSpeed() + 1;
  s->suspend(w);
}

// The record, flag and function forms raise outside a task also when there is nothing to wait for.
void WAIT(const Json& what, const std::string& key) {
  Scheduler* s = waiting();
  if (!s) return;
  if (!what.is_object()) return s->suspend({});
  if (Slot::recordWaits(what, key)) s->suspend({.kind = Wait::Kind::Record, .what = &what, .key = &key});
}

void WAIT(const bool* flag) {
  Scheduler* s = waiting();
  if (!s) return;
  if (!flag) return s->suspend({});
  if (*flag) s->suspend({.kind = Wait::Kind::Flag, .what = flag});
}

void WAIT(std::function<bool()> busy) {
  Scheduler* s = waiting();
  while (s && busy && busy()) s->suspend({});
}

void CANCEL(const TaskRef& task) {
  if (task) task->cancel = true;
  if (inTask()) WAIT();
}

void cancelAndReset(std::initializer_list<TaskRef*> tasks) {
  for (TaskRef* task : tasks)
    if (*task) {
      CANCEL(*task);
      task->reset();
    }
}

bool inTask() { return t_running && t_running->inTask(); }

const void* currentTaskKey() { return t_running ? t_running->currentKey() : nullptr; }

CoworkInfo info() { return scheduler().info(); }

int taskId(const TaskRef& task) { return task && task->run ? task->run->id : 0; }

}  // namespace morvane
