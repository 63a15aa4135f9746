// `_BANK`: the coin bank's collect effect on its own: a burst of coins and sparkles with a light and
// a rising amount when coins are collected, or a rising warning picture when there is nothing to
// collect. The burst plays on objects that `wakeup` builds on the scene manager's "hud" layer.
#pragma once

#include <memory>
#include <optional>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "lib/ui/_EMITTER.hpp"

namespace morvane {

class Bank {
 public:
  double x = 0, y = 0;  // where the effect is drawn
  // While awake.
  eng::DisplayPtr imgBankLight;
  std::shared_ptr<eng::Sprite> spriteBank;
  std::shared_ptr<EmitterWidget> emtBankCoin, emtBankFlare;

  // Each only when given.
  void setPosition(std::optional<double> x, std::optional<double> y);
  void wakeup();
  void sleep();
  // Above 0 the burst, which needs `wakeup` first (a programming error otherwise); else the warning.
  void getCoin(double amount);

  // The coin emission rate for an amount; sparkles take 30 more.
  static double coinRate(double amount);
};

// The module "src.ext._BANK", loaded once per run.
Bank& BANK();

}  // namespace morvane
