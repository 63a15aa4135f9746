// "ui.safeList.safe": one strongbox tile of the grid: the strongbox picture (a frame of the "safe"
// sheet at 42 %), its label in the "safe" bitmap font and an invisible touch area as large as the
// grid cell. It carries its strongbox row and a busy mark; taps on a busy tile do nothing. `open`
// empties the strongbox into the cash, `close` fills an empty one from the cash; both read the
// strongbox and the cash as they are when they run, so a repeated tap can never move coins twice.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/data/safe.hpp"

namespace morvane {

class SafeGrid;
class SafeTile;

struct SafeTileOptions {
  std::shared_ptr<data::SafeRecord> data = nullptr;
  double x = 0, y = 0, touchWidth = 80, touchHeight = 80;
  std::function<void(SafeTile&)> onPressSafe = {}, onCancelSafe = {}, onReleaseSafe = {};
};

// Frame 10 of the sheet: the strongbox offered for sale.
inline constexpr int kSafeSaleFrame = 10;

// A strongbox amount as its label writes it: plain below 1,000, by formatMoneyEx from 1,000 on.
std::string safeAmountText(double amount);

class SafeTile : public eng::Group {
 public:
  static constexpr double kPictureScale = 0.42, kFontSize = 16;

  static std::shared_ptr<SafeTile> make(SafeTileOptions options);

  std::shared_ptr<data::SafeRecord> data;
  bool busy = false;
  eng::DisplayPtr picture, touch;
  std::shared_ptr<eng::Group> pictureHolder;
  std::shared_ptr<BitmapLabel> label;

  // Withdraws and deposits in a task; the tile is busy until their animation has ended.
  void open(SafeGrid& grid);
  void close(SafeGrid& grid);
  // The purchase's first opening: the tile swells with a glow, then opens as `open` does. Inside a
  // task; returns when the glow is gone.
  void firstOpen(SafeGrid& grid);
  void showNotEnoughCoin();
  void setImg(int frame);
  void setText(double coins, double size);
  // Greys the picture to 50 % (true) or shows it in full colour.
  void setGrey(bool grey);

  int frame() const { return frame_; }
  bool greyed() const { return grey_; }
  bool inUse() const;

  // The money steps, as they are at the moment of the call. Withdraw: the coins held go to the
  // cash (the amount; 0 for an empty strongbox). Deposit: an empty strongbox takes its size, or all
  // the cash when that is less (the amount; 0 for a strongbox that holds coins, -1 without cash).
  // Neither saves the record.
  double withdrawCoins();
  double depositCoins();

 private:
  void build(const SafeTileOptions& options);
  void openEffects();
  int frame_ = 0;
  bool grey_ = false;
  double labelWidth_ = 76;
};

void registerSafeTileModule();

}  // namespace morvane
