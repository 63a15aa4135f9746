// Small drawing helpers the money widgets share: a picture at a scale of its natural size (a
// stand-in box when the file cannot be read) and an amount in the "number" bitmap font.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"

namespace morvane::economy {

// Cache references a widget keeps on the pictures it draws again and again, so that removing and
// redrawing them does not decode them anew. Given back by release (the widget's finalize).
class TexturePins {
 public:
  void pin(const std::string& path);
  // Every "texture" named anywhere in a description.
  void pinDescription(const Json& description);
  void release();

 private:
  std::vector<std::string> paths_;
};

// The picture `path` at `scale` of its natural size, left edge at `left`, centred on `y`.
eng::DisplayPtr iconAt(eng::Group& parent, const std::string& path, double scale, double left, double y = 0);
// The drawn width of an object (its width times its horizontal scale).
double drawnWidth(const eng::DisplayObject& object);
// A number-font text, left edge at `left` (align "left") or right edge at `left` (align "right").
std::shared_ptr<BitmapLabel> amountAt(eng::Group& parent, const std::string& text, double size, double left,
                                      const std::string& align = "left", ColorValue color = {});

}  // namespace morvane::economy
