// "ui.room.speedLine": the speed lines of a round's last seconds: a full-screen streak picture and
// the emitter "emtSpeedLine". `hide` fades them out and clears the emitter, or does it at once.
#pragma once

#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/room/steps.hpp"

namespace morvane {

class SpeedLines : public eng::Group, public match::RoomScreen::Flash {
 public:
  static constexpr double kFadeMs = 300, kClearMs = 310;
  static constexpr const char* kEmitter = "emtSpeedLine";

  eng::DisplayPtr picture;
  std::shared_ptr<EmitterWidget> emitter;

  // Nothing while shown (also while fading out).
  void show() override;
  // Nothing while hidden; `now` hides and clears at once.
  void hide(bool now = false) override;
  bool isShown() const { return shown_; }

 protected:
  void onFinalize() override;

 private:
  void clearNow();
  bool shown_ = false;
  TaskRef fadeOut_;
  eng::TweenHandle fade_;
};

void registerSpeedLinesModule();

}  // namespace morvane
