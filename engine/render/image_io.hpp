// Decoding and encoding of PNG and JPEG files as cairo image surfaces. The format is recognised by
// the file's first bytes, not by its name. A missing, damaged or unknown file gives no surface.
#pragma once

#include <string>

#include "engine/render/surface.hpp"

namespace eng {

Surface decodeImageFile(const std::string& path);

// Both return false when the file cannot be written.
bool writePng(cairo_surface_t* s, const std::string& path);
bool writeJpeg(cairo_surface_t* s, const std::string& path, int quality = 88);

}  // namespace eng
