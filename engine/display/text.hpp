// Text objects: laid out and measured through the engine's text measurer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/display/display_object.hpp"

namespace eng {

// Width and height are the measured size (recomputed when the text, font, size or wrap width
// changes, or when the measurer is replaced); setting them is ignored. The colour is the fill.
class Text : public DisplayObject {
 public:
  explicit Text(TextStyle style);
  DisplayKind kind() const override { return DisplayKind::Text; }
  const TextStyle& style() const { return style_; }
  const std::string& text() const { return style_.text; }
  void setText(std::string text);
  const std::string& font() const { return style_.font; }
  void setFont(std::string font);
  double fontSize() const { return style_.size; }
  void setFontSize(double size);
  double wrapWidth() const { return style_.wrapWidth; }
  void setWrapWidth(double w);
  TextAlign align() const { return style_.align; }
  void setAlign(TextAlign a);
  void setColor(Color c) { setFillColor(c); }

  double width() const override { return measured().width; }
  double height() const override { return measured().height; }
  void setWidth(double) override {}
  void setHeight(double) override {}
  std::optional<Bounds> ownPaintedArea(const Affine& toTarget) const override;

 private:
  Size measured() const;
  template <class T, class V>
  void restyle(T& field, V&& value);
  TextStyle style_;
  mutable Size size_;
  mutable std::uint64_t measuredWith_ = 0;  // measurer generation of size_; 0 = stale
};

}  // namespace eng
