// `_TILE` (and `_TILE_V2`, which comes with this header): the buttons of the home screens' tile grids. A picture cut to the tile's
// box, a title and a subtitle in the top-left corner, a drop shadow under the tile, an optional
// count badge in the bottom-right corner, an optional lock cover that greys the picture and takes
// the touches, and the press highlight while the finger is on the tile. The tile layout sizes and
// places a tile through onResize.
//
// Children of `_TILE`, bottom first: shadow, container (the picture is its first child),
// containerShadow, title, subtitle. `_TILE_V2`: shadow, container, title, subtitle, underline. The
// badge and the lock cover are both inserted at child position 6, so the later lies below the
// earlier.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "lib/display.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_LAYOUT.hpp"

namespace morvane {

struct TileOptions {
  std::optional<std::string> title = {}, subtitle = {};
  eng::Point titleOffset = {4, 4};
  std::optional<double> titleFontSize = {};     // the base font size + 5 when absent
  eng::Point subtitleOffset = {2, 23};          // from the title's corner
  std::optional<double> subtitleFontSize = {};  // the base font size - 4 when absent
  // The picture: a UI description, or a display object.
  Json img = nullptr;
  eng::DisplayPtr imgObject = {};
  std::string imgAling = {};  // `_TILE_V2`: "center", "top" or "bottom"
  // The tile module's handlers; their results go back to the press protocol.
  TouchHandler onPress = {}, onRelease = {}, onCancel = {};
  SetOptions set = {};  // parent: the active scene, else the scene manager's root
};

class Tile : public KitGroup, public SceneListener, public LayoutTile, public HasReset {
 public:
  TileOptions opt;
  std::shared_ptr<eng::DisplayObject> shadow, containerShadow;  // images (placeholders when absent)
  std::shared_ptr<KitContainer> container;
  std::shared_ptr<Label> title;
  std::shared_ptr<BitmapLabel> subtitle;
  std::shared_ptr<KitGroup> badge;          // while shown or fading out
  std::shared_ptr<eng::DisplayObject> rectLock;  // while locked

  // Tile modules that add parts override this: doResize first, then their own parts.
  void onResize(const TileRect& r) override { doResize(r); }
  virtual void doResize(const TileRect& r);
  void reset() override {}
  // Builds the description (z-index 1) inside the container; an earlier picture stays.
  virtual void setImg(const Json& description);
  virtual void setImg(const eng::DisplayPtr& object);
  // The container's first child, or null.
  eng::DisplayPtr picture() const;
  // Above 999 shows 999; 0 or less hides the badge.
  void showBadge(double count);
  void hideBadge();
  void lock(double alpha = 0.5);
  void unlock();
  bool isLocked() const { return rectLock != nullptr; }

  bool isV2() const { return v2_; }
  explicit Tile(bool v2 = false) : v2_(v2) {}

 protected:
  void build();
  void placeTitles();
  void setTitlesVisible(bool on);

  bool v2_ = false;
  std::optional<eng::Size> laidOut_;  // the last size doResize gave

 private:
  friend void makeTile(const std::shared_ptr<Tile>& tile, TileOptions options);
  bool press(eng::TouchEvent& e);
  bool release(eng::TouchEvent& e);
  bool cancel(eng::TouchEvent& e);
  eng::TweenHandle badgeFade_;
};

std::shared_ptr<Tile> TILE(TileOptions options = {});

// Builds `tile` from the options: its parts, its picture, the press protocol, then `set`.
void makeTile(const std::shared_ptr<Tile>& tile, TileOptions options);

}  // namespace morvane

#include "lib/ui/_TILE_V2.hpp"
