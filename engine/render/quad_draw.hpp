// Draws a picture onto four free corners. The picture is cut into vertical strips; each strip is
// mapped by the affine map that takes its rectangle onto the strip of the quadrilateral between the
// same fractions of the top and bottom edges, so a trapezoid (a card turning about its vertical
// axis) comes out with straight columns and no seam along a diagonal.
#pragma once

#include <array>

#include <cairo.h>

#include "engine/display/types.hpp"

namespace eng {

// Number of strips used for a quadrilateral (1 for a parallelogram, which one affine map fits).
int quadStrips(const std::array<Point, 4>& corners);

// Paints `src` (all of it) onto the corners (top left, top right, bottom right, bottom left, in the
// user space of `cr`) at `alpha`, with the current operator. The outline is smoothed; the inner
// strip edges cover each pixel once.
void drawQuadPicture(cairo_t* cr, cairo_surface_t* src, const std::array<Point, 4>& corners, double alpha);

}  // namespace eng
