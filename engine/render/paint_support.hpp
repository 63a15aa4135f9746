// Drawing helpers of the renderer's painter: cairo matrices and blend operators, paints, shape
// paths, cache keys of what an object draws, clipping to a turned picture's pixels. Private to
// engine/render.
#pragma once

#include <cairo.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/display/display_object.hpp"
#include "engine/display/image.hpp"
#include "engine/render/image_io.hpp"

namespace eng::paint {

constexpr double kPi = 3.14159265358979323846;

cairo_matrix_t toCairo(const Affine& m);

inline bool invertible(const Affine& m) { return std::abs(m.a * m.d - m.b * m.c) > 1e-12; }

cairo_operator_t operatorOf(BlendMode mode);

// Sets the paint as the source for a shape whose box is `box` (local units); false for no paint.
bool setPaint(cairo_t* cr, const Paint& paint, const Bounds& box, double alpha);

// For rectangles, rounded rectangles and circles: the band `half` wide on each side of the edge as
// two closed paths (filled even-odd it is the stroke, and much cheaper to draw than a stroke).
bool ringPath(cairo_t* cr, const DisplayObject& o, double half);

// The shape's outline as the current path; false for kinds that are not shapes.
bool shapePath(cairo_t* cr, const DisplayObject& o);

SheetFrame wholeOf(cairo_surface_t* s);

inline bool isWhite(const Color& c) { return c.r >= 1 && c.g >= 1 && c.b >= 1 && c.a >= 1; }
inline Affine fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

// A device space that is the local one moved and stretched, not turned or mirrored.
bool axisAligned(const cairo_matrix_t& m);

// A number's exact bytes, for cache keys.
inline void keyAppend(std::string& key, double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }
void keyAppend(std::string& key, const Color& c);
void keyAppend(std::string& key, const std::string& s);
void keyAppend(std::string& key, const Paint& p);

// A rounded rectangle's corner radius or a circle's radius; 0 for other kinds.
double shapeRadius(const DisplayObject& o);

// A rectangle, rounded rectangle or circle whose drawing costs more than copying its picture: a
// gradient fill or a stroke (a stroked tile's edge costs several times its copy).
bool keptShape(const DisplayObject& o);

// What an image, sheet frame, text or kept shape draws, apart from where: equal for two frames, its
// picture on the frame differs only by the whole pixels it moved. Empty for other kinds (and for
// images on four corners, whose corners are their content).
std::string leafContent(const DisplayObject& o);

// Every blend inside is the normal one: drawn into a layer of its own, the subtree then composes
// like the objects drawn one by one.
bool normalBlendOnly(const DisplayObject& o);

// Clips to whole-pixel rows of the convex quad `q` (device space), each row band as wide as the
// quad is within it: a thin turned picture then composites only the pixels it may touch instead of
// its whole bounding box. Aligned to whole pixels, the clip changes no pixel it lets through.
// False when the quad lies outside what may be drawn.
bool clipToQuad(cairo_t* cr, const std::array<Point, 4>& q);

}  // namespace eng::paint
