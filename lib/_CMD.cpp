#include "lib/_CMD.hpp"

#include "engine/core/engine.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

std::string Command::action() const {
  const auto it = data.find("action");
  return it != data.end() && it->is_string() ? it->get<std::string>() : "";
}

void CommandQueue::add(CommandRef command) {
  if (command) new_.push_back(std::move(command));
}

void CommandQueue::markDone(const std::string& action) {
  for (auto* records : {&new_, &list_})
    for (auto& c : *records)
      if (action == "*" || c->action() == action) c->status = Command::Done;
}

void CommandQueue::clear() { markDone("*"); }

void CommandQueue::cancel(const std::string& action) { markDone(action); }

void CommandQueue::run(CommandTarget& target) {
  const double time = eng::engine().nowMs();
  list_.insert(list_.end(), new_.begin(), new_.end());
  new_.clear();
  // Records handled in this run: the list as it is now. A handler may add (to `new_`), pass, cancel
  // or clear; the status is read when a record's turn comes.
  const std::vector<CommandRef> batch = list_;
  for (const CommandRef& c : batch) {
    const std::string action = c->action();
    if (action.empty() || c->status == Command::Done) continue;
    c->status = Command::Done;
    if (observer) observer(target.id(), *c);
    if (c->fn) {
      c->fn(*c, time);
    } else if (c->sync) {
      SYNC([c, time](double) { c->sync(*c, time); }, "_CMD:exec");
    } else if (const CommandHandler* h = target.handler("exec_" + action)) {
      const CommandHandler handler = *h;  // the handler may replace itself while it runs
      handler(target, *c, time);
    } else if (const CommandHandler* gc = target.handler("exec_gc")) {
      const CommandHandler handler = *gc;
      handler(target, *c, time);
    } else {
      ps("[_CMD] no handler:exec_" + action + " in:" + target.id());
    }
  }
  std::erase_if(list_, [](const CommandRef& c) { return c->status != Command::Keep; });
}

void CommandQueue::startThread(const std::shared_ptr<CommandTarget>& target) {
  if (!target) throw ProgrammingError("", "_CMD:startThread 參數不可為空值");
  if (thread_.contains(target->id())) return;
  std::weak_ptr<CommandTarget> weak = target;
  thread_[target->id()] = SYNC(
      [queue = shared_from_this(), weak](double) {
        for (;;) {
          auto t = weak.lock();
          if (!t) return;
          queue->run(*t);
          t.reset();  // a handler that waits keeps the target alive only while it runs
          WAIT(10);
        }
      },
      "_CMD:startThread");
}

void CommandQueue::stopThread(const std::shared_ptr<CommandTarget>& target) {
  if (!target) throw ProgrammingError("", "_CMD:stopThread 參數不可為空值");
  const auto it = thread_.find(target->id());
  TaskRef task = it != thread_.end() ? it->second : nullptr;
  // Cancelling suspends a caller inside a task (also the thread itself) for a frame: forget the
  // entry only after, as the system does, so that a thread stopping itself keeps its entry.
  CANCEL(task);
  const auto again = thread_.find(target->id());
  if (again != thread_.end() && again->second == task) thread_.erase(again);
}

TaskRef CommandQueue::thread(const std::string& targetId) const {
  const auto it = thread_.find(targetId);
  return it != thread_.end() ? it->second : nullptr;
}

CommandQueue& loadCmd() {
  ModuleLoad loading;
  return declareGlobal("_CMD", std::make_shared<CommandQueue>());
}

CommandQueue& CMD() { return singleton<CommandQueue>("_CMD"); }

}  // namespace morvane
