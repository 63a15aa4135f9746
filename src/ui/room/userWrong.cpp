/*
 * Flashes a full-screen rectangle that fades while a chain of small sideways steps shakes it.
 * show() and hide() both cancel the running animations and then reset x, since a cancelled shake
 * can stop off centre.
 */
#include "src/ui/room/userWrong.hpp"

#include "lib/dialogs.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void WrongFlash::cancelAll() {
  transition::cancel(fade_);
  fade_ = nullptr;
  TweenSteps::cancel(shake_);
  shake_ = nullptr;
}

void WrongFlash::show() {
  cancelAll();
  setX(0);
  setAlpha(1);
  setVisible(true);
  fade_ = transition::play(shared_from_this(),
                           TransitionParams{.alpha = 0, .time = kFadeMs, .delay = kHoldMs, .easing = eng::easing::outQuad});
  std::vector<TransitionParams> steps;
  // Five steps of 50 ms end at x 0 after 250 ms, well before the fade is over at 1100 ms.
  for (double x : {-1.0, 1.0, -1.0, 1.0, 0.0}) steps.push_back({.x = x, .time = kShakeStepMs});
  shake_ = TweenSteps::play(shared_from_this(), std::move(steps));
  vibrate();
}

// The argument is ignored: both kinds of hiding are immediate.
void WrongFlash::hide(bool) {
  cancelAll();
  setX(0);
  setAlpha(0);
}

void WrongFlash::onFinalize() { cancelAll(); }

void registerWrongFlashModule() {
  registerModule("src.ui.room.userWrong", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto f = std::make_shared<WrongFlash>(W(), H());
      f->setFillColor({1, 0.27, 0.27, 1});
      f->setBlendMode(eng::BlendMode::Add);
      f->setAlpha(0);
      return f;
    }));
  });
}

}  // namespace morvane
