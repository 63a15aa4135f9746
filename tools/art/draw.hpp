// Pictures of the resource list, drawn with cairo in one flat style: a small palette taken from the
// game's named gradients, shapes with a dark outline and a light top edge. A picture whose row the
// picture table holds shows what the table says; any other is chosen from its path alone. The same
// list and table draw the same pixels.
#pragma once

#include "engine/render/surface.hpp"
#include "tools/art/picture_table.hpp"
#include "tools/art/resource_list.hpp"

namespace art {

eng::Surface drawResource(const Resource& r, const PictureTable& table);

}  // namespace art
