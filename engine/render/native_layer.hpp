// The phone's native layer, drawn over the game: every live web view stand-in as a panel at its
// rectangle showing its title and address, and above them the newest open alert, modal over a dim
// layer, with its title, its wrapped message and its buttons in a row. Units are content units,
// top left 0, 0, as native views are placed on a phone.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "engine/display/types.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/services/native.hpp"

namespace eng {

class WebView;

// Where the drawn alert lies, for routing touches to it.
struct AlertLayout {
  AlertId id = 0;  // 0 when no alert is drawn
  Bounds panel{};
  std::vector<Bounds> buttons{};  // in the alert's order

  // The button (counted from 1) under a content point, or 0.
  int buttonAt(Point p) const;
};

// Changes whenever an alert opens or closes or a web view appears, goes or shows something new.
std::uint64_t nativeLayerVersion();

class NativeLayer {
 public:
  explicit NativeLayer(TextLayoutCache& texts) : texts_(texts) {}

  // Draws the current engine's native layer; `cr` maps content units to the frame and `screen` is
  // the part of the content area on the screen, where the alert is centred.
  void draw(cairo_t* cr, const Bounds& screen);
  // The alert as last drawn.
  const AlertLayout& drawnAlert() const { return alert_; }

 private:
  void drawWebView(cairo_t* cr, const WebView& view);
  void drawAlert(cairo_t* cr, const Alert& alert, const Bounds& screen);
  void drawButtons(cairo_t* cr, const Alert& alert, const Bounds& row);

  TextLayoutCache& texts_;
  AlertLayout alert_;
};

}  // namespace eng
