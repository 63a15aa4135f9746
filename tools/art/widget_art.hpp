// Pictures made for one widget's way of drawing them: the size it shows them at, its blend mode and
// how it turns them (the clock's ring segment, the weather's particles, the prize brackets, the round
// portrait's mask and ring, the flip card's faces, the streak banners and the score gauge's frame).
#pragma once

#include "tools/art/pen.hpp"
#include "tools/art/resource_list.hpp"

namespace art {

// Draws the picture when its path is one of these; false (nothing drawn) for any other.
bool widgetPicture(Pen& p, const Resource& r);

}  // namespace art
