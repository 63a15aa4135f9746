// The task scheduler: `SYNC` starts a task (a function on its own stackful fiber), `WAIT`
// suspends the running task anywhere in its call chain, `CANCEL` marks a task so that the next
// frame step drops it, unwinding its stack (TaskUnwind; RAII runs). One engine frame listener
// resumes the tasks; it exists only while there are tasks. The state belongs to the current engine.
#pragma once

#include <boost/context/detail/fcontext.hpp>

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "lib/base.hpp"

namespace morvane {

// The size of every task's stack. Scene events, session loads and saves, downloads and every call
// they make run inside tasks, so the stack must hold the deepest ordinary call chain (a file read,
// the cipher, building and copying a saved value nested up to kMaxJsonDepth levels, under the
// sanitizers' larger frames) with room to spare. The memory is reserved, not committed: pages are
// mapped when first touched, so an idle task costs a few pages, and a guard page below the stack
// turns an overflow into a clean crash instead of silent corruption. Buffers belong on the heap.
constexpr std::size_t kTaskStackBytes = 256 * 1024;

// A task's cancel mark, read and set like a bool. Setting it also counts a change for every
// scheduler, so that a frame step reads the tasks' marks only after one was set, not every frame.
class CancelMark {
 public:
  CancelMark& operator=(bool on) {
    on_ = on;
    if (on) noteCancelled();
    return *this;
  }
  operator bool() const { return on_; }

 private:
  static void noteCancelled();
  bool on_ = false;
};

// The record `SYNC` hands out; callers keep it to cancel the task.
class SyncTask;
using TaskRef = std::shared_ptr<SyncTask>;
class SyncTask {
 public:
  CancelMark cancel;
  std::string tag;  // names the task in diagnostics; "" shows as "?"

  SyncTask();
  ~SyncTask();
  struct Run;  // the execution: the scheduler's own

 private:
  friend class Scheduler;
  friend int taskId(const TaskRef& task);
  std::unique_ptr<Run> run;  // dropped with the task
};

// Starts `fn` as a task: it first runs at the next frame step and receives that frame's time (ms).
// An empty `fn` makes no task and gives nullptr.
TaskRef SYNC(std::function<void(double nowMs)> fn, std::string tag = {});
TaskRef SYNC(std::function<void()> fn, std::string tag = {});

namespace cowork_detail {
namespace fctx = boost::context::detail;
enum class TaskState : std::uint8_t { Fresh, Suspended, Running, Finished, Dropped };
enum class WaitKind : std::uint8_t { Frame, Until, Record, Flag };

// What a switch between a task and the frame step reads and writes, at the start of the task's
// slot in the scheduler's table. A one-frame `WAIT()` switches back to the frame step right at its
// call site through it: a task resumed inside a function that switched away returns from that
// function to a place the processor did not foresee, which costs more than the switch itself.
struct SwitchPoint {
  fctx::fcontext_t self = nullptr;    // the task while it is suspended
  fctx::fcontext_t caller = nullptr;  // inside the task: the frame step to return to
  WaitKind kind = WaitKind::Frame;
  TaskState state = TaskState::Fresh;
  bool unwinding = false;  // the next resumption throws TaskUnwind at the wait
};

// The running task's switch point on this thread, set by the frame step around each switch into a
// task; null outside tasks, and always in sanitizer builds, whose switches are announced to the
// sanitizer out of line.
extern constinit thread_local SwitchPoint* t_task;
void waitFrame();             // the whole one-frame wait: outside tasks, while unwinding
[[noreturn]] void unwindAtWait();
}  // namespace cowork_detail

// Waits inside a task (a ProgrammingError outside one). What a wait reads (a record, a flag, a
// service) must outlive the wait.
inline void WAIT() {  // one frame
  using namespace cowork_detail;
  SwitchPoint* p = t_task;
  if (!p || p->unwinding) [[unlikely]]
    return waitFrame();
  p->kind = WaitKind::Frame;
  p->state = TaskState::Suspended;
  const fctx::transfer_t back = fctx::jump_fcontext(p->caller, nullptr);
  p = t_task;  // resumed by a frame step, which set it to the slot's place now (the table may move)
  p->caller = back.fctx;
  if (p->unwinding) [[unlikely]]
    unwindAtWait();
}
void WAIT(double ms);        // until a frame at least ms / speed + 1 after now; at least one frame
template <std::integral I>
void WAIT(I ms) {  // WAIT(0) is one frame, not a null flag
  WAIT(static_cast<double>(ms));
}
void WAIT(const Json& what, const std::string& key = "isWaiting");  // a record: while what[key] is exactly true; else one frame
void WAIT(const bool* flag);  // while *flag is true; nullptr waits one frame
void WAIT(std::function<bool()> busy);  // while busy() is true, asked now and once per frame
// A service with a pending call: while its `isWaiting` is true.
template <class Service>
  requires requires(const Service& s) {
    { s.isWaiting } -> std::convertible_to<bool>;
  }
void WAIT(const Service& service) {
  WAIT(&service.isWaiting);
}

// Marks the task cancelled; inside a task the caller then waits one frame (so a task cancelling
// itself stops here). Nullptr only waits, inside a task.
void CANCEL(const TaskRef& task);
// CANCEL for each of the tasks that is set, in order, each then forgotten.
void cancelAndReset(std::initializer_list<TaskRef*> tasks);

// True while code runs inside a task.
bool inTask();
// Identifies the running task (nullptr outside tasks), for code that keeps state per task.
const void* currentTaskKey();

// `info` of the scheduler: the task count, the last id, and every task's tag ("?" without one).
struct CoworkInfo {
  int total = 0;
  int counter = 0;
  std::vector<std::string> tags;
};
CoworkInfo info();
// The id the scheduler keeps a task under (0 once dropped); for diagnostics and tests.
int taskId(const TaskRef& task);

}  // namespace morvane
