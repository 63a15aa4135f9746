// Transitions played one after another on one object, cancellable at any step (the kit's chain
// hands out only its first step). Durations are speed-scaled like every transition.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "lib/cowork.hpp"
#include "lib/timing.hpp"

namespace morvane {

class TweenSteps {
 public:
  // Plays the steps on the object; `done` runs after the last one (not when cancelled). The caller
  // keeps the run: one that nobody holds stops after its current step.
  static std::shared_ptr<TweenSteps> play(const eng::DisplayPtr& object, std::vector<TransitionParams> steps,
                                          std::function<void()> done = {});
  // Null is fine.
  static void cancel(const std::shared_ptr<TweenSteps>& run);
  bool running() const { return !cancelled_ && !finished_; }

 private:
  void start(std::size_t i);
  eng::DisplayWeak object_;
  std::vector<TransitionParams> steps_;
  std::function<void()> done_;
  eng::TweenHandle current_;
  bool cancelled_ = false, finished_ = false;
  std::weak_ptr<TweenSteps> self_;
};

using StepsHandle = std::shared_ptr<TweenSteps>;

// Marks the task to be dropped at the next frame step and forgets it. Unlike CANCEL it never
// waits, so a caller inside a task keeps its pace.
inline void dropTask(TaskRef& task) {
  if (task) task->cancel = true;
  task = nullptr;
}

}  // namespace morvane
