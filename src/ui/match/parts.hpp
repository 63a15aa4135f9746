// Small builders shared by the matchmaking screen and the versus intro: an image that is never
// null (an empty group stands in when the picture cannot be made) and a bitmap-font line.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"

namespace morvane::matchui {

// The picture at `path` inside `parent` with the options applied (`set.parent` is `parent`).
eng::DisplayPtr picture(eng::Group& parent, const std::string& path, SetOptions set = {});
// A bitmap-font line inside `parent`.
std::shared_ptr<BitmapLabel> bitmapLine(eng::Group& parent, const std::string& id, const std::string& font,
                                        double size, const std::string& text = "");
// The drawn size of an object (its size times its scale, both positive).
double drawnWidth(const eng::DisplayObject& object);
double drawnHeight(const eng::DisplayObject& object);

}  // namespace morvane::matchui
