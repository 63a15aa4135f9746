// The look of missing art: a light panel with a border, a cross and the file's name. The renderer
// draws it for an image whose file is absent (the last resort: tools/art draws every listed file).
#pragma once

#include <string>

#include "engine/render/surface.hpp"

namespace eng {

class TextLayoutCache;

// A placeholder of `width` x `height` pixels labelled with `label` (usually the file's base name).
Surface drawPlaceholder(TextLayoutCache& text, const std::string& label, int width, int height);

}  // namespace eng
