// Pictures of the resource list, drawn with cairo in one flat style: a small palette taken from the
// game's named gradients, shapes with a dark outline and a light top edge. Every picture is chosen
// from its path alone, so the same list draws the same pixels.
#pragma once

#include "engine/render/surface.hpp"
#include "tools/art/resource_list.hpp"

namespace art {

eng::Surface drawResource(const Resource& r);

}  // namespace art
