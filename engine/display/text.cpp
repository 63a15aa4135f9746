/*
 * Measures text lazily and caches the size together with the measurer generation that produced it.
 * The setters go through restyle, which marks the cache stale, and the next read of width or
 * height measures again.
 */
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
  // Without a context the generation counts as 1, which differs from the stale mark 0, so the
  // fallback measurer is also asked just once per style change.
  const std::uint64_t generation = ctx ? ctx->measurerGeneration : 1;
  if (generation != measuredWith_) {
    size_ = (ctx ? *ctx->measurer : static_cast<const TextMeasurer&>(fallbackMeasurer())).measure(style_);
    measuredWith_ = generation;
  }
  return size_;
}

template <class T, class V>
void Text::restyle(T& field, V&& value) {
  if (field == value) return;
  changing([&] {
    field = std::forward<V>(value);
    measuredWith_ = 0;  // measure again on the next read
  });
}

void Text::setText(std::string text) { restyle(style_.text, std::move(text)); }
void Text::setFont(std::string font) { restyle(style_.font, std::move(font)); }
void Text::setFontSize(double size) { restyle(style_.size, size); }
void Text::setWrapWidth(double w) { restyle(style_.wrapWidth, w); }
void Text::setAlign(TextAlign a) { restyle(style_.align, a); }

// Glyphs may reach a little past the measured box (accents, overhanging strokes).
std::optional<Bounds> Text::ownPaintedArea(const Affine& toTarget) const {
  if (!isVisible() || alpha() <= 0) return std::nullopt;
  const Bounds b = localBox();
  // The margin grows with the font: size 20 adds 5 units on each side.
  const double grow = 0.25 * style_.size;
  return toTarget.apply(Bounds{b.xMin - grow, b.yMin - grow, b.xMax + grow, b.yMax + grow});
}

}  // namespace eng
