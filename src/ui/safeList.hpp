// "ui.safeList": the strongbox grid of the strongbox screens: a header that sums up deposit, cash
// and total with the button "補充" (the store pop-up at the coin tab), a framed box and the
// player's strongboxes as tiles in three columns ("groupSafe" + id). A tap on an empty strongbox
// fills it from the cash, one on a filled strongbox empties it into the cash, one on the
// strongbox for sale opens its purchase "dialog.safe".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ui/safeList/safe.hpp"

namespace morvane {

struct SafeGridBox {
  double y = 0;          // the box's centre
  double height = 250;
  double width = 280;
  double margin = 5;     // the frame's inset from the box's edge
};

struct SafeGridOptions {
  ScenePtr scene = nullptr;  // the screen that holds the grid; its `update` refreshes its wallet
  SafeGridBox box = {};
};

// The header's sum line: deposit + cash = total.
std::string safeSumText(double deposit, double cash);

class SafeGrid : public eng::Group {
 public:
  static constexpr double kCellHeight = 80, kGap = 4, kSideMargin = 20, kHeaderHeight = 44, kSumFontSize = 28;

  static std::shared_ptr<SafeGrid> make(SafeGridOptions options);

  // Writes the sum line and, unless `noSceneUpdate`, the holding screen's wallet.
  void updateSafeInfo(bool noSceneUpdate = false);
  // Lays the tiles out; with "update" only strongboxes without a tile get one.
  void buildGrid(const std::string& mode = "");
  // The result of a purchase: the bought strongbox opens, the next one (when given) fades in for sale.
  void addSafe(int id, std::optional<int> next = std::nullopt);
  // Every empty strongbox in use in full colour (true) or greyed (false).
  void setAllSafeImgStatus(bool colour);
  void showBounceAnimation();

  std::shared_ptr<SafeTile> tile(int id) const;
  std::shared_ptr<BitmapLabel> sumLabel() const { return sum_; }
  std::weak_ptr<Scene> scene;

  // The touch handlers given to every tile.
  void pressSafe(SafeTile& tile);
  void cancelSafe(SafeTile& tile);
  void releaseSafe(SafeTile& tile);

 protected:
  void onFinalize() override;

 private:
  explicit SafeGrid(SafeGridOptions options);
  void buildFrame();
  eng::Point cellCentre(int index0) const;
  SafeGridBox box_;
  std::shared_ptr<eng::Group> tiles_;
  std::shared_ptr<BitmapLabel> sum_;
  std::map<int, eng::TweenHandle> pressTweens_;  // the running press animation of each tile, by id
};

// Makes "src.ui.safeList" (typed options: SafeGridOptions) and "src.ui.safeList.safe" loadable.
void registerSafeListModules();

}  // namespace morvane
