/*
 * Paints a light panel with a cross, a border and a centred label into a new image surface and
 * hands that surface to the caller.
 */
#include "engine/render/placeholder.hpp"

#include <algorithm>

#include "engine/render/text_layout.hpp"

namespace eng {

Surface drawPlaceholder(TextLayoutCache& text, const std::string& label, int width, int height) {
  Surface s = makeSurface(width, height);
  const double w = cairo_image_surface_get_width(s.get());
  const double h = cairo_image_surface_get_height(s.get());
  Cairo cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 0.80, 0.82, 0.86);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 0.55, 0.58, 0.64);
  // A 64th of the shorter side but at least one pixel: 640 x 320 gives 5, 32 x 32 gives 1.
  const double line = std::max(1.0, std::min(w, h) / 64.0);
  cairo_set_line_width(cr.get(), line);
  cairo_move_to(cr.get(), 0, 0);
  cairo_line_to(cr.get(), w, h);
  cairo_move_to(cr.get(), w, 0);
  cairo_line_to(cr.get(), 0, h);
  cairo_stroke(cr.get());
  cairo_rectangle(cr.get(), line, line, w - 2 * line, h - 2 * line);
  cairo_set_line_width(cr.get(), 2 * line);
  cairo_stroke(cr.get());

  // The label, shrunk to fit the panel's width, on a band that keeps it readable over the cross.
  auto layout = text.get({.text = label, .size = std::clamp(h / 6.0, 6.0, 28.0)});
  // Never enlarges, and the inner maximum prevents division by zero for an empty label. With 120
  // units of room a label 240 wide gets 0.5.
  const double fit = std::min(1.0, (w - 4 * line) / std::max(1.0, layout->width()));
  const double lw = layout->width() * fit, lh = layout->height() * fit;
  cairo_set_source_rgba(cr.get(), 0.96, 0.96, 0.97, 0.9);
  cairo_rectangle(cr.get(), (w - lw) / 2 - line, (h - lh) / 2, lw + 2 * line, lh);
  cairo_fill(cr.get());
  // Moved before scaling, so the offset is in pixels and not shrunk by the fit.
  cairo_translate(cr.get(), (w - lw) / 2, (h - lh) / 2);
  cairo_scale(cr.get(), fit, fit);
  cairo_set_source_rgb(cr.get(), 0.20, 0.22, 0.27);
  layout->draw(cr.get());
  cr.reset();
  cairo_surface_flush(s.get());
  return s;
}

}  // namespace eng
