// The plain pictures: frames and buttons (a rounded body, a border, a light top edge, stretchable),
// the hollow border around a picture, the pieces of a bullet bubble, masks, textures and skylines.
#pragma once

#include <cstdint>

#include "tools/art/pen.hpp"
#include "tools/art/resource_list.hpp"

namespace art {

void frame(Pen& p, const Resource& r, std::uint32_t h, bool button);
void border(Pen& p, const Resource& r);
void bubblePiece(Pen& p, const Resource& r);
void mask(Pen& p, const Resource& r);
void texture(Pen& p, const Resource& r, std::uint32_t h);
// The game's logo: its name in white bold letters on a gold-rimmed banner, a question bubble at its
// left end; low and wide, so that it leaves room for the lines under it.
void logo(Pen& p, const Resource& r);
// A row of flat-topped buildings standing on `base`, filled down to `bottom`, picked by `seed`:
// tall ones with spires, or low ones for a city seen in the haze.
void skyline(Pen& p, double w, double bottom, double base, std::uint32_t seed, const C& c, double scale, bool tall);

}  // namespace art
