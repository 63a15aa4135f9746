/*
 * Runs two spark emitters around the screen's edge, driven by one looping timer. build makes the
 * emitters, show puts them on opposite corners and starts the loop, and each step sends both one
 * corner further; hide undoes all of it and also serves as the cleanup on removal. path holds the
 * corner numbers and moves_ the running tweens, with the same index as emitters.
 */
#include "src/ui/room/fever.hpp"

#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

eng::Point FeverBorder::corner(int n) {
  switch (n) {
    case 1: return {LEFT(-20), TOP(-20)};
    case 2: return {LEFT(-20), BOTTOM(-20)};
    case 3: return {RIGHT(-20), BOTTOM(-20)};
    default: return {RIGHT(-20), TOP(-20)};
  }
}

void FeverBorder::build() {
  for (std::size_t i = 0; i < emitters.size(); ++i) {
    const std::string name = "emt_burst_" + std::to_string(i + 1);
    emitters[i] = EMITTER(EmitterOptions{.name = name, .particle = Json{{"name", "sp_fever"}, {"rate", 30}},
                                         .autoStart = false, .set = {.id = name, .parent = this}});
  }
}

void FeverBorder::show() {
  // A second show while running would start another loop and lose the handle of the first.
  if (isShow) return;
  isShow = true;
  setVisible(true);
  path = {1, 3};
  for (std::size_t i = 0; i < emitters.size(); ++i) {
    if (!emitters[i]) continue;
    const eng::Point at = corner(path[i]);
    emitters[i]->setPosition(at.x, at.y);
    emitters[i]->start();
  }
  // The loop holds a weak pointer, so the timer does not keep a removed border alive.
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  timer_ = timer::loop(kStepMs, [weak](const eng::TimerEvent& e) {
    if (e.count == 0) return;  // the loop's immediate call: the sparks stay on their first corners
    if (auto self = std::static_pointer_cast<FeverBorder>(weak.lock())) self->step();
  });
}

void FeverBorder::step() {
  for (std::size_t i = 0; i < emitters.size(); ++i) {
    // Corners go 1, 2, 3, 4, 1. Both sparks advance together, so 1 and 3 become 2 and 4; the
    // number advances even without an emitter.
    path[i] = path[i] % 4 + 1;
    if (!emitters[i]) continue;
    const eng::Point to = corner(path[i]);
    // A move normally ends 10 ms before the next step; cancelling covers one that is late.
    transition::cancel(moves_[i]);
    moves_[i] = transition::play(emitters[i], TransitionParams{.x = to.x, .y = to.y, .time = kMoveMs});
  }
}

void FeverBorder::hide() {
  timer::cancel(timer_);
  timer_ = nullptr;
  for (std::size_t i = 0; i < emitters.size(); ++i) {
    transition::cancel(moves_[i]);
    moves_[i] = nullptr;
    if (emitters[i]) emitters[i]->stop();
  }
  isShow = false;
  setVisible(false);
}

void FeverBorder::onFinalize() { hide(); }

void registerFeverBorderModule() {
  registerModule("src.ui.room.fever", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto f = std::make_shared<FeverBorder>();
      f->setId("fever");
      f->build();
      f->setVisible(false);
      return f;
    }));
  });
}

}  // namespace morvane
