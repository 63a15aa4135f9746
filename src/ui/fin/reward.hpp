// The results' lower parts: "ui.fin.reward" (the stage reward rows: coins, experience, drops),
// "ui.fin.rewardAnimation" (the coin spray between the players) and "ui.fin.declaration" (the
// series scoreboard of duel and live rooms). Their `show`/`play` wait, so they run inside a task.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_EMITTER.hpp"

namespace morvane {

class RewardRows : public eng::Group {
 public:
  std::shared_ptr<eng::Group> coin, exp, prize;
  eng::DisplayPtr face;  // the face above the rows, when shown
  // The rows' place (the streak line, a prize and the screen width decide it) and whether the face
  // shows, for the record as it is.
  struct Placement {
    double y = 0;
    bool face = false;
  };
  static Placement placement(bool streakShown, bool hasPrize, bool wide);
  // Slides the rows in one after another, 0.35 x time apart; holds its caller that long per row.
  void show(double time = 500);
  void hide();
};

class CoinSpray : public eng::Group {
 public:
  static constexpr const char* kCoin = "emtRewardAnimationCoin";
  static constexpr const char* kFlare = "emtRewaedAnimationFlare";
  bool isWaiting = false;
  std::shared_ptr<EmitterWidget> coin, flare;
  // The coin emitter's rate for a coin amount (by its absolute value).
  static double rateFor(double amount);
  // Starts the spray in a task of its own; nothing for a reward of 0 coins.
  void play();
  void reset();
  void finalize();

 protected:
  void onFinalize() override { finalize(); }

 private:
  TaskRef task_;
};

class Scoreboard : public eng::Group {
 public:
  std::shared_ptr<BitmapLabel> leftStrike, rightStrike, leftStrikeRef, rightStrikeRef, vs, total;
  // Fills in the series and fades in over `time`, holding its caller that long; the shine over the
  // numbers goes on after it returns.
  void show(double time = 500);
  void hide();
};

void registerFinRewardModules();

}  // namespace morvane
