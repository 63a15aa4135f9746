/*
 * Plays a list of transitions one at a time, each completion starting the next index until `done`
 * is called. The run refers to itself and to its object weakly.
 */
#include "src/ui/room/steps.hpp"

namespace morvane {

std::shared_ptr<TweenSteps> TweenSteps::play(const eng::DisplayPtr& object, std::vector<TransitionParams> steps,
                                             std::function<void()> done) {
  auto run = std::make_shared<TweenSteps>();
  run->object_ = object;
  run->steps_ = std::move(steps);
  run->done_ = std::move(done);
  // Needed before start(0), whose completion callback captures it.
  run->self_ = run;
  run->start(0);
  return run;
}

void TweenSteps::start(std::size_t i) {
  eng::DisplayPtr object = object_.lock();
  if (cancelled_ || !object || object->isRemoved()) return;
  // An empty list ends here at once, so `done` runs before play() has returned.
  if (i >= steps_.size()) {
    finished_ = true;
    if (done_) done_();
    return;
  }
  TransitionParams step = steps_[i];
  // Held by its caller: a run nobody keeps stops after its current step.
  step.onComplete = [weak = self_, i] {
    if (auto run = weak.lock()) run->start(i + 1);
  };
  current_ = transition::play(object, std::move(step));
}

void TweenSteps::cancel(const std::shared_ptr<TweenSteps>& run) {
  if (!run) return;
  run->cancelled_ = true;
  transition::cancel(run->current_);
  run->current_ = nullptr;
}

}  // namespace morvane
