#include "lib/cowork.hpp"

#include <boost/context/fiber.hpp>

#include <exception>
#include <unordered_set>

#include "engine/core/engine.hpp"
#include "engine/core/fiber_stack.hpp"
#include "lib/_APP.hpp"

namespace morvane {

namespace ctx = boost::context;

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

// What a suspended task waits for, decided by the frame step without switching to the task. (A busy
// function waits a frame at a time, so that it runs on the task's own stack.)
struct Wait {
  enum class Kind { Frame, Until, Record, Flag } kind = Kind::Frame;
  double deadline = 0;
  const Json* record = nullptr;
  const std::string* key = nullptr;
  const bool* flag = nullptr;

  bool over(double t) const {
    switch (kind) {
      case Kind::Until: return t >= deadline;
      case Kind::Record: return !(record->is_object() && record->value(*key, Json()) == Json(true));
      case Kind::Flag: return !*flag;
      default: return true;
    }
  }
};

struct SyncTask::Run {
  enum class State { Fresh, Suspended, Running, Finished };
  int id = 0;
  std::function<void(double)> fn;
  State state = State::Fresh;
  Wait wait;
  double resumeTime = 0;
  bool unwinding = false;  // the next resumption throws TaskUnwind at the wait
  std::exception_ptr error;
  std::string errorTrace;
  ctx::fiber fiber;   // the task while it is suspended
  ctx::fiber caller;  // inside the task: the frame step to return to
  const void* stackBottom = nullptr;
  std::size_t stackSize = 0;
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
};

SyncTask::SyncTask() = default;
SyncTask::~SyncTask() = default;


class Scheduler;
namespace {
// The scheduler whose task runs now on this thread. Set only while a task runs, so waits and cancels
// inside a task reach their scheduler also while the engine is taking it down.
thread_local Scheduler* t_running = nullptr;
}  // namespace

// The scheduler of one engine.
class Scheduler {
 public:
  explicit Scheduler(eng::Engine& engine) : engine_(engine) {}
  ~Scheduler() {
    // The engine is going: unwind every started task so that its RAII runs.
    closing_ = true;
    for (auto& task : tasks_) {
      if (!task->run) continue;
      task->cancel = true;
      if (task->run->state == SyncTask::Run::State::Suspended) unwind(*task->run);
      task->run.reset();
    }
    if (listener_) engine_.removeFrame(listener_);
  }

  TaskRef start(std::function<void(double)> fn, std::string tag) {
    if (!fn) return nullptr;
    if (tasks_.size() > kLastIdBeforeWrap) throw ProgrammingError("cowork", "too many tasks");
    auto task = std::make_shared<SyncTask>();
    task->tag = std::move(tag);
    task->run = std::make_unique<SyncTask::Run>();
    task->run->fn = std::move(fn);
    task->run->id = nextId();
    liveIds_.insert(task->run->id);
    tasks_.push_back(task);
    if (!listener_) listener_ = engine_.onFrame([this](const eng::FrameEvent& ev) { step(ev.timeMs); });
    return task;
  }

  SyncTask::Run& current() {
    if (!current_) throw ProgrammingError("cowork", "WAIT outside a task");
    return *current_;
  }
  bool inTask() const { return current_ != nullptr; }
  const void* currentKey() const { return current_; }
  bool closing() const { return closing_; }

  // Suspends the running task until `wait` is over.
  void suspend(Wait wait) {
    SyncTask::Run& r = current();
    if (r.unwinding) {
      // A cancelled task's code may catch the unwind; it is thrown again at every wait, except in a
      // destructor that runs during the unwind, where throwing would end the program.
      if (std::uncaught_exceptions() > 0) return;
      throw TaskUnwind{};
    }
    r.wait = wait;
    do {
      r.state = SyncTask::Run::State::Suspended;
      void* fake = nullptr;
      asanStartSwitch(&fake, r.callerBottom, r.callerSize);
      r.caller = std::move(r.caller).resume();
      asanFinishSwitch(fake, &r.callerBottom, &r.callerSize);
      r.state = SyncTask::Run::State::Running;
      if (r.unwinding) throw TaskUnwind{};
    } while (!r.wait.over(r.resumeTime));
  }

  CoworkInfo info() const {
    CoworkInfo out{0, lastId_, {}};
    for (const auto& t : tasks_) {
      if (!t->run) continue;  // dropped, not yet compacted
      ++out.total;
      out.tags.push_back(t->tag.empty() ? "?" : t->tag);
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
    if (tasks_.empty()) {
      engine_.removeFrame(listener_);
      listener_ = 0;
      return;
    }
    const std::size_t n = tasks_.size();  // tasks started during this step first run in the next
    ++depth_;  // a task may step the engine itself: the table is compacted by the outermost step only
    for (std::size_t i = 0; i < n && i < tasks_.size(); ++i) {
      SyncTask& task = *tasks_[i];
      if (!task.run) continue;  // dropped by a nested step
      SyncTask::Run& r = *task.run;
      using State = SyncTask::Run::State;
      if (r.state == State::Running) continue;  // the task that runs this step (a nested step)
      if (r.state == State::Finished || task.cancel) {
        if (r.state == State::Suspended) unwind(r);
        if (r.state == State::Running) continue;
        drop(task);
        dropped_ = true;
        continue;
      }
      if (r.state == State::Suspended && !r.wait.over(t)) continue;
      resume(task, t);
    }
    if (--depth_ == 0 && dropped_) {
      std::erase_if(tasks_, [](const TaskRef& task) { return !task->run; });
      dropped_ = false;
    }
  }

  void drop(SyncTask& task) {
    liveIds_.erase(task.run->id);
    task.run.reset();
  }

  void resume(SyncTask& task, double t) {
    SyncTask::Run& r = *task.run;
    r.resumeTime = t;
    if (r.state == SyncTask::Run::State::Fresh) {
      eng::fiber::GuardedStack stack(kStackSize, &r.stackBottom, &r.stackSize);
      r.fiber = ctx::fiber(std::allocator_arg, std::move(stack), [this, &r](ctx::fiber&& caller) {
        return body(r, std::move(caller));
      });
    }
    switchInto(r);
    if (r.error) report(task);
  }

  void switchInto(SyncTask::Run& r) {
    SyncTask::Run* outer = current_;
    Scheduler* outerScheduler = t_running;
    current_ = &r;
    t_running = this;
    r.state = SyncTask::Run::State::Running;
    void* fake = nullptr;
    asanStartSwitch(&fake, r.stackBottom, r.stackSize);
    r.fiber = std::move(r.fiber).resume();
    asanFinishSwitch(fake, nullptr, nullptr);
    current_ = outer;
    t_running = outerScheduler;
  }

  // Resumes a suspended task so that its wait throws TaskUnwind; returns when its stack is unwound.
  void unwind(SyncTask::Run& r) {
    r.unwinding = true;
    switchInto(r);
    r.error = nullptr;  // an error while unwinding a cancelled task is not reported
  }

  // The task's entry on its own stack: every exception is caught here and handed to the scheduler.
  ctx::fiber body(SyncTask::Run& r, ctx::fiber&& caller) {
    asanFinishSwitch(nullptr, &r.callerBottom, &r.callerSize);
    r.caller = std::move(caller);
    if (!r.unwinding) {
      try {
        r.fn(r.resumeTime);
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
    r.state = SyncTask::Run::State::Finished;
    r.fn = nullptr;
    asanStartSwitch(nullptr, r.callerBottom, r.callerSize);  // this stack is done: no fake stack kept
    return std::move(r.caller);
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

  std::vector<TaskRef> tasks_;  // the task table, in start order
  std::unordered_set<int> liveIds_;
  int lastId_ = 0;
  int depth_ = 0;
  bool dropped_ = false;
  bool closing_ = false;
  eng::Engine& engine_;
  eng::ListenerId listener_ = 0;
  SyncTask::Run* current_ = nullptr;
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

void WAIT() {
  if (Scheduler* s = waiting()) s->suspend({});
}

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
  const Wait w{.kind = Wait::Kind::Record, .record = &what, .key = &key};
  if (!w.over(0)) s->suspend(w);
}

void WAIT(const bool* flag) {
  Scheduler* s = waiting();
  if (!s) return;
  if (!flag) return s->suspend({});
  if (*flag) s->suspend({.kind = Wait::Kind::Flag, .flag = flag});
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
