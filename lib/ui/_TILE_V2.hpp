// `_TILE_V2`: the tile with an underline below its titles and a picture that it replaces and
// aligns ("center", "top" or "bottom"). Children, bottom first: shadow, container, title, subtitle,
// underline.
#pragma once

#include <memory>

#include "lib/ui/_TILE.hpp"

namespace morvane {

class TileV2 : public Tile {
 public:
  std::shared_ptr<eng::DisplayObject> underline;
  eng::DisplayWeak img;  // the container's field `img`: the current picture

  void doResize(const TileRect& r) override;
  // Replaces the earlier picture.
  void setImg(const Json& description) override;
  void setImg(const eng::DisplayPtr& object) override;

 private:
  void alignPicture();

 public:
  TileV2() : Tile(true) {}
};

std::shared_ptr<TileV2> TILE_V2(TileOptions options = {});

}  // namespace morvane
