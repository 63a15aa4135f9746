// The bank tiles "src.ui.tile.bank" (classic grid, `_TILE`) and "src.ui.tile.v2.bank" (second grid,
// `_TILE_V2`): one implementation. Coins accrue in the timed job "bank" with the wall clock; a tap
// pays them into the purse with the burst of `_BANK`, or opens the rewarded-video gift while its
// icon shows. The labels and the bar are rewritten only when what they show changed.
#pragma once

#include <memory>
#include <string>

#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui/_TILE.hpp"
#include "lib/worker.hpp"

namespace morvane {

// What differs between the two tiles.
struct BankLook {
  bool v2 = false;
  std::string picture, glowPicture;
};

class BankTileParts {
 public:
  virtual ~BankTileParts() = default;
  std::string status = "sleep";  // "sleep", "running" or "finished"
  double valueAmount = -1;       // the amount last written
  std::string textTime;          // the countdown last written
  double lastTap = -1;           // the wall-clock second of the last tap
  int labelWrites = 0;           // label and bar rewrites, for the tick's cost
  std::shared_ptr<BitmapLabel> labelAmount, labelTime;
  std::shared_ptr<Progress> progress;
  eng::DisplayPtr imgCheat, imgGift, glow, alert, shade;
  bool glowOn = false, alertOn = false, giftBobbing = false;

  virtual void update(const TimedJob& job) = 0;
  virtual void getCoin(double amount, const std::string& layer = "hud") = 0;
  virtual void levelup() = 0;
  virtual bool tap() = 0;
  virtual void wake() = 0;
  virtual void sleepNow() = 0;
};

// hh:mm:ss of a countdown in seconds, as a time of day (24 hours and more wrap around).
std::string bankClock(double seconds);

void registerBankTileModules();

}  // namespace morvane
