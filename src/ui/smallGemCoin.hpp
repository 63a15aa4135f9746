// "ui.smallGemCoin": the compact wallet at the top of a dialog: coins, gems and, when asked for and
// the player's level allows it at creation, tickets, right-aligned 15 short of the screen's right
// edge. `update` re-reads the player record and lays the row out again. A press on the invisible
// strip over the row opens the store pop-up at the gem tab (at or right of the gem icon) or the coin
// tab (at or right of the coin icon), unless `noShowShop`.
#pragma once

#include <memory>

#include "engine/display/group.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

class SmallGemCoin : public eng::Group, public HasResourceUpdate {
 public:
  static constexpr double kRightMargin = 15, kStripHeight = 35, kFontSize = 16, kPairGap = 10, kIconGap = 3;

  SmallGemCoin(bool showTicket, bool noShowShop);

  void update() override;
  // The tab a press at stage x opens: "gem", "coin", or empty for none.
  std::string tabAt(double stageX) const;

  bool hasTicket() const { return ticketIcon_ != nullptr; }
  bool noShowShop() const { return noShowShop_; }

 private:
  bool onPress(double stageX);
  bool noShowShop_ = false;
  eng::DisplayPtr strip_;
  eng::DisplayPtr coinIcon_, gemIcon_, ticketIcon_;
  std::shared_ptr<BitmapLabel> coin_, gem_, ticket_;
};

// Makes "src.ui.smallGemCoin" loadable by `_UI`; options `showTicket`, `noShowShop`.
void registerSmallGemCoinModule();

}  // namespace morvane
