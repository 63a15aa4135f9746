// The generator's own drawings, for what no glyph of the emoji font shows: each city's landmark as
// a silhouette, and a jackal's head. A drawing fills a unit box (0..1 across, 0..1 down, its foot on
// the bottom edge) in the picture's ink, with details in its accent colour.
#pragma once

#include <string>

#include "tools/art/pen.hpp"
#include "tools/art/picture_table.hpp"

namespace art {

// The width over the height of the box a drawing is made for.
double drawingAspect(const std::string& name);

// Draws `name` into the box at (x, y), `w` across and `h` down. False for an unknown name.
bool drawDrawing(Pen& p, const std::string& name, const Picture& pic, double x, double y, double w, double h);

}  // namespace art
