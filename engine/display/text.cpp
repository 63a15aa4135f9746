#include "engine/display/text.hpp"

namespace eng {

namespace {
const FakeTextMeasurer& fallbackMeasurer() {
  static const FakeTextMeasurer fake;  // stateless: safe to share
  return fake;
}
}  // namespace

Text::Text(TextStyle style) : style_(std::move(style)) {}

Size Text::measured() const {
  const auto& ctx = context();
  const std::uint64_t generation = ctx ? ctx->measurerGeneration : 1;
  if (generation != measuredWith_) {
    size_ = (ctx ? *ctx->measurer : static_cast<const TextMeasurer&>(fallbackMeasurer())).measure(style_);
    measuredWith_ = generation;
  }
  return size_;
}

void Text::restyle() {
  measuredWith_ = 0;  // measure again on the next read
  markChanged();
}

void Text::setText(std::string text) {
  style_.text = std::move(text);
  restyle();
}
void Text::setFont(std::string font) {
  style_.font = std::move(font);
  restyle();
}
void Text::setFontSize(double size) {
  style_.size = size;
  restyle();
}
void Text::setWrapWidth(double w) {
  style_.wrapWidth = w;
  restyle();
}
void Text::setAlign(TextAlign a) {
  style_.align = a;
  restyle();
}

}  // namespace eng
