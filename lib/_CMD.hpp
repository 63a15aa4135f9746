// The command queue `_CMD`: one queue for the whole app. Senders add command records; the scene that
// owns the match runs the queue every 10 ms in a task and executes each command through its handler
// "exec_" + action. A handler that cannot act yet passes the command, which keeps it for the next run.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/cowork.hpp"

namespace morvane {

struct Command;
using CommandRef = std::shared_ptr<Command>;

// A command record: `action` (required) and the payload in `data`, the queue's mark, and optional
// functions that execute the command instead of a handler.
struct Command {
  enum Status { Fresh = 0, Keep = 1, Done = 2 };

  Json data = Json::object();  // "action" and the payload fields
  int status = Fresh;          // `_status`
  std::function<void(Command&, double)> fn;    // `_fn`: runs the command in the run itself
  std::function<void(Command&, double)> sync;  // `_sync`: runs it in a task of its own

  static CommandRef make(Json data) {
    auto c = std::make_shared<Command>();
    c->data = std::move(data);
    return c;
  }
  // The action, or "" when the record has none (it is then never executed).
  std::string action() const;
};

class CommandTarget;
using CommandHandler = std::function<void(CommandTarget& target, Command& command, double timeMs)>;

// What runs the queue: a scene or overlay with an id and handlers by full name ("exec_answer", and
// the catch-all "exec_gc"); a later handler of one name replaces the earlier one.
class CommandTarget {
 public:
  explicit CommandTarget(std::string id = {}) : id_(std::move(id)) {}
  virtual ~CommandTarget() = default;
  const std::string& id() const { return id_; }
  void setId(std::string id) { id_ = std::move(id); }
  void setHandler(const std::string& name, CommandHandler fn) { handlers_[name] = std::move(fn); }
  const CommandHandler* handler(const std::string& name) const {
    const auto it = handlers_.find(name);
    return it != handlers_.end() && it->second ? &it->second : nullptr;
  }

 private:
  std::string id_;
  std::map<std::string, CommandHandler> handlers_;
};

// Made shared (the global holds it); a running thread keeps its queue alive.
class CommandQueue : public std::enable_shared_from_this<CommandQueue> {
 public:
  void add(CommandRef command);
  void add(Json data) { add(Command::make(std::move(data))); }
  static void pass(Command& command) { command.status = Command::Keep; }
  void clear();
  // An action, or "*" for every command.
  void cancel(const std::string& action);
  void cancel(const Command& command) { cancel(command.action()); }
  // One run for `target`: every new command joins the list, then each one not done is executed.
  void run(CommandTarget& target);
  // The queue's task for the target (one per target id): run, then wait 10 ms, until stopped.
  // The task holds the target weakly and ends when the target is gone.
  void startThread(const std::shared_ptr<CommandTarget>& target);
  void stopThread(const std::shared_ptr<CommandTarget>& target);

  // What is queued: records added since the last run, and those of the list.
  const std::vector<CommandRef>& pending() const { return new_; }
  const std::vector<CommandRef>& list() const { return list_; }
  TaskRef thread(const std::string& targetId) const;

  // Told of every command a run executes (the target's id and the record), for run logs of tests.
  std::function<void(const std::string& targetId, const Command& command)> observer;

 private:
  void markDone(const std::string& action);
  std::vector<CommandRef> new_;
  std::vector<CommandRef> list_;
  std::map<std::string, TaskRef> thread_;
};

// Loads the module: declares the global "_CMD" with an empty queue.
CommandQueue& loadCmd();
CommandQueue& CMD();

}  // namespace morvane
