// "ui.match.betAnimation": the stake pot. Coins and flares pour in from the user's side above and
// the rival's side below (four named emitters bent by two force fields) while the amount counts up
// in ten steps under a glow. `playToken` flies tokens in instead, `playNone` only shows the pot.
// The animations wait, so they run inside a task.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_EMITTER.hpp"

namespace morvane {

class BetAnimation : public eng::Group {
 public:
  static constexpr double kLabelMaxWidth = 90, kStepMs = 90;
  static constexpr int kSteps = 10, kTokenMax = 20;
  static constexpr const char* kEmitters[4] = {"emtBetCoinTop", "emtBetFlareTop", "emtBetCoinBottom",
                                               "emtBetFlareBottom"};
  static constexpr const char* kFields[2] = {"fxBetTop", "fxBetBottom"};

  BetAnimation();

  std::vector<eng::TimerHandle> handleSound;
  std::vector<eng::TweenHandle> handleLabel;
  bool isWaiting = false;
  eng::DisplayPtr glow;
  std::shared_ptr<BitmapLabel> label;
  double labelScale = 1;  // the label's scale once fitted to 90 points
  double shown = 0;       // the amount the label shows

  // Coins per emission for an amount.
  static double coinRate(double amount);
  // The count-up step: amount / 10 rounded half up.
  static double countStep(double amount);

  // Stops, rebuilds, then "token" plays the token animation and every other kind the coin one.
  void play(const std::string& kind, double amount);
  void playCoin(double amount);  // returns after the count-up
  void playToken(int count);
  void playNone();
  void stop();
  void reset();
  void init();

 protected:
  void onFinalize() override;

 private:
  void showLabel(double delayMs);
  void makeEmitters(double amount);
  std::vector<std::shared_ptr<EmitterWidget>> emitters_;
};

void registerBetAnimationModule();

}  // namespace morvane
