// "ui.room.userWrong": the red flash of a wrong or missing answer: a full-screen additive red
// rectangle that lights up, shakes and fades, and a vibration (silent with the player's switch off).
#pragma once

#include <memory>

#include "engine/core/timer.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/room/steps.hpp"

namespace morvane {

class WrongFlash : public eng::Rect, public match::RoomScreen::Flash {
 public:
  static constexpr double kHoldMs = 100, kFadeMs = 1000, kShakeStepMs = 50;

  WrongFlash(double w, double h) : eng::Rect(w, h) {}
  void show() override;
  // Clears the flash at once.
  void hide(bool now = false) override;

 protected:
  void onFinalize() override;

 private:
  void cancelAll();
  eng::TweenHandle fade_;
  StepsHandle shake_;
};

void registerWrongFlashModule();

}  // namespace morvane
