#include "src/ui/match/parts.hpp"

#include <cmath>

#include "lib/ui/_IMG.hpp"

namespace morvane::matchui {

eng::DisplayPtr picture(eng::Group& parent, const std::string& path, SetOptions set) {
  // Inserted by hand: a widget still being constructed cannot be handed to `set` as a parent.
  set.parent = nullptr;
  if (eng::DisplayPtr img = IMG(ImgOptions{.image = {.path = path}, .set = set})) {
    parent.insert(img);
    return img;
  }
  // No picture: an empty group keeps the widget whole and takes the same options.
  auto stand = std::make_shared<eng::Group>();
  parent.insert(stand);
  set.parent = nullptr;
  set.width = set.height = set.wh = set.w = set.h = std::nullopt;
  morvane::set(eng::DisplayPtr(stand), set);
  return stand;
}

std::shared_ptr<BitmapLabel> bitmapLine(eng::Group& parent, const std::string& id, const std::string& font,
                                        double size, const std::string& text) {
  auto label = BITMAP_LABEL({.text = text, .font = font, .fontSize = size, .set = {.id = id}});
  parent.insert(label);
  return label;
}

double drawnWidth(const eng::DisplayObject& object) { return std::abs(object.width() * object.xScale()); }
double drawnHeight(const eng::DisplayObject& object) { return std::abs(object.height() * object.yScale()); }

}  // namespace morvane::matchui
