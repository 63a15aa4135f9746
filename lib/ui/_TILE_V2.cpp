/*
 * Lays out a tile whose picture covers its container, with an underline below the titles. A resize
 * sizes the container first, since the picture is scaled against it and then aligned by its scaled
 * size. The titles are placed before the underline, which reads their widths and position.
 */
#include "lib/ui/_TILE_V2.hpp"

#include <algorithm>
#include <utility>

#include "lib/ui/decor.hpp"

namespace morvane {

std::shared_ptr<TileV2> TILE_V2(TileOptions options) {
  auto tile = std::make_shared<TileV2>();
  makeTile(tile, std::move(options));
  return tile;
}

void TileV2::doResize(const TileRect& r) {
  laidOut_ = eng::Size{r.w, r.h};
  setPosition(r.x, r.y);
  setAlpha(r.a);
  shadow->setY(r.h - 3);
  container->setSize(r.w - 1, r.h - 3);
  if (eng::DisplayPtr pic = picture()) scaleToFit(pic.get(), *container, 0.01);
  alignPicture();
  placeTitles();
  // Reaches past the longer title: widths 80 and 100 with x offsets of 10 give max(94, 116) = 116.
  underline->setWidth(std::max(title->width() + opt.titleOffset.x + 4, subtitle->width() + opt.subtitleOffset.x + 6));
  underline->setPosition(0, title->y() + *opt.titleFontSize + 6);
  if (badge) badge->setPosition(r.w - 14, r.h - 16);
  if (rectLock) rectLock->setSize(r.w, r.h);
}

void TileV2::alignPicture() {
  eng::DisplayPtr pic = picture();
  const std::string& how = opt.imgAling;
  if (!pic || how.empty()) return;
  // The container's children have their origin at the box centre.
  const double bh = container->height();
  const double pw = pic->width() * pic->xScale(), ph = pic->height() * pic->yScale();
  const double centreX = -(0.5 - pic->anchorX()) * pw;
  if (how == "center") {
    pic->setPosition(centreX, -(0.5 - pic->anchorY()) * ph);
  } else if ((how == "top" || how == "bottom") && ph > bh) {
    // With bh 100, ph 160 and anchorY 0.5, top gives y = 30 and bottom y = -30, so that edge of
    // the picture meets the box's edge.
    const double y = how == "top" ? -bh / 2 + pic->anchorY() * ph : bh / 2 - (1 - pic->anchorY()) * ph;
    pic->setPosition(centreX, y);
  }
}

void TileV2::setImg(const Json& description) {
  if (auto old = img.lock()) old->removeSelf();
  Tile::setImg(description);
  img = picture();
  if (auto p = picture()) objectData(*container).fields["img"] = p;
}

void TileV2::setImg(const eng::DisplayPtr& object) {
  if (!object) return;
  // Setting the current picture again must not remove it.
  if (auto old = img.lock(); old && old != object) old->removeSelf();
  Tile::setImg(object);
  img = object;
  objectData(*container).fields["img"] = object;
}

}  // namespace morvane
